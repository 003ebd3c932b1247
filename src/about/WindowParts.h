#pragma once
// Controls and open-time steps the About box, the document viewer and the
// licence agreement share.
#include <QString>

class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;

namespace About {

class BusyWheel;
class EdgeLayout;

// A static label: plain text, opaque, black, never focused or selected.
QLabel *staticLabel(QWidget *parent, const char *name, const QString &text);

// A push button that is neither the default nor the cancel button: Return
// and Esc press it not.
QPushButton *plainButton(QWidget *parent, const char *name, const QString &caption);

// The read-only area a document is shown in: black on white, a vertical
// scroll bar always, no horizontal one, not a tab stop.
QTextEdit *documentArea(QWidget *parent, const char *name);

// Gives every push button of the window the height h, in the layout too, and
// places the controls for the window's size.
void setButtonHeights(QWidget *window, EdgeLayout &layout, int h);

enum class Loaded { Shown, Missing, TooLarge };

// Shows the RTF document at path in the area and hides the wheel. Missing,
// with nothing changed, when there is no such regular file or it cannot be
// read; TooLarge, with the area left empty, when its text is more than the
// window can lay out quickly (see RtfReader).
Loaded loadDocument(const QString &path, QTextEdit *area, BusyWheel *wheel);

// The message for a document too large to show, naming it.
QString tooLargeMessage(const QString &name);

} // namespace About
