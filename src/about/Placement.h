#pragma once
// Where the About, viewer and agreement windows appear.
class QWidget;

namespace About {

// The window in front: the active window, else the main window when shown.
QWidget *frontWindow();
// Centres the window over another one, or on the main screen when there is none,
// keeping it on the screen.
void centreOver(QWidget *window, QWidget *over);

} // namespace About
