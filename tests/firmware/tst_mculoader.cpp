// The MCU loader against the test radio's boot loader over a pseudo-terminal:
// entry, trace lines, files refused before anything is sent, the handshake
// and the revision check after the restart.
#include "FirmwareRig.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace FirmwareTest;

class TestMcuLoader : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QApplication::closeAllWindows(); }

    void radioAlreadyInItsBootLoader();
    void badFileSendsNothing_data();
    void badFileSendsNothing();
    void noEchoOfD();
    void wrongRevisionAfterRestart();
};

void TestMcuLoader::radioAlreadyInItsBootLoader()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.bootLoader->startInBootLoader();
    Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
    Globals::m_TraceMode = true;
    QElapsedTimer timer;
    timer.start();
    const qint64 startOnRadio = rig.radio->nowMs();
    QVERIFY(rig.load());
    QVERIFY(!rig.commands().contains(QStringLiteral("LD;")));
    // The first "I;" follows at once: no 2000 ms wait.
    const QList<FakeRadio::Command> received = rig.radio->received();
    QVERIFY(!received.isEmpty());
    QCOMPARE(received.first().text, QByteArray("I;"));
    QVERIFY2(received.first().atMs - startOnRadio < 1000, qPrintable(QString::number(received.first().atMs - startOnRadio)));
    const QStringList progress = rig.progressLines();
    QVERIFY(progress.contains(QStringLiteral("Send \"LD;\"")));
    QVERIFY(progress.contains(QStringLiteral("Timer Elapsed 2000 ms")));
    QVERIFY(progress.contains(QStringLiteral("Send \"D\"")));
    QVERIFY(progress.filter(QRegularExpression(QStringLiteral("^Response \"D\" \\d+ ms$"))).size() == 1);
    QCOMPARE(progress.filter(QRegularExpression(QStringLiteral("^Send 68 bytes 0x[0-9A-F]{136}$"))).size(), 993);
    QCOMPARE(progress.filter(QRegularExpression(QStringLiteral("^Response \"A\" \\d+ ms$"))).size(), 992);
    QCOMPARE(progress.filter(QRegularExpression(QStringLiteral("^Response \"B\" \\d+ ms$"))).size(), 1);
    QVERIFY(rig.bootLoader->image() == rig.expectedFlash());
}

void TestMcuLoader::badFileSendsNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("checksum off by one")
        << QByteArray(":10010000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n")
        << QStringLiteral("Intel Hex checksum verification failed");
    QTest::newRow("cut off after a data record")
        << QByteArray(":10010000000102030405060708090A0B0C0D0E0F77\r\n")
        << QStringLiteral("End File record was not found");
    QTest::newRow("record type 6") << QByteArray(":00000006FA\r\n:00000001FF\r\n")
                                   << QStringLiteral("Intel Hex file contains an unrecognized record type");
    QTest::newRow("no data at all") << QByteArray(":00000001FF\r\n") << QString();
}

void TestMcuLoader::badFileSendsNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, line);
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFile(text);
    QVERIFY(!rig.load());
    QVERIFY(rig.radio->rawReceived().isEmpty());
    if (!line.isEmpty()) {
        QVERIFY(rig.logLines().contains(line));
        QVERIFY(rig.logLines().contains(QStringLiteral("Verification of MCU firmware file \"zp4fw0108.hex\" failed")));
        QVERIFY(rig.progressLines().contains(QStringLiteral("\"zp4fw0108.hex\" verification failed")));
    }
    QCOMPARE(rig.boxTexts(), QStringList{kProgrammingFailed});
}

void TestMcuLoader::noEchoOfD()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.bootLoader->startInBootLoader();
    rig.bootLoader->setEcho("X"); // a wrong character, then silence
    Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
    QVERIFY(!rig.load());
    QCOMPARE(rig.boxTexts().first(), QStringLiteral("ZP4 did not respond to D command"));
    QVERIFY(rig.bootLoader->groups().isEmpty());
}

void TestMcuLoader::wrongRevisionAfterRestart()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.bootLoader->setRestartRevision("01.07");
    QVERIFY(!rig.load());
    QVERIFY(rig.logLines().contains(QStringLiteral("MCU verification failed")));
    QCOMPARE(rig.boxTexts().first(),
             QStringLiteral("Loaded MCU revision \"01.08\". ZP4 responded with revision \"01.07\""));
    QVERIFY(!rig.log().contains(QStringLiteral("load is complete")));
    QVERIFY(!rig.boxTexts().last().contains(kWaiting)); // the radio runs its firmware
}

QTEST_MAIN(TestMcuLoader)
#include "tst_mculoader.moc"
