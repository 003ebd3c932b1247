#pragma once
// The command tester terminal of the main window: what the user sends is
// echoed at the end of the terminal in green, what the radio sends is added
// at the end in black, always as plain text. The terminal keeps the newest
// TerminalLimit characters: a radio in auto-information mode or a chatty
// serial server cannot make it grow without bound.
#include <QByteArray>
#include <QColor>
#include <QString>

class QKeyEvent;
class QTextEdit;

namespace CommandTester {

// Echo colour of typed commands and macros.
inline const QColor kEchoColour = QColor(0, 136, 0);
// Colour of what the radio sends.
inline const QColor kReceivedColour = QColor(0, 0, 0);
// Colour of the note that a command was not sent or was refused.
inline const QColor kNotSentColour = QColor(192, 0, 0);

// The note of a command refused because something holds the radio, in the
// terminal and on the status line: "Command not sent: " + what holds it
// ("the CW memory editor is open", "a firmware download is running", ...).
QString RefusalText(const QString &holder);
// A line end, then that note in the not-sent colour, at the end of the
// terminal.
void Refused(QTextEdit *terminal, const QString &holder);

// Most characters the terminal keeps (tests lower it); when it would hold
// more, the oldest text goes so that a quarter of the room is free again.
extern qsizetype TerminalLimit;

// Adds text at the end of the terminal in that colour, as plain text, keeping
// the user's selection and insertion point; then applies the limit.
void Append(QTextEdit *terminal, const QString &text, const QColor &colour);
// A line end, then text in the echo colour, at the end of the terminal.
void Echo(QTextEdit *terminal, const QString &text);
// The note for a command the link did not take: "Not sent (...): " + text.
QString NotSentText(const QString &text, bool networked);
// A line end, then that note in its colour, at the end of the terminal: a
// command that did not go out is never shown as sent.
void NotSent(QTextEdit *terminal, const QString &text, bool networked);
// Brings the end of the terminal's text into view.
void ScrollToEnd(QTextEdit *terminal);

// The key's character when the key sends the typed line (";", or "\r" for
// Return and Enter), else an empty text.
QString SendKey(const QKeyEvent *key);

// What goes to the radio for a typed line: blanks, tabs, CRs and LFs removed
// at both ends, nothing added.
QByteArray CommandBytes(const QString &line);

} // namespace CommandTester
