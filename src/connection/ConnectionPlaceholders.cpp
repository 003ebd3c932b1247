// placeholder until the real window lands
// Handlers of the Port, Configuration and Command Tester tabs that the form
// connects to; each does nothing until the connection area fills it in.
#include "app/Window1.h"

void Window1Class::SerialPortMenu_Open() {}
void Window1Class::SerialPortMenu_Change() {}
void Window1Class::SerialPortMenu_Close() {}
void Window1Class::PortCheck_Action() {}
void Window1Class::PortCheck_Open() {}
void Window1Class::PortField_Open() {}
void Window1Class::PortField_TextChange() {}
void Window1Class::PortField_LostFocus() {}
bool Window1Class::PortField_KeyDown(QKeyEvent *) { return false; }
void Window1Class::RefreshPortButton_Action() {}
void Window1Class::TestCommunicationsButton_Action() {}
void Window1Class::IPField_Close() {}
void Window1Class::IPField_TextChange() {}
void Window1Class::IPField_LostFocus() {}
bool Window1Class::IPField_KeyDown(QKeyEvent *) { return false; }
void Window1Class::PortNumField_Close() {}
void Window1Class::PortNumField_TextChange() {}
void Window1Class::PortNumField_LostFocus() {}
void Window1Class::NetworkCB_Close() {}
void Window1Class::NetworkCB_Action() {}
void Window1Class::NetworkSocket_Connected() {}
bool Window1Class::CheckZP4Revisions() { return false; }
