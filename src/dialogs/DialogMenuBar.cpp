#include "dialogs/DialogMenuBar.h"

#include "app/MenuBar1.h"

#include <QAction>
#include <QMenuBar>

namespace DialogMenuBar {

void attachMenuBar(QMenuBar *bar)
{
    if (!bar)
        return;
    // A Qt menu bar belongs to one window: build a copy of the shared bar,
    // keep it hidden inside this bar (it owns the menus) and show its menus here.
    auto *copy = new MenuBar1Class(bar);
    copy->setObjectName(QStringLiteral("SharedMenus"));
    copy->hide();
    const auto menus = copy->actions();
    for (QAction *menu : menus)
        bar->addAction(menu);
}

} // namespace DialogMenuBar
