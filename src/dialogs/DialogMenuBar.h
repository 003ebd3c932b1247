#pragma once
// The shared menu bar on a dialog that keeps it while open (the Yes/Cancel
// question window).
class QMenuBar;

namespace DialogMenuBar {

// Fills the dialog's own bar with the shared menus (File, View, Window, Help),
// which run the same commands as the main window's bar.
void attachMenuBar(QMenuBar *bar);

} // namespace DialogMenuBar
