// The MCU loader against the test radio's boot loader over a pseudo-terminal:
// entry, trace lines, files refused before anything is sent, the handshake,
// the end block, the restart and the revision check after it.
#include "FirmwareRig.h"

#include "support/WhenHolds.h"

#include <QProgressBar>
#include <QPushButton>

using namespace FirmwareTest;

namespace {

const QString kNoChecksumWord =
    QStringLiteral("Intel Hex file has no data at address 0x0800, where the MCU image checksum word belongs");

// The box of a file refused before anything went out: the file's fault, and
// that the radio heard nothing; no advice to switch it off.
QString Refused(const QString &fault)
{
    return QStringLiteral("MCU programming failed.\n\nThe firmware file \"zp4fw0108.hex\" cannot be used: ") + fault
           + QStringLiteral(".\n\nNothing was sent to the ZP4. Verify file source and revision.");
}

// The commands the radio received after the first "LD;", with their times.
QList<FakeRadio::Command> FromLoad(const Rig &rig)
{
    QList<FakeRadio::Command> received = rig.radio->received();
    while (!received.isEmpty() && received.first().text != "LD;")
        received.removeFirst();
    return received;
}

} // namespace

class TestMcuLoader : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QApplication::closeAllWindows(); }

    void radioAlreadyInItsBootLoader();
    void badFileSendsNothing_data();
    void badFileSendsNothing();
    void noEchoOfD();
    void wrongEchoOfD();
    void failedEntryThenLoadAgain();
    void entryWithoutTheBootLoader_data();
    void entryWithoutTheBootLoader();
    void waitAfterLoadCommandIsWhole();
    void endBlockRefused();
    void zeroChecksumWordAndSum();
    void silentAfterRestart();
    void wrongRevisionAfterRestart();
    void keepsTheFileItStartedWith();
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
    const QRegularExpression send(QStringLiteral("^Send 68 bytes 0x[0-9A-F]{136}$"));
    const QRegularExpression response(QStringLiteral("^Response \"[AB]\" \\d+ ms$"));
    QCOMPARE(progress.filter(send).size(), 993);
    QCOMPARE(progress.filter(QRegularExpression(QStringLiteral("^Response \"A\" \\d+ ms$"))).size(), 992);
    QCOMPARE(progress.filter(QRegularExpression(QStringLiteral("^Response \"B\" \\d+ ms$"))).size(), 1);
    // Each block's line, then its answer, in the order of the blocks.
    const qsizetype first = progress.indexOf(send);
    const QList<BootBlock::Block> groups = rig.bootLoader->groups();
    QCOMPARE(groups.size(), 993);
    for (qsizetype i = 0; i < 993; ++i) {
        QVERIFY2(send.match(progress.value(first + 2 * i)).hasMatch(), qPrintable(progress.value(first + 2 * i)));
        QVERIFY2(response.match(progress.value(first + 2 * i + 1)).hasMatch(),
                 qPrintable(progress.value(first + 2 * i + 1)));
        QCOMPARE(progress.value(first + 2 * i).mid(16, 128),
                 QString::fromLatin1(BootBlock::Hex(groups.at(i)).left(128)));
    }
    QCOMPARE(progress.value(first + 2 * 993), QStringLiteral("Waiting 4 seconds for MCU reset to complete"));
    QVERIFY(rig.bootLoader->image() == rig.expectedFlash());
}

