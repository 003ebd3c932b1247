#pragma once
// The main window: the one global object every window and module reaches
// through Window1(). It owns the radio I/O endpoint, the serial port, the
// network socket, the child process, the timers, the activity log and the
// properties through which dialogs return their answers.
//
// The controls come from Window1.ui (class Ui::Window1Form) and are public
// members named as in the form: Window1()->TesterField, ->StatusField, ...
//
// Handlers of the other areas are members too; each area declares them in its
// own section below and defines them in its own folder.
#include "app/MenuCommands.h"
#include "app/RadioUse.h"
#include "link/Globals.h"
#include "ui_Window1.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>

class DataIO;
class Locks;
class QAction;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QProcess;
class QPushButton;
class QSerialPort;
class QTcpSocket;
class QTimer;
namespace RadioStatusText {
struct Link;
}

class Window1Class : public QMainWindow, public Ui::Window1Form, public Globals::StatusSink {
    Q_OBJECT
public:
    explicit Window1Class(QWidget *parent = nullptr);
    ~Window1Class() override;

    // ---- properties ----
    QString hmcuRevision;
    QString hdspRevision;
    qint64 m_Port = 0;
    bool m_Agree = false;
    QStringList CurlInfo;
    bool newMCUavailable = false;
    bool newDSP1available = false;
    bool mStartup = true;
    QString utilRevision;
    QString m_uvstrPath;
    QStringList mCommandMacroButtonText;
    QStringList mCommandMacroCommandText;
    bool bPortFieldChange = false;
    QStringList mCWmemoriesButtonText;
    QStringList mCWmemoriesCommandText;
    QStringList mRTTYmemoriesButtonText;
    QStringList mRTTYmemoriesCommandText;
    QStringList mPSKmemoriesButtonText;
    QStringList mPSKmemoriesCommandText;
    qint64 m_editmode = 0;
    QString m_strResponse;
    qint64 m_ChoicePressed = 0;
    bool m_TerminalActive = false;
    bool m_keypressed = false;
    bool m_controlpressed = false;
    qint64 m_lastkey = 0;
    bool mEditingMacros = false;
    bool bGettingDIR = false;
    bool bConnected = false;
    QString strFileName;
    bool m_MyYesWindowResponse = false;
    QHash<QString, int> dKeyCodes;
    QString m_PortName;
    qint64 m_Mouse_initY = 0;

    // ---- control array: the sixteen macro buttons, index = row * 4 + column ----
    std::array<QPushButton *, 16> CommandMacroButton{};

    // ---- non-visual controls (timers: off, 250 ms, single-shot once started) ----
    QTimer *FTPTimer = nullptr;
    QTimer *NewRevisionsTimer = nullptr;
    QTimer *ZP4RevisionsTimer = nullptr;
    QTimer *SendAllTimer = nullptr;
    QTimer *SendNewTimer = nullptr;
    QTimer *killTimer = nullptr;
    QTimer *licenseTimer = nullptr;
    QTimer *TerminalTBtimer = nullptr;
    QProcess *MyShell = nullptr;
    QSerialPort *Serial1 = nullptr;
    DataIO *DataIO1 = nullptr;
    QTcpSocket *NetworkSocket = nullptr;

    // Keeps every control where its edges are locked while the window resizes.
    Locks *FormLocks = nullptr;

    // ---- status line ----
    void UpdateTimeStamp() override;
    void SetStatus() override;
    void ScrollStatusToEnd() override;
    void RedrawWindow() override;

    // ---- application shell (app/) ----
    // Open and close of the window: the open sequence runs from the event loop
    // once the window is built; the close sequence runs when the window closes.
    void Event_Open();
    void Event_Close();
    void Event_Activate();
    void Event_Deactivate();
    void killTimer_Action();
    void licenseTimer_Action();

    // ---- the radio in use ----
    // The bookkeeping of the work that talks to the radio, and the close's
    // wait for it (RadioUse.h says what each test means). The tests are the
    // bookkeeping's own, under the names the handlers use.
    // (Null only while the window is being destroyed: then nothing is in use.)
    RadioUse *radioUse() const { return m_radioUse.data(); }
    bool ExchangeRunning() const { return m_radioUse && m_radioUse->ExchangeRunning(); }
    bool RadioActionRunning(const QObject *asker = nullptr) const
    {
        return m_radioUse && m_radioUse->RadioActionRunning(asker);
    }
    bool RadioHeld(const QObject *asker = nullptr) const { return m_radioUse && m_radioUse->RadioHeld(asker); }
    bool WorkRunning(const QObject *asker = nullptr) const { return m_radioUse && m_radioUse->WorkRunning(asker); }
    // The test of every control that would touch the radio link, the port or
    // the firmware folder: work runs, a window holds the radio, or a close
    // waits (RadioUse::InUse).
    bool RadioInUse(const QObject *asker = nullptr) const { return m_radioUse && m_radioUse->InUse(asker); }
    // RadioInUse: beeps and returns true, and the handler returns without
    // doing anything.
    bool RefusedWhileRadioInUse(const QObject *asker = nullptr) const;
    // Work runs or a close waits: beeps and returns true; for a command that
    // would open a box or dialog that waits for the owner.
    bool BoxRefusedWhileWorkRuns() const;
    // A close or quit asked for while work runs waits for it to end
    // (Events::stopAsked() says so meanwhile): the work stops at its next
    // safe point what it can stop (a transfer, a read) and opens no notice or
    // question; windows that run radio work of their own hear closeAsked()
    // and stop it as their own close box does.

