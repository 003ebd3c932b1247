#include "dialogs/DialogMenuBar.h"

#include <QMenuBar>

namespace DialogMenuBar {

void attachMenuBar(QMenuBar *bar)
{
    // Hook for the shared menu bar: add its menus to `bar` here once they exist.
    Q_UNUSED(bar);
}

} // namespace DialogMenuBar
