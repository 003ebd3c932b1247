// The MCU loader against a boot loader that loses bytes, refuses a block,
// falls silent or is switched off and on in the middle of a load.
#include "FirmwareRig.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace FirmwareTest;

class TestMcuLoaderFaults : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QApplication::closeAllWindows(); }

    void lostBytesAreResynchronised();
    void refusedBlockIsSentAgain();
    void silentBootLoader();
    void powerCycleThenLoadAgain();
};

// Three bytes of block 1 lost on the line: fill bytes until the boot loader
// answers the completed group, then block 1 again.
void TestMcuLoaderFaults::lostBytesAreResynchronised()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.bootLoader->dropBytes(1, 3);
    Globals::m_TraceMode = true;
    Globals::m_Verbose = true;
    QVERIFY(rig.load());
    const QByteArray blocks = blockPhaseBytes(rig);
    // Block 0, block 1 (3 bytes lost), 3 fill bytes, block 1 again, ...
    QCOMPARE(blocks.mid(2 * 68, 3), QByteArray(3, '\xAA'));
    QCOMPARE(blocks.mid(2 * 68 + 3, 68), blocks.mid(68, 68));
    QVERIFY(blocks.size() >= 993 * 68 + 68 + 3);
    QVERIFY(rig.bootLoader->image() == rig.expectedFlash());
    const QStringList lines = rig.logLines();
    QVERIFY(lines.contains(QStringLiteral("Regained synchronization with N after 3 bytes")));
    QVERIFY(lines.contains(QStringLiteral("Resynchronized at block 1, response N, sent 3, 2 attempts")));
    QVERIFY(lines.contains(QStringLiteral("Total number of block retries was 1")));
    QVERIFY(lines.contains(QStringLiteral("Greatest number of retries for any block was 1")));
    QCOMPARE(rig.progressLines().filter(QStringLiteral("Response \"\"")).size(), 1);
    QCOMPARE(MCULoader::m_dwTotalBlockRetries, quint32(1));
}

// A whole block refused: the boot loader is at a block boundary, so the
// resynchronisation needs a whole block of fill bytes before it answers.
void TestMcuLoaderFaults::refusedBlockIsSentAgain()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.bootLoader->refuseBlock(2, 1);
    rig.bootLoader->setLowerCaseAcks(true); // "a" and "b" acknowledge too
    Globals::m_Verbose = true;
    QVERIFY(rig.load());
    QVERIFY(rig.logLines().contains(QStringLiteral("Resynchronized at block 2, response N, sent 68, 2 attempts")));
    QCOMPARE(MCULoader::m_dwHighestBlockRetries, quint32(1));
    QVERIFY(rig.bootLoader->image() == rig.expectedFlash());
}

void TestMcuLoaderFaults::silentBootLoader()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.bootLoader->silentFrom(0);
    QVERIFY(!rig.load());
    // Block 0, then one block's worth of fill bytes, then nothing more.
    QCOMPARE(blockPhaseBytes(rig).size(), 68 + 68);
    QCOMPARE(blockPhaseBytes(rig).mid(68), QByteArray(68, '\xAA'));
    const QStringList lines = rig.logLines();
    QVERIFY(lines.contains(QStringLiteral("MCU Block write failed at address: 2048")));
    QVERIFY(lines.contains(QStringLiteral("MCU programming failed. Verify file source and revision.")));
    QVERIFY(lines.filter(kWaiting).size() == 1);
    QVERIFY(!lines.contains(QStringLiteral("MCU firmware load is complete")));
    QCOMPARE(rig.boxTexts().size(), 1);
    QVERIFY(rig.boxTexts().first().startsWith(kProgrammingFailed));
    QVERIFY(rig.boxTexts().first().contains(kWaiting));
    QVERIFY(MCULoader::leftInBootLoader());
    QCOMPARE(rig.window->MCUinstalledText->text(), QStringLiteral("01.07"));
}

// The radio switched off and on in the middle: it comes back in its boot
// loader, the load fails saying so, and sending the firmware again completes.
void TestMcuLoaderFaults::powerCycleThenLoadAgain()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.bootLoader->powerCycleAt(100);
    QVERIFY(!rig.load());
    QVERIFY(rig.logLines().contains(QStringLiteral("MCU Block write failed at address: %1").arg(0x0800 + 100 * 64)));
    QVERIFY(rig.boxTexts().last().contains(kWaiting));
    QCOMPARE(Globals::m_FirmwareStatus, QStringLiteral("BootLoader"));
    QCOMPARE(rig.bootLoader->state(), FakeBootLoader::State::Waiting);

    rig.radio->clearLog();
    QVERIFY(rig.load());
    QVERIFY(!rig.commands().contains(QStringLiteral("LD;")));
    QVERIFY(rig.bootLoader->endAccepted());
    QVERIFY(rig.bootLoader->image() == rig.expectedFlash());
    QVERIFY(rig.log().contains(QStringLiteral("ZP4 responded with revision 01.08")));
}

QTEST_MAIN(TestMcuLoaderFaults)
#include "tst_mculoader_faults.moc"
