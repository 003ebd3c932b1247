#pragma once
// The application object: version data, waits that keep the windows live,
// and the application's open, activate and deactivate events.
#include <QApplication>
#include <QString>

class ZP4App : public QApplication {
    Q_OBJECT
public:
    ZP4App(int &argc, char **argv);

    // Version record; only ShortVersion is shown anywhere.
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

    bool AutoQuit() const;
    void setAutoQuit(bool on);
};

// The one application object (null before it is created).
ZP4App *App();
// The program's version text, also without an application object.
QString AppShortVersion();
