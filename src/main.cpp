#include "app/App.h"
#include "app/Window1.h"

#include <QTimer>

int main(int argc, char **argv)
{
    ZP4App app(argc, argv);
    app.Event_Open();
    Window1Class *window = Window1();
    window->show();
    // The open sequence runs inside the event loop, where a quit it asks for
    // is not lost.
    QTimer::singleShot(0, window, &Window1Class::Event_Open);
    const int code = app.exec();
    delete Window1Class::instance();
    return code;
}
