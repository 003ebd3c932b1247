#pragma once
// Whether the radio is in use, and by what: the main window's bookkeeping of
// the work that talks to the radio, and the wait of its close for that work.
//
// Three kinds of "in use", each with its own name:
// - an exchange has the link: a command is out and its reply awaited
//   (ExchangeRunning);
// - a radio action is on the stack: a piece of work that waits on the radio
//   or the firmware folder (start-up, a radio check, a load, a save, a read,
//   a download), marked by a RadioActionScope (RadioActionRunning);
// - a window holds the radio in a mode of its own while it is open, idle or
//   not (the CW memory editor), marked by a RadioHold (RadioHeld).
// Controls that touch the link, the port or the firmware folder refuse on any
// of them, and while a close waits (InUse): between the end of the work and
// the close's next try a press must not start new work that the close would
// then wait for. A box, dialog or menu is held back only while work runs or
// a close waits (BoxesHeldBack): a hold alone holds nothing up. A close waits
// only for work on the stack (CloseMustWait), and asks it to stop what it can
// (Events::closeWaiting()).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class MyMsgBoxWinClass;
class QTimer;
class Window1Class;

// What a radio action does, as a refused command names it.
enum class RadioAction {
    StartUp,              // the program's start-up
    RadioCheck,           // a radio check (after start-up, a load, a download)
    TestCommunications,   // "Test Communications"
    FirmwareLoad,         // "Send Firmware to ZP4"
    FirmwareDownload,     // "Copy New Files from Halvex"
    ConfigurationSave,    // "Save ZP4 Configuration"
    ConfigurationRestore, // "Restore ZP4 Configuration"
    BannerEditor,         // the power-on banner editor, open
    CWMemoryRead,         // the CW memory editor reading the radio
    CWMemorySave,         // the CW memory editor writing the radio
    MacroRead,            // the radio macro editor reading the radio
    MacroWrite,           // the radio macro editor writing the radio
};

// What holds the radio while it is open.
enum class RadioHolder {
    CWMemoryEditor,
};

namespace RadioUseText {
// What holds the radio, as the refusal of a command names it: "a firmware
// download is running", "the CW memory editor is open", ...
QString Action(RadioAction action);
QString Holder(RadioHolder holder);
// An exchange runs and no radio action: "the ZP4 is busy with another command".
QString Exchange();
// A close waits: "the ZP4 Utility is closing".
QString Closing();
// The notice of a close that waits for the running work.
QString CloseWaits();
} // namespace RadioUseText

class RadioUse : public QObject {
    Q_OBJECT
public:
    explicit RadioUse(Window1Class *window);
    ~RadioUse() override;

    // An exchange has the link right now.
    bool ExchangeRunning() const;
    // A radio action is on the stack; asker's own actions do not count.
    bool RadioActionRunning(const QObject *asker = nullptr) const;
    // A window other than asker holds the radio.
    bool RadioHeld(const QObject *asker = nullptr) const;
    // Work runs: an exchange or a radio action (asker's own aside). A close
    // waits for it.
    bool WorkRunning(const QObject *asker = nullptr) const;
    // A close waits, and asker runs no radio action of its own: asker would
    // start new work. (The work the close waits for goes on to its end.)
    bool CloseWaits(const QObject *asker = nullptr) const;
    // Any of the above: the test of every control that would touch the radio
    // link, the port or the firmware folder.
    bool InUse(const QObject *asker = nullptr) const;
    // Work runs or a close waits: a box or dialog that waits for the owner
    // opens not.
    bool BoxesHeldBack() const;

    // What keeps asker from the radio, as a refusal names it (see
    // RadioUseText); empty when nothing does. A waiting close comes first,
    // then the first radio action started, then a hold, then an exchange.
    QString Holder(const QObject *asker = nullptr) const;

    // ---- the close's wait ----
    // A close or quit asked for: whether it must wait for running work. When
    // it must, the first ask of a close says so (in the activity log, and in
    // the progress window's log while it shows or else in the close notice;
    // not during start-up), emits closeAsked, and the close is tried again
    // every 50 ms (closeRetry) until the work has ended.
    bool CloseMustWait(bool startup);
    // The close goes ahead: no wait and no more tries.
    void CloseGoesAhead();
    // The box of the close notice, while one is open; a box of its own, never
    // the one other messages use.
    MyMsgBoxWinClass *CloseNotice() const;

signals:
    // A close or quit now waits for the running work (sent once per close).
    void closeAsked();
    // Try the close again: the work may have ended.
    void closeRetry();

private:
    friend class RadioActionScope;
    friend class RadioHold;
    void SayCloseWaits();

    QPointer<Window1Class> m_window;
    struct Running {
        RadioAction what;
        const QObject *owner;
    };
    struct Held {
        RadioHolder what;
        const QObject *window;
    };
    QList<Running> m_actions;   // the running radio actions, oldest first
    QList<Held> m_holds;        // the windows holding the radio
    QTimer *m_closeRetry = nullptr;
    QPointer<MyMsgBoxWinClass> m_closeNotice;
};

// A piece of work that waits on the radio (start-up, radio checks, ...).
// While one runs, closing the main window or quitting waits until it has
// ended. owner: the window whose own controls may still act meanwhile (the
// banner editor, opened modally under its opener's scope); null for everyone.
class RadioActionScope {
public:
    RadioActionScope(Window1Class *window, RadioAction action, const QObject *owner = nullptr);
    ~RadioActionScope();
    RadioActionScope(const RadioActionScope &) = delete;
    RadioActionScope &operator=(const RadioActionScope &) = delete;

private:
    QPointer<RadioUse> m_use;
    const QObject *m_owner;
};

// A window that keeps the radio in a mode of its own while it is open (the CW
// memory editor): every other radio control is refused until it lets go.
// Closing the main window does not wait for a hold: it closes the holding
// window first, which lets go.
class RadioHold {
public:
    RadioHold(Window1Class *window, RadioHolder holder, const QObject *holdingWindow);
    ~RadioHold();
    RadioHold(const RadioHold &) = delete;
    RadioHold &operator=(const RadioHold &) = delete;

private:
    QPointer<RadioUse> m_use;
    const QObject *m_window;
};
