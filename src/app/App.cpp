/*
 * Sets up the application object and answers its start-up and activation events. A change in
 * application state calls Event_Activate or Event_Deactivate, which keep Globals::hasFocus
 * current. ProgramFolder uses the test override when one is set, and HelpFolder is built from it.
 * Event_Open stores the help folder before it creates the help engine.
 */
#include "app/App.h"

#include "about/UniHelpEngine.h"
#include "link/Globals.h"
#include "platform/Events.h"

#include <QDir>

namespace {
// Empty means the real program folder is used.
QString g_programFolder;   // test override
}

ZP4App::ZP4App(int &argc, char **argv) : QApplication(argc, argv)
{
    Constructor();
    setApplicationName(QStringLiteral("ZP4 Utility"));
    setApplicationVersion(ShortVersion);
    // Closing the last window does not end the program until setAutoQuit(true) is called.
    setQuitOnLastWindowClosed(false);
    // Every state other than Active (inactive, hidden or suspended) counts as deactivation.
    connect(this, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            Event_Activate();
        else
            Event_Deactivate();
    });
}

void ZP4App::DoEvents(int ms) { Events::doEvents(ms); }
void ZP4App::SleepCurrentThread(int ms) { Events::sleepCurrentThread(ms); }

bool ZP4App::AutoQuit() const { return quitOnLastWindowClosed(); }
void ZP4App::setAutoQuit(bool on) { setQuitOnLastWindowClosed(on); }

QString ZP4App::ProgramFolder()
{
    return g_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : g_programFolder;
}

QString ZP4App::HelpFolder()
{
    // For example, a program folder of /opt/zp4 gives /opt/zp4/Help, with separators and any "."
    // or ".." cleaned.
    return QDir::cleanPath(QDir(ProgramFolder()).absoluteFilePath(QStringLiteral("Help")));
}

void ZP4App::SetProgramFolderForTests(const QString &folder) { g_programFolder = folder; }

void ZP4App::Event_Open()
{
    // The help folder first: the engine reads it while it is built. Whether it
    // exists is the main window's start-up to find out.
    Globals::appHelpFolder = HelpFolder();
    UniHelpGlobals::UniHelp = new UniHelpEngine();
}

void ZP4App::Event_Activate() { Globals::hasFocus = true; }
void ZP4App::Event_Deactivate() { Globals::hasFocus = false; }

// Null when no application object exists or it is not a ZP4App.
ZP4App *App() { return qobject_cast<ZP4App *>(QCoreApplication::instance()); }

QString AppShortVersion() { return QStringLiteral("1.25.6.16"); }
