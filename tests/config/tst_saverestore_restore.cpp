// Restoring a configuration file into the test radio, over a
// pseudo-terminal and over TCP: what is written and in which commands, the
// files that are refused before anything is sent, the serial-number
// question, the boot loader, a lossy line, and a radio that stops
// answering the writes.
#include "config/SaveRestoreZP4Config.h"

#include "SaveRestoreRig.h"

#include <QProgressBar>
#include <QThread>

#include <atomic>
#include <memory>

using namespace SaveRestoreTest;

namespace {

// Contents different from the radio's pattern, so every write shows.
QByteArray otherEeprom()
{
    QByteArray bytes = patternEeprom();
    for (char &c : bytes)
        c = char(~uchar(c));
    return bytes;
}

const QString kIncompleteCrcLine = QStringLiteral(
    "The configuration file is incomplete.\nCannot restore ZP4 from an incomplete \nconfiguration file.");
const QString kModifiedCrcLine = QStringLiteral(
    "The configuration file has been modified since it\nwas written. Cannot restore ZP4 from a modified \n"
    "configuration file.");
const QString kNoCrcLine = QStringLiteral(
    "The configuration file is incomplete.\n\nCannot restore ZP4 from an incomplete configuration file.");
const QString kDataAfterCrcLine = QStringLiteral(
    "The configuration file has been modified since it was written.\n\n"
    "Cannot restore ZP4 from a modified configuration file.");
const QString kSerialQuestion = QStringLiteral(
    "The Serial Number within the restore file does not match the Serial Number of your ZP4.\n\n"
    "You really shouldn't restore this radio from this file. It very probably won't help.\n\n"
    "If you continue anyway, all calibration and configuration steps may need to be redone, "
    "including those normally done only at the factory.\n\n"
    "Press No to abandon restore\nPress Yes to continue anyway.");
const QString kPowerCycle = QStringLiteral("**TURN POWER OFF AND BACK ON**");

QString hexNoZeros(quint32 value) { return QString::number(value, 16).toUpper(); }

// The "EW" commands that write bytes (1024, banks 0 to 3) for the given
// banks, in 64-byte chunks, as the radio must receive them.
QList<QByteArray> ewCommands(const QByteArray &bytes, QList<int> banks = {0, 1, 2, 3})
{
    QList<QByteArray> commands;
    for (int bank : banks) {
        for (int address = 0; address < 256; address += 64) {
            const QByteArray data = bytes.mid(bank * 256 + address, 64);
            int sum = bank + address + 64;
            for (const char c : data)
                sum += uchar(c);
            commands << QStringLiteral("EW%1%2%3").arg(bank, 2, 16, QLatin1Char('0')).arg(address, 2, 16, QLatin1Char('0'))
                                .arg(64, 2, 16, QLatin1Char('0')).toUpper().toLatin1()
                    + data.toHex().toUpper() + QByteArray::number((256 - sum % 256) % 256, 16).toUpper().rightJustified(2, '0')
                    + ';';
        }
    }
    return commands;
}

} // namespace

