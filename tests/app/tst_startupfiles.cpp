// Start-up with a preferences file that cannot be read: a FIFO at
// ~/.ZP4UtilPrefs (or an oversized file) must not hang the program. It says
// what is wrong, starts with the default settings, leaves the file alone
// when it closes, and quits on Ctrl+Q as ever.
#include "connection/ConnectionTestSupport.h"

#include <QAction>
#include <QElapsedTimer>
#include <QtTest>

#include <sys/stat.h>

using namespace ConnectionTest;

class TestStartupFiles : public QObject {
    Q_OBJECT
private slots:
    void fifoAsPreferencesFile()
    {
        Desk desk;
        QVERIFY(::mkfifo(QFile::encodeName(desk.prefsPath()).constData(), 0600) == 0);
        QElapsedTimer timer;
        timer.start();
        Window1Class *w = desk.start();
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(!w->mStartup);
        const QStringList boxes = desk.boxTexts();
        QVERIFY(!boxes.isEmpty());
        QVERIFY(boxes.first().contains(QStringLiteral("not a regular file")));
        QVERIFY(boxes.first().contains(QStringLiteral(".ZP4UtilPrefs")));
        // The defaults: the licence agreement is asked for, as on a first run.
        QCOMPARE(desk.agreementShown, 1);
        QCOMPARE(Globals::m_PortField, QStringLiteral("/dev/ttyUSB0"));
        // Ctrl+Q quits; the FIFO stays what it was.
        QCOMPARE(w->FileQuit()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        w->FileQuit()->trigger();
        QVERIFY(!desk.rec->quits.isEmpty());
        const QFileInfo info(desk.prefsPath());
        QVERIFY(info.exists() && !info.isFile());
    }
};

QTEST_MAIN(TestStartupFiles)
#include "tst_startupfiles.moc"