void TestMcuLoader::badFileSendsNothing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("fault"); // the one line in the activity log, named by the box
    QTest::addColumn<QString>("named"); // how the box names it
    const McuImage firmware = HexText::FirmwareImage(2);
    const QByteArray whole = HexText::FromImage(firmware);
    const QString sum = QStringLiteral("Intel Hex checksum verification failed");
    const QString noEnd = QStringLiteral("End File record was not found");
    const QString cut = QStringLiteral("Intel Hex file ends in the middle of a record");
    QByteArray wrongSum = whole;
    const qsizetype lastDigit = wrongSum.indexOf("\r\n", 5000) - 1; // of a record's checksum
    wrongSum[lastDigit] = wrongSum.at(lastDigit) == '0' ? '1' : '0';
    QTest::newRow("wrong record checksum") << wrongSum << sum << sum;
    QTest::newRow("no end record") << whole.left(whole.indexOf(":00000001FF")) << noEnd << noEnd;
    // An interrupted download: the file ends 30 digits into a record.
    QTest::newRow("cut off inside a record") << whole.left(whole.indexOf(":", 5000) + 30) << cut << cut;
    QTest::newRow("empty file") << QByteArray() << noEnd << noEnd;
    QTest::newRow("bad character") << QByteArray(whole).replace(whole.indexOf(":", 5000) + 5, 1, "G")
                                   << QStringLiteral("ERROR: Bad character in BIN file")
                                   << QStringLiteral("Bad character in BIN file");
    QTest::newRow("record type 6") << QByteArray(":00000006FA\r\n") + whole
                                   << QStringLiteral("Intel Hex file contains an unrecognized record type")
                                   << QStringLiteral("Intel Hex file contains an unrecognized record type");
    const QString above = QStringLiteral("Intel Hex file contains data above the MCU memory (address FFFF)");
    QTest::newRow("data above FFFF") << QByteArray(":020000040001F9\r\n") + whole << above << above;
    QTest::newRow("no data at all") << QByteArray(":00000001FF\r\n") << kNoChecksumWord << kNoChecksumWord;
    // Sound Intel HEX, but the image's checksum word is not in it.
    QTest::newRow("no data below 0x1000") << HexText::FromImage(firmware, 0x1000) << kNoChecksumWord
                                          << kNoChecksumWord;
    QTest::newRow("no data at 0x0800") << HexText::FromImage(firmware, 0x0802) << kNoChecksumWord << kNoChecksumWord;
    // The fault names the byte the file lacks: here the word's second.
    const QString noSecondByte =
        QStringLiteral("Intel Hex file has no data at address 0x0801, where the MCU image checksum word belongs");
    QTest::newRow("data at 0x0800, none at 0x0801")
        << HexText::Record(0, 0x0800, QByteArray::fromHex("12")) + HexText::FromImage(firmware, 0x0802)
        << noSecondByte << noSecondByte;
    // A sound image followed by text that is never read: too large all the
    // same, as the download judges it.
    const QString tooLarge = QStringLiteral("Intel Hex file is too large to be MCU firmware (over 16 MB)");
    QTest::newRow("larger than 16 MB") << whole + QByteArray(16 * 1024 * 1024, '\n') << tooLarge << tooLarge;
}

// Refused before "LD;": the radio hears nothing, and the user is told why
// once.
void TestMcuLoader::badFileSendsNothing()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, fault);
    QFETCH(QString, named);
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFile(text);
    QVERIFY(!rig.load());
    QTest::qWait(50);
    QVERIFY(rig.radio->rawReceived().isEmpty());
    QCOMPARE(rig.logLines(),
             (QStringList{fault, QStringLiteral("Verification of MCU firmware file \"zp4fw0108.hex\" failed")}));
    QVERIFY(rig.progressLines().contains(QStringLiteral("\"zp4fw0108.hex\" verification failed")));
    QCOMPARE(rig.boxTexts(), QStringList{Refused(named)});
    QVERIFY(!rig.boxTexts().first().contains(QStringLiteral("off and back on")));
}

