// placeholder until the real window lands
// Handlers of the Firmware tab, its timers and the shell that the form
// connects to; each does nothing until the firmware area fills it in.
#include "app/Window1.h"

void Window1Class::CopyNewFilesButton_Action() {}
void Window1Class::StatusField_Open() {}
void Window1Class::StatusField_TextChange() {}
void Window1Class::FTPTimer_Action() {}
void Window1Class::MyShell_Completed() {}
void Window1Class::MyShell_DataAvailable() {}
