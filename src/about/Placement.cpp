/*
 * Picks a reference window, then places a window centred on it. The result is clamped to the free
 * area of the screen under the reference's centre, or of the primary screen when no screen is
 * found there.
 */
#include "about/Placement.h"

#include "app/Window1.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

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
    // With no reference window and no screen the area is invalid, and the window stays where it
    // is.
    if (!area.isValid())
        return;
    QPoint topLeft = area.center() - QPoint(window->width() / 2, window->height() / 2);
    // A large window over a small one near the screen's edge stays in sight.
    QScreen *screen = QGuiApplication::screenAt(area.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect free = screen->availableGeometry();
        // Example: a 765-wide window centred at x = 1800 on a screen whose free area spans 0..1919
        // would start at 1418. It is clamped to min(1418, 1920 − 765) = 1155, and the max keeps it
        // from going past the left edge.
        topLeft.setX(std::max(free.left(), std::min(topLeft.x(), free.right() + 1 - window->width())));
        topLeft.setY(std::max(free.top(), std::min(topLeft.y(), free.bottom() + 1 - window->height())));
    }
    window->move(topLeft);
}

} // namespace About