// The boot loader answered "I;" but not the "D": the radio now waits in its
// boot loader, and the user is told so.
void TestMcuLoader::noEchoOfD()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.bootLoader->setEcho("X"); // a wrong character, then silence
    QVERIFY(!rig.load());
    QCOMPARE(rig.boxTexts().size(), 2);
    QCOMPARE(rig.boxTexts().first(), QStringLiteral("ZP4 did not respond to D command"));
    QVERIFY(rig.boxTexts().last().startsWith(kProgrammingFailed));
    QVERIFY(rig.boxTexts().last().contains(kWaiting));
    QVERIFY(rig.boxTexts().last().contains(QStringLiteral("switch the ZP4 off and back on first")));
    QCOMPARE(rig.logLines().filter(kWaiting).size(), 1);
    QVERIFY(rig.bootLoader->groups().isEmpty());
    QCOMPARE(Globals::m_FirmwareStatus, QStringLiteral("BootLoader"));
}

void TestMcuLoader::wrongEchoOfD()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.bootLoader->startInBootLoader();
    // Never a "D": wrong characters, one every 2 ms, to the end of the wait.
    rig.bootLoader->setEcho(QByteArray(4000, 'X'));
    rig.radio->setSplit(1, 2);
    Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
    QVERIFY(!rig.load());
    QCOMPARE(rig.boxTexts().size(), 2);
    QCOMPARE(rig.boxTexts().first(), QStringLiteral("Bootstrap Loader did not echo a D"));
    QVERIFY(rig.boxTexts().last().contains(kWaiting));
    QVERIFY(rig.bootLoader->groups().isEmpty());
}

// The main firmware keeps answering "I;" after "LD;": the entry gives up,
// and the radio, which answered in its main firmware, is not said to wait in
// its boot loader. The next load starts its entry afresh and waits for a
// boot loader that takes its time.
void TestMcuLoader::failedEntryThenLoadAgain()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.radio->setReply("I;", "ZP4;");
    // Up 6 s after the first "LD;": well into the second load's tries.
    rig.bootLoader->setStartDelayMs(6000);
    QVERIFY(!rig.load());
    QCOMPARE(rig.boxTexts().size(), 2);
    QCOMPARE(rig.boxTexts().first(), QStringLiteral("ZP4 failed to enter MCU firmware load mode"));
    QCOMPARE(rig.boxTexts().last(), kProgrammingFailed);
    QVERIFY(rig.logLines().filter(kWaiting).isEmpty());
    QVERIFY(!MCULoader::leftInBootLoader());
    QCOMPARE(Globals::m_FirmwareStatus, QStringLiteral("Main"));
    QCOMPARE(rig.bootLoader->echoes(), 0);
    QCOMPARE(rig.commands().filter(QStringLiteral("I;")).size(), 30);

    rig.radio->clearReplies();
    rig.radio->clearLog();
    rig.rec->boxes.clear();
    QVERIFY(rig.load());
    QVERIFY(rig.boxTexts().isEmpty());
    QVERIFY(rig.bootLoader->endAccepted());
    QVERIFY(rig.bootLoader->image() == rig.expectedFlash());
    QVERIFY(rig.log().contains(QStringLiteral("ZP4 responded with revision 01.08")));

    // The waits are minimums: 2000 ms after "LD;", 4000 ms after the end block.
    const QList<FakeRadio::Command> received = FromLoad(rig);
    QVERIFY(received.size() >= 2);
    QVERIFY2(received.at(1).atMs - received.at(0).atMs >= 1995,
             qPrintable(QString::number(received.at(1).atMs - received.at(0).atMs)));
    const qint64 end = rig.bootLoader->endAcceptedAtMs();
    qint64 afterEnd = -1;
    for (const FakeRadio::Command &command : received)
        if (command.text == "I;" && command.atMs > end) {
            afterEnd = command.atMs;
            break;
        }
    QVERIFY2(afterEnd - end >= 3995, qPrintable(QString::number(afterEnd - end)));
}

// The entry ends without the boot loader: whether the box says the radio
// waits in its boot loader depends on how the radio was last seen. Once
// "LD;" is out the waits run on the virtual clock.
void TestMcuLoader::entryWithoutTheBootLoader_data()
{
    QTest::addColumn<bool>("answersInMain");
    QTest::addColumn<bool>("saysWaiting");
    QTest::newRow("answers \"ZP4;\" in its main firmware") << true << false;
    QTest::newRow("does not answer") << false << true;
}