    // Tab change, the window's own keys (never consumed) and the message box
    // that does not block its caller.
    void TabPanel1_Change();
    bool Event_KeyDown(QKeyEvent *key);
    void DisplayStatus_Open();
    void MyMsgBox(const QString &message);

    // The window's height as its form and its preferences count it: the
    // content below the menu bar (the menu bar's own height aside).
    int ContentHeight() const;
    int MenuBarHeight() const;
    // Whether a widget is a text field that takes its keys (Ctrl+A, Ctrl+X...)
    // itself, so that the window's own key handler must leave them alone.
    static bool TakesKeysItself(const QWidget *widget);

    // Every push button of the window, the macro buttons included, to 25 px.
    void SetPushButtonHeights();

    // Menu bar items of the window's bar, looked up by item name.
    QMenu *FileMenu();
    QAction *FileQuit();
    QMenu *ViewMenu();
    QAction *ViewTrace();
    QAction *ViewVerboseLogging();
    QMenu *WindowMenu();
    QAction *WindowMinimize();
    QAction *WindowZoom();
    QAction *UntitledSeparator0();
    QAction *WindowSettodefaultposition();
    QMenu *HelpMenu();
    QAction *HelpZP4UtilHelp();
    QAction *HelpReleaseNotes();
    QAction *HelpAboutZP4Util();
    QAction *UntitledSeparator();
    QAction *BrowserHelp();

    // Menu commands, bound by item name (AddMenuHandlers). Each returns whether
    // the command was consumed. (The names drop the leading underscore of the
    // usual "_Item_Action" form: C++ reserves such names.)
    void AddMenuHandlers(Window1Class *window);
    // Runs the command registered under an item name; false when none is.
    bool InvokeMenuCommand(const QString &name, bool *found = nullptr) { return m_menuCommands.invoke(name, found); }
    // The registered names, in registration order.
    QStringList MenuCommandNames() const { return m_menuCommands.names(); }

    bool HelpAboutZP4Util_Action();
    bool HelpReleaseNotes_Action();
    bool HelpZP4UtilHelp_Action();
    bool ViewVerboseLogging_Action();
    bool FileExit_Action();
    bool EditCommandMacros_Action();
    bool EditCWTerminalMemories_Action();
    bool EditRTTYTerminalMemories_Action();
    bool EditPSKTerminalMemories_Action();
    bool ViewTrace_Action();
    bool BrowserHelp_Action();
    bool WindowMinimize_Action();
    bool WindowZoom_Action();
    bool WindowSettodefaultposition_Action();

    // Where "Set To Default Position" puts a window: left = (available width -
    // width) / 2, top = screen top + height / 3, each truncated toward zero.
    static QPoint DefaultPosition(int availableWidth, int screenTop, int width, int height);

    // Ends the program: closes the main window (which runs its close sequence
    // and closes every other window), then leaves the event loop with code.
    static void QuitProgram(int code);