class TestRestore : public QObject, private ConfigFolder {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Window1();
    }

    void init()
    {
        resetState(QStringLiteral("/no/folder/chosen/yet"));
        emptyFolder();
    }

    void cleanupTestCase() { Clock::setFixedDateTime(QDateTime()); }

    // A file saved from the radio, written back after its EEPROM changed:
    // sixteen 64-byte writes, bank by bank at 00, 40, 80 and C0, the radio
    // then holds the file's bytes, and the power-cycle notice is shown.
    void restoresSavedFile_data() { addTransportAndLineRateRows(); }
    void restoresSavedFile()
    {
        QFETCH(int, transport);
        QFETCH(bool, lineRate);
        Rig rig{LinkFixture::Transport(transport), true, lineRate};
        QVERIFY(rig.ok);
        Answers answers;
        answers.saveAs = pathOf(QStringLiteral("backup.ZP4Config"));
        install(answers);
        QVERIFY(SaveRestoreZP4Config::Save());
        const QByteArray saved = readFile(answers.saveAs);
        // The save's closing "XQ0;AI0;" goes out unanswered: let it reach the
        // radio before its log is cleared, or it would count as restore traffic.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.link.radio.commands().isEmpty()
                                     && rig.link.radio.commands().constLast() == "AI0;",
                                 3000);

        for (int bank = 0; bank < 4; ++bank)
            for (int address = 0; address < 256; ++address)
                rig.link.radio.setEeprom(bank, address, 0);
        rig.link.radio.clearLog();
        Window1()->StatusField->clear();
        Globals::m_ConfigFolderPath = QStringLiteral("/elsewhere");
        answers.dialogs.clear();
        answers.open = answers.saveAs;

        QVERIFY(SaveRestoreZP4Config::Restore());

        QCOMPARE(answers.dialogs, QStringList{QStringLiteral("Select ZP4Config file|/elsewhere|%1")
                                                  .arg(SaveRestoreZP4Config::AllConfigFilesFilter())});
        const QList<QByteArray> commands = rig.link.radio.commands();
        QCOMPARE(commands, ewCommands(patternEeprom()));
        for (const QByteArray &command : commands)
            QCOMPARE(command.size(), 139);
        QCOMPARE(rig.banks(), patternEeprom());
        QCOMPARE(rig.bank(4), QByteArray(256, char(0xFF))); // nothing outside banks 0 to 3
        QCOMPARE(readFile(answers.saveAs), saved);           // the file is only read

        QVERIFY(answers.boxes.isEmpty()); // same serial number: no question
        QCOMPARE(answers.notices, QStringList{kPowerCycle});
        QCOMPARE(answers.progressAtNotice.size(), 1);
        QVERIFY(answers.progressAtNotice.first().contains(QStringLiteral("Verifying configuration file\n")));
        QVERIFY(answers.progressAtNotice.first().contains(QStringLiteral("Restoring configuration\n")));
        QCOMPARE(logLines(), (QStringList{QStringLiteral("Restoring configuration"),
                                          QStringLiteral("Configuration was restored")}));
        QCOMPARE(Globals::m_ConfigFolderPath, QDir(folder()).absolutePath());
        QVERIFY(!ProgressWinClass::openWindow());
    }

    // A file that covers only bank 2 writes bank 2 alone.
    void writesOnlyWhatTheFileCovers()
    {
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        const QList<QByteArray> all = fileLines(otherEeprom());
        const QList<QByteArray> lines = all.mid(0, 6) + all.mid(6 + 16, 8);
        QVERIFY(writeFile(pathOf(QStringLiteral("bank2.ZP4Config")), fileWithCrc(lines)));
        Answers answers;
        answers.open = pathOf(QStringLiteral("bank2.ZP4Config"));
        install(answers);

        QVERIFY(SaveRestoreZP4Config::Restore());

        QCOMPARE(rig.link.radio.commands(), ewCommands(otherEeprom(), {2}));
        QByteArray expected = patternEeprom();
        expected.replace(512, 256, otherEeprom().mid(512, 256));
        QCOMPARE(rig.banks(), expected);
        QCOMPARE(logLines().last(), QStringLiteral("Configuration was restored"));
    }

    // Files refused whole before anything is sent: the boxes that say why,
    // "Configuration was not restored", and the radio untouched.
    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("logged");

        const QList<QByteArray> lines = fileLines(otherEeprom());
        const QByteArray good = fileWithCrc(lines);

        {
            // One data digit changed after the file was written.
            QList<QByteArray> changed = lines;
            QByteArray &line = changed[9];
            line[20] = line[20] == '0' ? '1' : '0';
            QByteArray file = good;
            file.replace(lines[9], changed[9]);
            QByteArray foldedChanged;
            for (const QByteArray &l : changed)
                foldedChanged += l;
            QByteArray folded;
            for (const QByteArray &l : lines)
                folded += l;
            const QString compare = QStringLiteral("CRC compare failure, expected 0x%1, computed 0x%2")
                                        .arg(hexNoZeros(~referenceCrc32(folded)), hexNoZeros(~referenceCrc32(foldedChanged)));
            QTest::newRow("changed digit") << "changed.ZP4Config" << file << QStringList{compare, kModifiedCrcLine} << true;
        }
        {
            QByteArray file;
            for (const QByteArray &l : lines)
                file += l + "\r\n";
            QTest::newRow("no CRC line") << "cut.ZP4Config" << file << QStringList{kNoCrcLine} << true;
        }
        QTest::newRow("CRC line malformed") << "bad.ZP4Config" << QByteArray(good).replace("CRC32 = 0x", "CRC32 = 1x")
                                            << QStringList{kIncompleteCrcLine} << true;
        QTest::newRow("data line after the CRC line")
            << "appended.ZP4Config" << good + lines[6] + "\r\n" << QStringList{kDataAfterCrcLine} << true;
        {
            // Shifted by one address, with a CRC that matches the change:
            // the file is not what a save makes and is not written at all.
            QList<QByteArray> shifted = lines;
            shifted[7].replace(0, 13, "MEM2 00 21 20");
            const QByteArray file = fileWithCrc(shifted);
            QTest::newRow("shifted data line") << "shifted.ZP4Config" << file
                                               << QStringList{QStringLiteral(
                                                      "The configuration file is damaged.\n\nLine 8: address 21 is not the "
                                                      "start of a 32-byte chunk (00, 20, 40 ... E0).\n\nCannot restore ZP4 "
                                                      "from a damaged configuration file.")}
                                               << true;
        }
        QTest::newRow("not a ZP4Config name") << "backup.txt" << good
                                              << QStringList{QStringLiteral("This is not a valid ZP4Config file!\nRestore canceled.")}
                                              << false;
    }
    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, boxes);
        QFETCH(bool, logged);
        Rig rig{LinkFixture::Tcp};
        QVERIFY(rig.ok);
        QVERIFY(writeFile(pathOf(name), file));
        Answers answers;
        answers.open = pathOf(name);
        install(answers);

        QVERIFY(!SaveRestoreZP4Config::Restore());

        QCOMPARE(answers.boxes, boxes);
        QCOMPARE(logLines(), logged ? QStringList{QStringLiteral("Configuration was not restored")} : QStringList{});
        QVERIFY(answers.notices.isEmpty());
        QThread::msleep(20);
        QVERIFY(rig.link.radio.commands().isEmpty());
        QCOMPARE(rig.banks(), patternEeprom());
        QCOMPARE(Globals::m_ConfigFolderPath, QDir(folder()).absolutePath()); // moved even when refused
        QVERIFY(!ProgressWinClass::openWindow());
    }

    // Another radio's file: the question; "No" restores nothing, "Yes" all.
    void serialNumberMismatch_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("No") << int(QMessageBox::No);
        QTest::newRow("Yes") << int(QMessageBox::Yes);
    }
    void serialNumberMismatch()
    {
        QFETCH(int, answer);
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        QCOMPARE(Globals::m_SerialNumber, qint64(815));
        QVERIFY(writeFile(pathOf(QStringLiteral("other.ZP4Config")), fileWithCrc(fileLines(otherEeprom(), "00816"))));
        Answers answers;
        answers.open = pathOf(QStringLiteral("other.ZP4Config"));
        answers.yesNo = QMessageBox::StandardButton(answer);
        install(answers);

        const bool yes = answer == QMessageBox::Yes;
        QCOMPARE(SaveRestoreZP4Config::Restore(), yes);

        QCOMPARE(answers.boxes, QStringList{kSerialQuestion});
        QCOMPARE(rig.link.radio.commands(), yes ? ewCommands(otherEeprom()) : QList<QByteArray>{});
        QCOMPARE(rig.banks(), yes ? otherEeprom() : patternEeprom());
        QCOMPARE(answers.notices, yes ? QStringList{kPowerCycle} : QStringList{});
        QCOMPARE(logLines().last(), yes ? QStringLiteral("Configuration was restored")
                                        : QStringLiteral("Configuration was not restored"));
    }

    // Each restore judges its own file: after a file that verified (its
    // restore then declined), a file without a CRC line is still refused.
    void eachRestoreStartsClean()
    {
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        const QList<QByteArray> lines = fileLines(otherEeprom(), "00816");
        QVERIFY(writeFile(pathOf(QStringLiteral("first.ZP4Config")), fileWithCrc(lines)));
        QByteArray cut;
        for (const QByteArray &l : lines)
            cut += l + "\r\n";
        cut.replace("00816", "00815");
        QVERIFY(writeFile(pathOf(QStringLiteral("second.ZP4Config")), cut));
        Answers answers;
        install(answers);

        answers.open = pathOf(QStringLiteral("first.ZP4Config"));
        QVERIFY(!SaveRestoreZP4Config::Restore());
        QCOMPARE(answers.boxes, QStringList{kSerialQuestion});
        answers.boxes.clear();
        answers.open = pathOf(QStringLiteral("second.ZP4Config"));
        QVERIFY(!SaveRestoreZP4Config::Restore());
        QCOMPARE(answers.boxes, QStringList{kNoCrcLine});
        QVERIFY(rig.link.radio.commands().isEmpty());
    }

    // A radio in its boot loader: only the log line; no box, no command.
    void bootLoader()
    {
        Rig rig{LinkFixture::Tcp, false};
        QVERIFY(rig.ok);
        QVERIFY(writeFile(pathOf(QStringLiteral("good.ZP4Config")), fileWithCrc(fileLines(otherEeprom()))));
        Answers answers;
        answers.open = pathOf(QStringLiteral("good.ZP4Config"));
        install(answers);

        QVERIFY(!SaveRestoreZP4Config::Restore());

        QVERIFY(answers.boxes.isEmpty());
        QVERIFY(answers.notices.isEmpty());
        QCOMPARE(logLines(), QStringList{QStringLiteral("Configuration was not restored")});
        QThread::msleep(20);
        QVERIFY(rig.link.radio.commands().isEmpty());
        QCOMPARE(rig.banks(), patternEeprom());
        QVERIFY(!ProgressWinClass::openWindow());
    }

    // The radio answers a write with its echo, short or whole, or with ";"
    // alone, letter case aside: any of these answers it. Any other reply
    // (a refusal "?;", the echo of another write) does not:
    // the write is tried three times and the restore stops there.
    void whatAnswersAWrite_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("answered");
        QTest::newRow("pty, ; alone") << int(LinkFixture::Pty) << "semicolon" << true;
        QTest::newRow("tcp, ; alone") << int(LinkFixture::Tcp) << "semicolon" << true;
        QTest::newRow("tcp, echo in lower case") << int(LinkFixture::Tcp) << "lower-case echo" << true;
        QTest::newRow("pty, the whole command") << int(LinkFixture::Pty) << "whole command" << true;
        QTest::newRow("pty, ?;") << int(LinkFixture::Pty) << "refusal" << false;
        QTest::newRow("tcp, another write's echo") << int(LinkFixture::Tcp) << "other echo" << false;
    }
    void whatAnswersAWrite()
    {
        QFETCH(int, transport);
        QFETCH(QString, reply);
        QFETCH(bool, answered);
        Rig rig{LinkFixture::Transport(transport)};
        QVERIFY(rig.ok);
        FakeRadio *radio = &rig.link.radio;
        rig.link.radio.setCommandHook([radio, reply](const QByteArray &command) -> std::optional<QByteArray> {
            if (!command.startsWith("EW"))
                return std::nullopt;
            const QByteArray echo = radio->answer(command); // the write itself
            if (reply == QLatin1String("semicolon"))
                return QByteArray(";");
            if (reply == QLatin1String("lower-case echo"))
                return echo.toLower();
            if (reply == QLatin1String("whole command"))
                return command;
            if (reply == QLatin1String("refusal"))
                return QByteArray("?;");
            return QByteArray("EW03C040;");
        });
        QVERIFY(writeFile(pathOf(QStringLiteral("good.ZP4Config")), fileWithCrc(fileLines(otherEeprom()))));
        Answers answers;
        answers.open = pathOf(QStringLiteral("good.ZP4Config"));
        install(answers);

        QCOMPARE(SaveRestoreZP4Config::Restore(), answered); // unanswered: three tries of about 2 s

        const QList<QByteArray> all = ewCommands(otherEeprom());
        if (answered) {
            QCOMPARE(rig.link.radio.commands(), all);
            QCOMPARE(rig.banks(), otherEeprom());
            QVERIFY(answers.boxes.isEmpty());
            QCOMPARE(answers.notices, QStringList{kPowerCycle});
            QCOMPARE(logLines().last(), QStringLiteral("Configuration was restored"));
        } else {
            QCOMPARE(rig.link.radio.commands(), QList<QByteArray>(3, all.first()));
            QCOMPARE(answers.boxes.size(), 1);
            QVERIFY(answers.notices.isEmpty());
            QVERIFY2(logLines().last().startsWith(
                         QStringLiteral("Configuration was not restored - ZP4 did not answer the write to EEPROM "
                                        "address 000.000")),
                     qPrintable(logLines().last()));
        }
    }

    // A write's answer that comes late: the first write's answer arrives
    // only after the wait of its first try, in the wait of its second; the
    // second try's answer then comes in the wait of the next write, which
    // was lost on its way to the radio. That echo of the write before is no
    // answer to it: the lost write is sent again, and the radio ends up
    // holding the whole file, as the log says.
    void lateAnswerOfTheWriteBeforeAnswersNothing()
    {
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        FakeRadio *radio = &rig.link.radio;
        auto writes = std::make_shared<std::atomic<int>>(0);
        rig.link.radio.setCommandHook([radio, writes](const QByteArray &command) -> std::optional<QByteArray> {
            if (!command.startsWith("EW"))
                return std::nullopt;
            switch (++*writes) {
            case 1: // past the wait of the first try (about 2 s)
                radio->sendUnsolicited(radio->answer(command), 2500);
                return QByteArray();
            case 2: // its second try: inside the wait of the next write
                radio->sendUnsolicited(radio->answer(command), 1500);
                return QByteArray();
            case 3: // the next write, lost on its way: neither stored nor answered
                return QByteArray();
            default:
                return std::nullopt;
            }
        });
        QVERIFY(writeFile(pathOf(QStringLiteral("good.ZP4Config")), fileWithCrc(fileLines(otherEeprom()))));
        Answers answers;
        answers.open = pathOf(QStringLiteral("good.ZP4Config"));
        install(answers);

        QVERIFY(SaveRestoreZP4Config::Restore());

        QCOMPARE(rig.banks(), otherEeprom());
        const QList<QByteArray> all = ewCommands(otherEeprom());
        const QList<QByteArray> sent = QList<QByteArray>{all.at(0), all.at(0), all.at(1)} + all.mid(1);
        QCOMPARE(rig.link.radio.commands(), sent);
        QVERIFY(answers.boxes.isEmpty());
        QCOMPARE(answers.notices, QStringList{kPowerCycle});
        QCOMPARE(logLines().last(), QStringLiteral("Configuration was restored"));
    }

    // A lossy line: one reply in five is lost (the radio took the write, or
    // the command itself was lost on its way). Each lost write is simply
    // sent again, so the restore completes in one go: the radio holds the
    // file's bytes, nothing but the power-cycle notice is shown and the log
    // says it was restored.
    void lossyLineRestoresInOneGo_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<bool>("stored"); // the radio took the write, its reply was lost
        QTest::newRow("pty, replies lost") << int(LinkFixture::Pty) << true;
        QTest::newRow("tcp, writes lost") << int(LinkFixture::Tcp) << false;
    }
    void lossyLineRestoresInOneGo()
    {
        QFETCH(int, transport);
        QFETCH(bool, stored);
        Rig rig{LinkFixture::Transport(transport)};
        QVERIFY(rig.ok);
        FakeRadio *radio = &rig.link.radio;
        auto seen = std::make_shared<std::atomic<int>>(0);
        rig.link.radio.setCommandHook([radio, stored, seen](const QByteArray &command) -> std::optional<QByteArray> {
            if (!command.startsWith("EW") || ++*seen % 5 != 0)
                return std::nullopt;
            if (stored)
                radio->answer(command);
            return QByteArray(); // the fifth, tenth, ... reply never comes
        });
        QVERIFY(writeFile(pathOf(QStringLiteral("good.ZP4Config")), fileWithCrc(fileLines(otherEeprom()))));
        Answers answers;
        answers.open = pathOf(QStringLiteral("good.ZP4Config"));
        install(answers);

        QVERIFY(SaveRestoreZP4Config::Restore());

        QCOMPARE(rig.banks(), otherEeprom());
        QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.join(QLatin1Char('/'))));
        QCOMPARE(answers.notices, QStringList{kPowerCycle});
        QCOMPARE(logLines().last(), QStringLiteral("Configuration was restored"));
        // Sixteen writes in order; the 5th, 10th, ... command went out once
        // more, and no write was sent again after its answer.
        QList<QByteArray> expected;
        for (const QByteArray &command : ewCommands(otherEeprom())) {
            expected << command;
            if (expected.size() % 5 == 0)
                expected << command;
        }
        QCOMPARE(rig.link.radio.commands(), expected);
        QVERIFY(!ProgressWinClass::openWindow());
    }

    // A write the radio does not answer in three tries stops the restore
    // there: the log and a box name the chunk, no later chunk is sent, and
    // no power-cycle notice claims a restore. The box says which banks hold
    // the file's bytes now, that the unanswered write may have gone in too (a
    // radio usually stores it and only its reply is lost), and what to do:
    // switch the radio off and on and run the restore again.
    void unansweredWriteStops_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<QByteArray>("stopAt");
        QTest::addColumn<bool>("stored"); // the radio took the write, its reply was lost
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("possibly");
        QTest::newRow("pty, reply to bank 1 lost") << int(LinkFixture::Pty) << QByteArray("EW0100") << true << 5
                                                   << "001.000" << "bank 0" << "bank 1 from 001.000 to 001.063";
        QTest::newRow("tcp, inside bank 1, not taken")
            << int(LinkFixture::Tcp) << QByteArray("EW0140") << false << 6 << "001.064"
            << "bank 0, bank 1 up to address 001.063" << "bank 1 from 001.064 to 001.127";
        QTest::newRow("tcp, reply to bank 3 lost") << int(LinkFixture::Tcp) << QByteArray("EW0300") << true << 13
                                                   << "003.000" << "banks 0, 1 and 2" << "bank 3 from 003.000 to 003.063";
        QTest::newRow("pty, reply to the first write lost")
            << int(LinkFixture::Pty) << QByteArray("EW0000") << true << 1 << "000.000" << QString()
            << "bank 0 from 000.000 to 000.063";
    }
    void unansweredWriteStops()
    {
        QFETCH(int, transport);
        QFETCH(QByteArray, stopAt);
        QFETCH(bool, stored);
        QFETCH(int, sent);
        QFETCH(QString, address);
        QFETCH(QString, written);
        QFETCH(QString, possibly);
        Rig rig{LinkFixture::Transport(transport)};
        QVERIFY(rig.ok);
        FakeRadio *radio = &rig.link.radio;
        rig.link.radio.setCommandHook([radio, stopAt, stored](const QByteArray &command) -> std::optional<QByteArray> {
            if (!command.startsWith(stopAt))
                return std::nullopt;
            if (stored)
                radio->answer(command); // the write goes in ...
            return QByteArray();        // ... but no reply comes back
        });
        QVERIFY(writeFile(pathOf(QStringLiteral("good.ZP4Config")), fileWithCrc(fileLines(otherEeprom()))));
        Answers answers;
        answers.open = pathOf(QStringLiteral("good.ZP4Config"));
        install(answers);

        QVERIFY(!SaveRestoreZP4Config::Restore()); // after its tries of about 2 s each without a reply

        const QString reason = QStringLiteral("ZP4 did not answer the write to EEPROM address ") + address;
        const QString advice = QStringLiteral("Possibly written: ") + possibly
            + QStringLiteral(".\n\nSwitch the ZP4 off and back on, then run the restore again.");
        // The unanswered write went out its three tries, and nothing after it.
        QCOMPARE(rig.link.radio.commands(),
                 ewCommands(otherEeprom()).mid(0, sent) + QList<QByteArray>(2, ewCommands(otherEeprom()).at(sent - 1)));
        if (written.isEmpty()) {
            QCOMPARE(answers.boxes, QStringList{reason + QStringLiteral(".\n\nConfiguration was not restored.\n") + advice});
            QCOMPARE(logLines().last(), QStringLiteral("Configuration was not restored - ") + reason
                                            + QStringLiteral(" (possibly written: ") + possibly + QLatin1Char(')'));
        } else {
            QCOMPARE(answers.boxes,
                     QStringList{reason + QStringLiteral(".\n\nConfiguration was restored only in part. Already written: ")
                                 + written + QStringLiteral(".\n") + advice});
            // The log says what the box says.
            QCOMPARE(logLines().last(), QStringLiteral("Configuration was restored only in part - ") + reason
                                            + QStringLiteral(" (already written: ") + written
                                            + QStringLiteral("; possibly written: ") + possibly + QLatin1Char(')'));
        }
        QVERIFY(answers.notices.isEmpty());
        // What the box says matches the radio: the writes before the stop
        // went in, the unanswered one as the radio took it, nothing after it.
        const int bytesWritten = (sent - 1) * 64;
        QCOMPARE(rig.banks().left(bytesWritten), otherEeprom().left(bytesWritten));
        QCOMPARE(rig.banks().mid(bytesWritten, 64), (stored ? otherEeprom() : patternEeprom()).mid(bytesWritten, 64));
        QCOMPARE(rig.banks().mid(bytesWritten + 64), patternEeprom().mid(bytesWritten + 64));
        QVERIFY(!ProgressWinClass::openWindow());
    }
};

QTEST_MAIN(TestRestore)
#include "tst_saverestore_restore.moc"
