// The Command Tester tab: typed commands, the terminal and what the radio
// sends unasked; also the editing keys and context menus of the main window's
// text areas (the terminal and the activity log).
#include "connection/CommandTester.h"

#include "app/Window1.h"
#include "connection/ReceivedText.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "platform/TextEditing.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTcpSocket>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace CommandTester {

qsizetype TerminalLimit = 4 * 1024 * 1024;

namespace {
void ApplyLimit(QTextEdit *terminal)
{
    QTextDocument *document = terminal->document();
    const qsizetype length = document->characterCount() - 1;
    if (length <= TerminalLimit)
        return;
    const qsizetype keep = TerminalLimit - TerminalLimit / 4;
    QTextCursor oldest(document);
    oldest.setPosition(int(length - keep), QTextCursor::KeepAnchor);
    oldest.removeSelectedText();
}
} // namespace

void Append(QTextEdit *terminal, const QString &text, const QColor &colour)
{
    if (!terminal || text.isEmpty())
        return;
    // Nothing here is ever undone; an undo history would keep every byte.
    terminal->setUndoRedoEnabled(false);
    QTextCursor end(terminal->document());
    end.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    end.insertText(text, format);
    ApplyLimit(terminal);
}

void Echo(QTextEdit *terminal, const QString &text)
{
    Append(terminal, QStringLiteral("\n") + text, kEchoColour);
}

QString NotSentText(const QString &text, bool networked)
{
    return (networked ? QStringLiteral("Not sent (the RS232 Server is not connected): ")
                      : QStringLiteral("Not sent (the serial port is not open): "))
        + text;
}

void NotSent(QTextEdit *terminal, const QString &text, bool networked)
{
    Append(terminal, QStringLiteral("\n") + NotSentText(text, networked), kNotSentColour);
}

QString RefusalText(const QString &holder) { return QStringLiteral("Command not sent: ") + holder; }

void Refused(QTextEdit *terminal, const QString &holder)
{
    Append(terminal, QStringLiteral("\n") + RefusalText(holder), kNotSentColour);
}

void ScrollToEnd(QTextEdit *terminal)
{
    if (!terminal)
        return;
    QScrollBar *bar = terminal->verticalScrollBar();
    bar->setValue(bar->maximum());
}

QString SendKey(const QKeyEvent *key)
{
    if (!key)
        return {};
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        return QStringLiteral("\r");
    if (key->text() == QLatin1String(";"))
        return QStringLiteral(";");
    return {};
}

QByteArray CommandBytes(const QString &line)
{
    auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    qsizetype first = 0;
    qsizetype last = line.size();
    while (first < last && blank(line.at(first)))
        ++first;
    while (last > first && blank(line.at(last - 1)))
        --last;
    return line.mid(first, last - first).toUtf8();
}

} // namespace CommandTester

namespace {
// Received data goes to the terminal only while the tester is in view, the
// program has started, the radio macro editor is closed and no exchange waits
// for a reply; otherwise it stays in the input for whoever reads next.
bool TerminalShowsInput(const Window1Class *window)
{
    return Globals::m_TabPanel == 3 && !window->mEditingMacros && !window->mStartup
           && !window->RadioInUse();
}
} // namespace

bool Window1Class::TesterField_KeyDown(QKeyEvent *key)
{
    const QString keyText = CommandTester::SendKey(key);
    if (keyText.isEmpty())
        return false;
    // The line stays in the field to be sent again.
    if (TesterCommandRefused())
        return true;
    const QString line = TesterField->text() + keyText;
    if (DataIO1->Write(CommandTester::CommandBytes(line))) {
        CommandTester::Echo(TesterTermField, line);
    } else {
        // The link is down (a serial server that closed the connection, a
        // port that is not open): say so instead of showing it as sent.
        CommandTester::NotSent(TesterTermField, line, Globals::m_Networked);
    }
    CommandTester::ScrollToEnd(TesterTermField);
    TesterField->setText(QString());
    return true;
}

bool Window1Class::TesterCommandRefused()
{
    // A command in the middle of a radio action would spoil its replies, one
    // sent under the CW memory editor would change the mode it keeps the
    // radio in, and one sent while the program closes would be new work.
    if (!RefusedWhileRadioInUse())
        return false;
    const QString holder = radioUse()->Holder();
    Globals::SetStatusText(CommandTester::RefusalText(holder));
    CommandTester::Refused(TesterTermField, holder);
    CommandTester::ScrollToEnd(TesterTermField);
    return true;
}

void Window1Class::Serial1_DataAvailable()
{
    // In network mode the serial port is not the radio's link.
    if (!TerminalShowsInput(this) || Globals::m_Networked)
        return;
    const QByteArray bytes = DataIO1->ReadAll();
    CommandTester::Append(TesterTermField, ReceivedText::FormatSerial(bytes), CommandTester::kReceivedColour);
    CommandTester::ScrollToEnd(TesterTermField);
}

void Window1Class::NetworkSocket_DataAvailable()
{
    if (!TerminalShowsInput(this))
        return;
    const QByteArray bytes = NetworkSocket->readAll();
    CommandTester::Append(TesterTermField, ReceivedText::FormatNetwork(bytes), CommandTester::kReceivedColour);
}

void Window1Class::ClearTextButton_Action() { TesterTermField->clear(); }

void Window1Class::StaticText19_Open() { StaticText19->move(StaticText19->x(), StaticText19->y() + 5); }

void Window1Class::TesterField_Open() { TesterField->move(TesterField->x(), TesterField->y() + 5); }

void Window1Class::TerminalTBtimer_Action()
{
    if (!RadioInUse())
        DataIO1->Write(QByteArrayLiteral("TB;"));
}

// ---- editing keys and context menus of the terminal and the activity log ----

bool Window1Class::TesterTermField_MouseDown(QMouseEvent *event)
{
    return TextEditing::MouseDown(TesterTermField, event);
}

bool Window1Class::TesterTermField_KeyDown(QKeyEvent *key) { return TextEditing::KeyDown(TesterTermField, key); }

bool Window1Class::StatusField_MouseDown(QMouseEvent *event) { return TextEditing::MouseDown(StatusField, event); }

bool Window1Class::StatusField_KeyDown(QKeyEvent *key) { return TextEditing::KeyDown(StatusField, key); }
