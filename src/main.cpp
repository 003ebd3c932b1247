#include "app/App.h"
#include "app/Window1.h"

int main(int argc, char **argv)
{
    ZP4App app(argc, argv);
    Window1()->show();
    return app.exec();
}
