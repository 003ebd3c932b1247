#include "dialogs/ProgressWin.h"

#include "app/Window1.h"
#include "dialogs/DialogForm.h"
#include "platform/Events.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>

namespace {
QPointer<ProgressWinClass> g_progress;
} // namespace

ProgressWinClass::ProgressWinClass(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ProgressWin"));
    setWindowTitle(QStringLiteral("Loading ZP4 Firmware"));
    setFixedSize(500, 317);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(12, 19, 476, 242);

    ActivityLog = new QPlainTextEdit(this);
    ActivityLog->setObjectName(QStringLiteral("ActivityLog"));
    ActivityLog->setGeometry(20, 28, 460, 225);
    ActivityLog->setReadOnly(true);
    ActivityLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    ActivityLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ActivityLog->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ActivityLog->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    {
        QPalette pal = ActivityLog->palette();
        pal.setColor(QPalette::Base, Qt::white);
        pal.setColor(QPalette::Text, Qt::black);
        // Keep the selection visible while the log is not focused.
        pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
        pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     pal.color(QPalette::Active, QPalette::HighlightedText));
        ActivityLog->setPalette(pal);
    }
    ActivityLog->installEventFilter(this);
    ActivityLog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ActivityLog, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ActivityLog_ContextMenu(ActivityLog->viewport()->mapToGlobal(pos)); });
    connect(ActivityLog, &QPlainTextEdit::textChanged, this, &ProgressWinClass::ActivityLog_TextChange);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(12, 277, 360, 20);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    CloseIt = DialogForm::pushButton(this, "CloseIt", QStringLiteral("Close"), 408, 277, 80, 20);
    CloseIt->setEnabled(false);
    connect(CloseIt, &QPushButton::clicked, this, &ProgressWinClass::CloseIt_Action);

    setTabOrder(ActivityLog, CloseIt);
    Event_Open();
}

ProgressWinClass::~ProgressWinClass()
{
    if (g_progress == this)
        g_progress = nullptr;
}

void ProgressWinClass::Event_Open()
{
    DialogForm::setPushButtonHeights(this, 25);
    // The window shows no menu bar.
}

void ProgressWinClass::SetActivityLog(const QString &text)
{
    QTextCursor cursor(ActivityLog->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text + QLatin1Char('\n'));
    // Keep the end of the log in view.
    ActivityLog->ensureCursorVisible();
    QScrollBar *bar = ActivityLog->verticalScrollBar();
    bar->setValue(bar->maximum());
    repaint();
    ActivityLog->viewport()->update();
    Events::doEvents(-1); // may run any handler; nothing of this window is used after it
}

void ProgressWinClass::BeginOperation() { CloseIt->setEnabled(false); }

void ProgressWinClass::TraceEnding()
{
    QPointer<ProgressWinClass> self(this);
    CloseIt->setEnabled(true);
    SetActivityLog(QStringLiteral("Click \"Close\" to close this window"));
    if (!self)
        return;
    ProgressBar1->setMaximum(100);
    ProgressBar1->setValue(ProgressBar1->maximum());
    repaint();
}

ProgressWinClass *ProgressWinClass::openWindow() { return g_progress.data(); }

void ProgressWinClass::CloseIt_Action()
{
    // While an operation runs "Close" is disabled and the window stays.
    if (!CloseIt->isEnabled())
        return;
    close();
}

bool ProgressWinClass::close()
{
    m_programClose = true;
    QPointer<ProgressWinClass> self(this);
    const bool closed = QWidget::close();
    if (self)
        m_programClose = false;
    return closed;
}

void ProgressWinClass::closeEvent(QCloseEvent *event)
{
    // Any close but the program's own (the window manager's, for one) is
    // refused while "Close" is disabled: the operation still uses the window.
    if (!m_programClose && !CloseIt->isEnabled()) {
        event->ignore();
        return;
    }
    if (g_progress == this)
        g_progress = nullptr;
    event->accept();
}

void ProgressWinClass::ActivityLog_TextChange()
{
    ActivityLog->moveCursor(QTextCursor::End);
}

bool ProgressWinClass::ActivityLog_KeyDown(QKeyEvent *event)
{
    // Without Ctrl the read-only log treats the key as usual; every Ctrl key
    // is taken, and nothing is pasted into the log.
    bool consumed = false;
    const TextEditing::Command command = TextEditing::KeyCommand(event->key(), event->modifiers(), &consumed);
    if (command != TextEditing::Command::None && command != TextEditing::Command::Paste)
        TextEditing::Perform(ActivityLog, command);
    return consumed;
}

bool ProgressWinClass::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ActivityLog && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The Menu key and Shift+F10 open the log's menu at the insertion
        // point, as a right click does at the mouse.
        if (TextEditing::IsMenuKey(key->key(), key->modifiers())) {
            ActivityLog_ContextMenu(TextEditing::KeyboardMenuPosition(ActivityLog));
            return true;
        }
        if (ActivityLog_KeyDown(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

QList<TextEditing::MenuItem> ProgressWinClass::LogMenu() const
{
    using TextEditing::Command;
    const bool hasSelection = ActivityLog->textCursor().hasSelection();
    return {
        {QStringLiteral("Copy"), Command::Copy, hasSelection},
        {QStringLiteral("Cut"), Command::Cut, hasSelection},
        {QStringLiteral("Delete"), Command::Delete, hasSelection},
    };
}

void ProgressWinClass::ActivityLog_ContextMenu(const QPoint &globalPos)
{
    // The program's field menu, which does not wait for the choice: the
    // operation that writes this log (a firmware load between its blocks)
    // goes on while the menu is open.
    TextEditing::Offer(ActivityLog, LogMenu(), globalPos,
                       [](QWidget *log, TextEditing::Command chosen) { TextEditing::Perform(log, chosen); });
}

ProgressWinClass *ProgressWin()
{
    if (!g_progress) {
        g_progress = new ProgressWinClass(Window1());
        g_progress->show();
    }
    return g_progress.data();
}
