#pragma once
// The progress window of the long radio operations (firmware load,
// configuration save and restore): a title naming the operation, an activity
// log of its own, a progress bar and a "Close" button.
//
// How an operation uses it, always through ProgressWin():
//   ProgressWin()->BeginOperation();          // first: disables "Close"
//   ProgressWin()->move(...); ProgressWin()->setWindowTitle(...); ProgressWin()->show();
//   ProgressWin()->SetActivityLog("...");     // lines; also lets events run
//   ProgressWin()->ProgressBar1->setMaximum(n); ProgressWin()->ProgressBar1->setValue(v);
//   at the end: ProgressWin()->close()  or, in trace mode, ProgressWin()->TraceEnding()
//
// The user can close the window only with "Close", and only while it is
// enabled; the program's own ProgressWinClass::close() always closes it.
// Ctrl+Q in it asks to quit as in the main window (a running operation ends
// first): the quit key is heard in every window of the program, and the
// log's own Ctrl keys do not take it. A window left open
// after a trace run is taken over by the next operation with its old lines.
#include "platform/TextEditing.h"

#include <QPointer>
#include <QWidget>

class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class ProgressWinClass : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWinClass(QWidget *parent = nullptr);
    ~ProgressWinClass() override;

    QGroupBox *GroupBox1 = nullptr;
    QPlainTextEdit *ActivityLog = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *CloseIt = nullptr;

    // Adds one line to the log, brings the window up to date on screen and
    // lets the pending events run. The text goes in unchanged, as plain text.
    void SetActivityLog(const QString &text);

    // The first step of every operation: disables "Close", so the window
    // cannot be closed under the running operation.
    void BeginOperation();
    // The end of an operation in trace mode: "Close" enabled, a last line
    // asking the user to close the window, the bar full, the window repainted.
    void TraceEnding();

    // The program's close (the operation's end, "Close"): always closes.
    // Other close requests are refused while "Close" is disabled.
    bool close();

    // The open window, or null; never builds one (for a close at the end).
    static ProgressWinClass *openWindow();

    // The log's context menu for the current selection: "Copy", "Cut",
    // "Delete", each enabled only with a selection.
    QList<TextEditing::MenuItem> LogMenu() const;

public slots:
    void CloseIt_Action();
    // Shows the log's context menu at globalPos without waiting for the
    // choice; the choice is carried out when it is made.
    void ActivityLog_ContextMenu(const QPoint &globalPos);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ActivityLog_KeyDown(QKeyEvent *event);
    void ActivityLog_TextChange();
    void Event_Open();

    bool m_programClose = false;
};

// The open progress window, or a new one (on screen at once).
ProgressWinClass *ProgressWin();
