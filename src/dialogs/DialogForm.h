#pragma once
// Small helpers the dialog forms share: controls at fixed design positions
// (window coordinates, no layouts) and the open-time button height pass.
#include <QLabel>
#include <QPushButton>
#include <QString>

class QKeyEvent;
class QWidget;

namespace DialogForm {

// A push button that Return never presses (neither default nor auto-default).
QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption, int left, int top,
                        int width, int height);

// A label that shows its text as plain text (texts may hold paths or
// replies), in black.
QLabel *plainLabel(QWidget *parent, const char *name, int left, int top, int width, int height,
                   bool multiLine);

// The icon canvas: shows the dialog icon at its top-left, or nothing when the
// icon is missing.
QLabel *iconCanvas(QWidget *parent, int left, int top, int width, int height);

// Sets the widget's text size in pixels (the forms' text sizes are pixels).
void setTextPixels(QWidget *widget, int pixels);

// Gives every push button directly on the window the height h, keeping its
// position and width, in one pass.
void setPushButtonHeights(QWidget *window, int h);

// For a window with neither a default nor a cancel button: takes Esc, Return
// and Enter, so they do nothing, and returns true; false for any other key.
bool swallowDialogKeys(QKeyEvent *event);

} // namespace DialogForm