    // ---- connection, radio status and command tester (connection/) ----
    void SerialPortMenu_Open();
    void SerialPortMenu_Change();
    void SerialPortMenu_Close();
    void PortCheck_Action();
    void PortCheck_Open();
    void PortField_Open();
    void PortField_TextChange();
    void PortField_LostFocus();
    bool PortField_KeyDown(QKeyEvent *key);
    void CommandMacroButton_Action(int index);
    // Echoes macro index's command in the terminal and sends it as stored.
    void ProcessCommandMacro(int index);
    // A typed command or a macro while the radio is in use (RadioInUse):
    // beeps, says what holds the radio on the status line and in the
    // terminal, and returns true; the command is not sent.
    bool TesterCommandRefused();
    void StaticText19_Open();
    bool TesterTermField_MouseDown(QMouseEvent *event);
    bool TesterTermField_KeyDown(QKeyEvent *key);
    bool TesterField_KeyDown(QKeyEvent *key);
    void TesterField_Open();
    void RefreshPortButton_Action();
    void TestCommunicationsButton_Action();
    void EditMacrosButton_Action();
    void ClearTextButton_Action();
    void IPField_Close();
    void IPField_TextChange();
    void IPField_LostFocus();
    bool IPField_KeyDown(QKeyEvent *key);
    void PortNumField_Close();
    void PortNumField_TextChange();
    void PortNumField_LostFocus();
    void NetworkCB_Close();
    void NetworkCB_Action();
    void SaveConfigButton_Action();
    void RestoreConfigButton_Action();
    void EditBannerButton_Action();
    void EditCWMemoriesButton_Action();
    void TerminalTBtimer_Action();
    void Serial1_DataAvailable();
    void NetworkSocket_DataAvailable();
    void NetworkSocket_Connected();
    bool CheckZP4Revisions();
    bool isZP4();
    // After a radio check: the radio in main firmware is another model. Says
    // so (box and status line), shows "N/A", and disables the configuration
    // buttons and "Send Firmware to ZP4"; with plainTitle the title also
    // drops the radio's revision and serial number (the load of new files
    // leaves the title as it is).
    void ShowNotZP4(bool plainTitle = true);
    // Opens DataIO1 (its SerialPort, or the server in network mode) and
    // remembers what was opened under which name, for the title.
    bool OpenLink(const QString &portName);
    // The port or server that the title names: the one opened last.
    QString OpenedLinkName() const;
    // The link as the status texts name it: that port or server, and the
    // speed.
    RadioStatusText::Link CurrentLink() const;

    // ---- dialogs (dialogs/) ----

    // ---- firmware update (firmware/) ----
    void DefaultButton_Action();
    void BrowseButton_Action();
    bool FolderPath_KeyDown(QKeyEvent *key);
    void GetRevButton_Action();
    void CopyNewFilesButton_Action();
    void SendZP4Button_Action();
    bool StatusField_MouseDown(QMouseEvent *event);
    void StatusField_Open();
    bool StatusField_KeyDown(QKeyEvent *key);
    void StatusField_TextChange();
    void FTPTimer_Action();
    void NewRevisionsTimer_Action();
    void ZP4RevisionsTimer_Action();
    void SendAllTimer_Action();
    void SendNewTimer_Action();
    void MyShell_Completed();
    void MyShell_DataAvailable();
    void Checklocalfiles();
    // Whether the last folder check found a firmware file (also true before
    // the first check): RevisionedFilename::m_mstrPath is not "-".
    bool HasRequiredFiles() const;
    // Takes the folder typed into FolderPath (creating it on request).
    void CheckFolderPath();
    void CheckNewRevisions();
    // The same as at start-up: the status line, but no notice.
    void CheckNewRevisionsQuietly();
    bool ShowReleaseNotes();

    // ---- configuration backup and restore (config/) ----

    // ---- editors (editors/, macros/) ----

    // ---- firmware download (firmware/Download*) ----
    void DoDownload();
    bool cURLGetNewRevision(const QStringList &list, const QString &prefix, const QString &extension);
    void DoMacDownload();

    // ---- about and help (about/) ----

    // ---- members that nothing calls ----
    // Logs "OS X Version " and the system's version as major.minor.patch.
    void GetOSVersion();
    // Whether the 13th character of RadioState::m_strOptionModules is "I"
    // (either case); False when the text is shorter.
    bool isOptionModule13();
    // Fills dKeyCodes: the name of each key code 0 to 127 (KeyName) to that
    // code; codes that share a name leave the highest one.
    void initKeycodes();
    static QString KeyName(int code);

    // The live main window, or null (tests: destroy and build again).
    static Window1Class *instance();

signals:
    // A macro button was pressed (emitted just before its handler runs).
    void CommandMacroButtonPressed(int index);
    // A close or quit now waits for the running work (sent once per close).
    void closeAsked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ConnectControls();
    QAction *MenuItem(const char *name);
    QMenu *MenuNamed(const char *name);
    bool ToggleMenuCheck(QAction *item, bool &flag);

    MenuCommands m_menuCommands;
    const QEvent *m_keyEvent = nullptr;     // the key press being delivered
    int m_keyCode = 0;
    QPointer<QWidget> m_keyTarget;          // and where it arrived first
    bool m_closed = false;
    int m_exitCode = 0;
    // Start-up and shutdown.
    QPointer<RadioUse> m_radioUse;
    bool m_closeAskedInStartup = false;
    // Port, server and radio status.
    bool m_radioCheckRunning = false;   // a radio check is on the stack
    QString m_linkName;                 // port or server opened last
    QString m_linkPath;                 // its device path (serial)
};

// The one main window; built when none exists yet. A closed main window is
// still the one returned (closing it ends the program): no second one is built.
Window1Class *Window1();
