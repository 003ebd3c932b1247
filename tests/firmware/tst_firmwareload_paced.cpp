// The firmware load against a test radio whose bytes cross the line at 9600
// baud (about 1.04 ms each, 71 ms per block): resynchronisation after bytes
// lost on the line, and one full load through the button. These measure real
// waits on the wire and run alone.
#include "FirmwareRig.h"

#include <QElapsedTimer>
#include <QPushButton>

using namespace FirmwareTest;

namespace {
constexpr double kByteMs = 10.0 * 1000.0 / 9600.0;
}

class TestFirmwareLoadPaced : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QApplication::closeAllWindows(); }
    void lostBytesOnAPacedLine();
    void fullLoadAtLineRate();
};

void TestFirmwareLoadPaced::lostBytesOnAPacedLine()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.radio->setLineRate(true);
    rig.bootLoader->startInBootLoader();
    rig.bootLoader->dropBytes(1, 3);
    Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
    Globals::m_TraceMode = true;
    Globals::m_Verbose = true;
    ProgressWin()->show();
    const DataIO::Exchange link(rig.window->DataIO1);
    QVERIFY(MCULoader::EnterDownloadMode());

    const BootBlock::Plan plan = BootBlock::MakePlan(rig.firmware);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(MCULoader::WriteBlockToRadio(plan.blocks.at(0).data(), 68, 0, QStringLiteral("A")));
    const qint64 oneBlockMs = timer.elapsed();
    // 68 bytes out and one back: the wire's time, and not much more.
    QVERIFY2(oneBlockMs >= qint64(68 * kByteMs) && oneBlockMs < 250, qPrintable(QString::number(oneBlockMs)));
    QCOMPARE(MCULoader::m_dwCurrentBlockRetries, quint32(0));

    QVERIFY(MCULoader::WriteBlockToRadio(plan.blocks.at(1).data(), 68, 1, QStringLiteral("A")));
    QCOMPARE(MCULoader::m_dwCurrentBlockRetries, quint32(1));
    const QByteArray blocks = blockPhaseBytes(rig);
    QCOMPARE(blocks.size(), 68 + 68 + 3 + 68);
    QCOMPARE(blocks.mid(136, 3), QByteArray(3, '\xAA'));
    QCOMPARE(blocks.mid(139), blocks.mid(68, 68));
    QCOMPARE(rig.bootLoader->acceptedBlocks(), 2);
    QVERIFY(rig.logLines().contains(QStringLiteral("Regained synchronization with N after 3 bytes")));
    QVERIFY(rig.logLines().contains(QStringLiteral("Resynchronized at block 1, response N, sent 3, 2 attempts")));
}

void TestFirmwareLoadPaced::fullLoadAtLineRate()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.radio->setLineRate(true);
    rig.writeFirmware();
    rig.window->SendZP4Button->setEnabled(true);
    rig.window->SendZP4Button_Action();
    QTRY_VERIFY_WITH_TIMEOUT(rig.logLines().contains(QStringLiteral("Ready")), 180000);

    QVERIFY(rig.bootLoader->endAccepted());
    QCOMPARE(rig.bootLoader->groups().size(), 993);
    QCOMPARE(rig.bootLoader->refusals(), 0);
    QVERIFY(rig.bootLoader->image() == rig.expectedFlash());
    QVERIFY(rig.log().contains(QStringLiteral("Loaded MCU firmware revision 01.08\nZP4 responded with revision 01.08")));
    QVERIFY(rig.logLines().contains(QStringLiteral("MCU firmware load is complete")));
    QCOMPARE(rig.window->MCUinstalledText->text(), QStringLiteral("01.08"));
    QVERIFY(rig.boxTexts().isEmpty());

    // The block phase runs at the line's pace: 993 blocks of 69 byte times.
    const MCULoader::Timing &timing = MCULoader::lastTiming();
    const double floorMs = 993 * 69 * kByteMs;
    const double blockMs = double(timing.blockPhaseEndMs - timing.blockPhaseStartMs);
    qInfo("block phase %.0f ms, wire floor %.0f ms (%+.1f %%)", blockMs, floorMs, (blockMs / floorMs - 1) * 100);
    QVERIFY(blockMs >= floorMs * 0.99);
    QVERIFY(blockMs < floorMs * 1.10);
}

QTEST_MAIN(TestFirmwareLoadPaced)
#include "tst_firmwareload_paced.moc"