void TestMcuLoader::entryWithoutTheBootLoader()
{
    QFETCH(bool, answersInMain);
    QFETCH(bool, saysWaiting);
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    if (answersInMain)
        rig.radio->setReply("I;", "ZP4;");
    rig.bootLoader->setStartDelayMs(600000);
    const WhenHolds virtualTime([&rig] { return rig.commands().contains(QStringLiteral("LD;")); },
                                [] { Clock::setVirtual(true); });
    QVERIFY(!rig.load());
    QVERIFY(virtualTime.done());
    Clock::setVirtual(false);
    QCOMPARE(rig.bootLoader->echoes(), 0);
    QCOMPARE(rig.boxTexts().size(), 2);
    QCOMPARE(rig.boxTexts().first(), QStringLiteral("ZP4 failed to enter MCU firmware load mode"));
    QVERIFY(rig.boxTexts().last().startsWith(kProgrammingFailed));
    QCOMPARE(rig.boxTexts().last().contains(kWaiting), saysWaiting);
    QCOMPARE(rig.logLines().filter(kWaiting).size(), saysWaiting ? 1 : 0);
    QCOMPARE(MCULoader::leftInBootLoader(), saysWaiting);
}

// The 2000 ms after "LD;" are a minimum: the first "I;" follows no sooner.
void TestMcuLoader::waitAfterLoadCommandIsWhole()
{
    Rig rig;
    QVERIFY(rig.ok);
    ProgressWin()->show();
    const DataIO::Exchange link(rig.window->DataIO1);
    QVERIFY(MCULoader::EnterDownloadMode());
    const QList<FakeRadio::Command> received = FromLoad(rig);
    QVERIFY(received.size() >= 2);
    QCOMPARE(received.at(1).text, QByteArray("I;"));
    QVERIFY2(received.at(1).atMs - received.at(0).atMs >= 1995,
             qPrintable(QString::number(received.at(1).atMs - received.at(0).atMs)));
}

// Every data block acknowledged, the end block refused every time: the radio
// is left in its boot loader, and the user is told so.
void TestMcuLoader::endBlockRefused()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.bootLoader->refuseEndBlock();
    QVERIFY(!rig.load());
    QCOMPARE(rig.bootLoader->acceptedBlocks(), 992);
    QVERIFY(!rig.bootLoader->endAccepted());
    const QStringList lines = rig.logLines();
    const qsizetype at = lines.indexOf(QStringLiteral("ZP4 did not acknowledge end of download"));
    QVERIFY(at >= 0);
    QCOMPARE(lines.value(at + 1), QStringLiteral("MCU programming failed. Verify file source and revision."));
    QCOMPARE(lines.value(at + 2), QStringLiteral("Turn the ZP4 off and back on, then re-try the download."));
    QVERIFY(!lines.contains(QStringLiteral("MCU firmware load is complete")));
    QCOMPARE(lines.filter(kWaiting).size(), 1);
    QCOMPARE(rig.boxTexts().size(), 2);
    QCOMPARE(rig.boxTexts().first(),
             QStringLiteral("ZP4 did not acknowledge end of download.  MCU programming failed. Verify file source and "
                            "revision.Turn the ZP4 off and back on, then re-try the download."));
    QVERIFY(rig.boxTexts().last().contains(kWaiting));
    // No restart was waited for: the radio was not asked again.
    QTest::qWait(50);
    QCOMPARE(FromLoad(rig).last().text, QByteArray("I;"));
    QCOMPARE(rig.commands().filter(QStringLiteral("RV;")).size(), 0);
    QCOMPARE(rig.window->MCUinstalledText->text(), QStringLiteral("01.07"));
}

