// placeholder until the real window lands
// Handlers of the Port, Configuration and Command Tester tabs that the form
// connects to; each does nothing until the connection area fills it in.
#include "app/Window1.h"

bool Window1Class::PortField_KeyDown(QKeyEvent *) { return false; }
void Window1Class::CommandMacroButton_Action(int) {}
void Window1Class::StaticText19_Open() {}
bool Window1Class::TesterTermField_MouseDown(QMouseEvent *) { return false; }
bool Window1Class::TesterTermField_KeyDown(QKeyEvent *) { return false; }
bool Window1Class::TesterField_KeyDown(QKeyEvent *) { return false; }
void Window1Class::TesterField_Open() {}
void Window1Class::EditMacrosButton_Action() {}
void Window1Class::ClearTextButton_Action() {}
bool Window1Class::IPField_KeyDown(QKeyEvent *) { return false; }
void Window1Class::SaveConfigButton_Action() {}
void Window1Class::RestoreConfigButton_Action() {}
void Window1Class::EditBannerButton_Action() {}
void Window1Class::EditCWMemoriesButton_Action() {}
void Window1Class::TerminalTBtimer_Action() {}
void Window1Class::Serial1_DataAvailable() {}
void Window1Class::NetworkSocket_DataAvailable() {}
