#pragma once
// The application object: version data, waits that keep the windows live,
// and the application's open, activate and deactivate events.
#include <QApplication>
#include <QString>

class ZP4App : public QApplication {
    Q_OBJECT
public:
    ZP4App(int &argc, char **argv);

    // Version record; only ShortVersion is shown anywhere (stored whole, not
    // built from the numbers).
    const qint64 MajorVersion = 25;
    const qint64 MinorVersion = 6;
    const qint64 BugVersion = 16;
    const qint64 NonReleaseVersion = 0;
    const qint64 StageCode = 3;
    const QString LongVersion;
    const QString ShortVersion = QStringLiteral("1.25.6.16");
    const QString PackageInfo;

    // Let events run for ms milliseconds (ms <= 0: process pending events once).
    static void DoEvents(int ms = -1);
    // Pause without running events; the radio link still receives meanwhile.
    static void SleepCurrentThread(int ms);

    // The program ends when its last window closes.
    bool AutoQuit() const;
    void setAutoQuit(bool on);

    // Run once at start-up, before the main window is built: sets the help
    // folder ("Help" beside the program) and creates the help engine.
    void Event_Open();
    // The application became / stopped being the active one.
    void Event_Activate();
    void Event_Deactivate();
    void Constructor() {}

    // The folder that holds the program, and the help folder in it.
    static QString ProgramFolder();
    static QString HelpFolder();
    // Tests: take this folder as the program's folder (empty = the real one).
    static void SetProgramFolderForTests(const QString &folder);
};

// The one application object (null before it is created).
ZP4App *App();
// The program's version text, also without an application object.
QString AppShortVersion();