// An image whose checksum word is 0 and whose other words already sum to 0:
// no end block can be made. The blocks went out; the end block does not.
void TestMcuLoader::zeroChecksumWordAndSum()
{
    McuImage image;
    image.fill(0xFF);
    image.set(0x0800, 0);
    image.set(0x0801, 0);
    const quint16 word = quint16(0xFFFF - BootBlock::ImageWordSum(image));
    image.set(0x0802, quint8(word >> 8));
    image.set(0x0803, quint8(word));
    QCOMPARE(BootBlock::ImageWordSum(image), quint16(0));

    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFile(HexText::FromImage(image, 0x0800, 0x0804, 4, false));
    QVERIFY(!rig.load());
    QCOMPARE(rig.bootLoader->acceptedBlocks(), 992);
    QCOMPARE(rig.bootLoader->groups().size(), 992); // no end block
    QCOMPARE(rig.boxTexts().size(), 2);
    QCOMPARE(rig.boxTexts().first(), QStringLiteral("Checksum is zero -- alert Halvex.\nNote: A checksum of zero is "
                                                    "only valid during\nfirmware development."));
    QVERIFY(rig.boxTexts().last().contains(kWaiting));
    QVERIFY(rig.logLines().contains(QStringLiteral("MCU programming failed.")));
    QVERIFY(rig.rec->beeps >= 1);
}

// The radio never comes back after its restart: "ZP4 is not responding", and
// no revision from before the load is shown as the radio's.
void TestMcuLoader::silentAfterRestart()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.bootLoader->setRestartDelayMs(600000);
    // The restart wait and the ten tries cost no real time.
    const WhenHolds virtualTime(
        [&rig] { return rig.progressLines().contains(QStringLiteral("Waiting 4 seconds for MCU reset to complete")); },
        [] { Clock::setVirtual(true); });
    QVERIFY(!rig.load());
    QVERIFY(virtualTime.done());
    Clock::setVirtual(false);
    QVERIFY(rig.bootLoader->endAccepted());
    QVERIFY(rig.logLines().contains(QStringLiteral("ZP4 is not responding")));
    QCOMPARE(rig.boxTexts(), (QStringList{QStringLiteral("MCU firmware load failed"), kProgrammingFailed}));
    QCOMPARE(rig.commands().filter(QStringLiteral("I;")).size(), 1 + 11); // the entry's, then 1 + 10 tries
    QCOMPARE(rig.window->MCUinstalledText->text(), QStringLiteral("--"));
    QCOMPARE(Globals::m_strMcuRevision, QStringLiteral("--"));
    QCOMPARE(Globals::m_dwMcuRevision, 0.0);
    QVERIFY(!rig.log().contains(QStringLiteral("verification failed")));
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

// The file is read once: taken away right after its verification it is
// still sent whole. The folder is read again in the middle of a load (here:
// it now holds no firmware at all); the load checks the radio against the
// revision of the file it sent.
void TestMcuLoader::keepsTheFileItStartedWith()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    const WhenHolds fileGone(
        [&rig] { return rig.progressLines().contains(QStringLiteral("\"zp4fw0108.hex\" verification succeeded")); },
        [&rig] { QVERIFY(QFile::remove(rig.folder() + QLatin1String(kFileName))); });
    QTemporaryDir elsewhere;
    const WhenHolds folderChange([&rig] { return rig.bootLoader->acceptedBlocks() >= 20; },
                             [&] {
                                 Globals::m_FolderPath = elsewhere.path() + QLatin1Char('/');
                                 rig.window->Checklocalfiles();
                             });
    QVERIFY(rig.load());
    QVERIFY(fileGone.done());
    QVERIFY(folderChange.done());
    QCOMPARE(rig.window->MCUavailableText->text(), QStringLiteral("missing"));
    QVERIFY(rig.log().contains(QStringLiteral("Loaded MCU firmware revision 01.08\nZP4 responded with revision 01.08")));
    QVERIFY(rig.bootLoader->image() == rig.expectedFlash());
    QVERIFY(rig.boxTexts().isEmpty());
}

QTEST_MAIN(TestMcuLoader)
#include "tst_mculoader.moc"
