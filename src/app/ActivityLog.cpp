// The activity log's own handlers: where its insertion point goes when its
// text changes. (Its context menu and clipboard keys are the shared ones of
// platform/TextEditing, reached through StatusField_MouseDown and
// StatusField_KeyDown.)
#include "app/Window1.h"

#include <QTextCursor>

void Window1Class::StatusField_Open() {}

void Window1Class::StatusField_TextChange()
{
    // After every new line and every edit the insertion point stands after
    // the last character, so the end of the log stays in view.
    QTextCursor cursor = StatusField->textCursor();
    cursor.movePosition(QTextCursor::End);
    StatusField->setTextCursor(cursor);
}
