#include "about/Placement.h"

#include "app/Window1.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace About {

QWidget *frontWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    Window1Class *main = Window1Class::instance();
    if (main && main->isVisible())
        return main;
    return nullptr;
}

void centreOver(QWidget *window, QWidget *over)
{
    QRect area;
    if (over && over != window)
        area = over->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

} // namespace About
