#include "app/App.h"

#include "platform/Events.h"

ZP4App::ZP4App(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("ZP4 Utility"));
    setApplicationVersion(ShortVersion);
    setQuitOnLastWindowClosed(false);
}

void ZP4App::DoEvents(int ms) { Events::doEvents(ms); }
void ZP4App::SleepCurrentThread(int ms) { Events::sleepCurrentThread(ms); }

bool ZP4App::AutoQuit() const { return quitOnLastWindowClosed(); }
void ZP4App::setAutoQuit(bool on) { setQuitOnLastWindowClosed(on); }

ZP4App *App() { return qobject_cast<ZP4App *>(QCoreApplication::instance()); }

QString AppShortVersion() { return QStringLiteral("1.25.6.16"); }
