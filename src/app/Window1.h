#pragma once
// The main window: the one global object every window and module reaches
// through Window1(). It owns the radio I/O endpoint, the serial port, the
// network socket, the child process, the timers, the activity log and the
// properties through which dialogs return their answers.
//
// Handlers of the other areas are members too; each area declares them in its
// own section below and defines them in its own folder.
#include "link/Globals.h"

#include <QMainWindow>
#include <QStringList>

class DataIO;
class QProcess;
class QSerialPort;
class QTabWidget;
class QTcpSocket;
class QTextEdit;

class Window1Class : public QMainWindow, public Globals::StatusSink {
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
    QString m_PortName;
    qint64 m_Mouse_initY = 0;

    // ---- non-visual controls ----
    QSerialPort *Serial1 = nullptr;
    QTcpSocket *NetworkSocket = nullptr;
    DataIO *DataIO1 = nullptr;
    QProcess *MyShell = nullptr;

    // ---- controls ----
    QTabWidget *TabPanel1 = nullptr;
    QTextEdit *StatusField = nullptr;   // activity log (Firmware tab)

    // ---- status line ----
    void UpdateTimeStamp() override;
    void SetStatus() override;
    void ScrollStatusToEnd() override;
    void RedrawWindow() override;

    // ---- application shell (app/) ----

    // ---- connection, radio status and command tester (connection/) ----

    // ---- dialogs (dialogs/) ----

    // ---- firmware update (firmware/) ----

    // ---- configuration backup and restore (config/) ----

    // ---- editors (editors/, macros/) ----

    // ---- about and help (about/) ----

    // The live main window, or null (tests: destroy and build again).
    static Window1Class *instance();
};

// The one main window; built when none exists yet.
Window1Class *Window1();
