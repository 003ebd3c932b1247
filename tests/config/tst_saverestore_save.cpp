// Saving the radio's configuration against the test radio, over a
// pseudo-terminal and over TCP: the file byte for byte, the radio traffic,
// the refusals and failures that must leave no file and never harm an
// existing one.
#include "config/SaveRestoreZP4Config.h"

#include "SaveRestoreRig.h"

#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <memory>

using namespace SaveRestoreTest;

namespace {

const QString kName = QStringLiteral("SN00815.20250305T140709.ZP4Config");

// The 32 reads of a save, in order.
QList<QByteArray> erCommands()
{
    QList<QByteArray> commands;
    for (int bank = 0; bank < 4; ++bank) {
        for (int address = 0; address < 256; address += 32) {
            const int checksum = (256 - (bank + address + 32) % 256) % 256;
            commands << QStringLiteral("ER%1%2%3%4;")
                            .arg(bank, 2, 16, QLatin1Char('0'))
                            .arg(address, 2, 16, QLatin1Char('0'))
                            .arg(32, 2, 16, QLatin1Char('0'))
                            .arg(checksum, 2, 16, QLatin1Char('0'))
                            .toUpper()
                            .toLatin1();
        }
    }
    return commands;
}

QList<QByteArray> completeSaveTraffic()
{
    return QList<QByteArray>{"SN;", "SN;"} + erCommands() + QList<QByteArray>{"XQ0;", "AI0;"};
}

QList<QByteArray> withoutPrefix(const QList<QByteArray> &commands, const QByteArray &prefix)
{
    QList<QByteArray> out;
    for (const QByteArray &c : commands)
        if (!c.startsWith(prefix))
            out << c;
    return out;
}

} // namespace

class TestSave : public QObject, private ConfigFolder {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Window1();
    }

    void init()
    {
        resetState(folder());
        emptyFolder();
    }

    void cleanupTestCase() { Clock::setFixedDateTime(QDateTime()); }

    // The whole save: the suggested name in the configuration folder, the
    // file exactly as written by hand here, the radio traffic in order and
    // the log lines.
    void savesByteExactFile_data() { addTransportAndLineRateRows(); }
    void savesByteExactFile()
    {
        QFETCH(int, transport);
        QFETCH(bool, lineRate);
        Rig rig{LinkFixture::Transport(transport), true, lineRate};
        QVERIFY(rig.ok);
        Answers answers;
        answers.saveAs = pathOf(kName);
        install(answers);

        QVERIFY(SaveRestoreZP4Config::Save());

        QCOMPARE(answers.dialogs,
                 QStringList{QStringLiteral("Save As|%1|%2").arg(pathOf(kName), SaveRestoreZP4Config::ConfigFileFilter())});
        QCOMPARE(folderEntries(folder()), QStringList{kName}); // nothing left beside it
        const QByteArray file = readFile(pathOf(kName));
        const QList<QByteArray> lines = fileLines(patternEeprom());
        QCOMPARE(file, fileWithCrc(lines));
        // The shape, stated once more in plain numbers.
        QCOMPARE(file.count("\r\n"), 39);
        QVERIFY(file.endsWith("\r\n"));
        const QList<QByteArray> written = file.split('\n');
        for (int i = 6; i < 38; ++i)
            QCOMPARE(written.at(i).size(), 78 + 1); // with its CR
        QVERIFY(written.at(38).startsWith("CRC32 = 0x"));

        // The closing "XQ0;AI0;" goes out without a reply to wait for.
        QVERIFY(rig.link.radio.waitForCommands(int(completeSaveTraffic().size()), 3000));
        QCOMPARE(rig.link.radio.commands(), completeSaveTraffic());
        QVERIFY(rig.link.radio.rawReceived().endsWith("ER03E020FD;XQ0;AI0;"));
        QVERIFY(answers.boxes.isEmpty());
        QCOMPARE(logLines(), (QStringList{QStringLiteral("Saving ZP4 Configuration"),
                                          QStringLiteral("Configuration was saved")}));
        QCOMPARE(Globals::m_ConfigFolderPath, QDir(folder()).absolutePath());
        QVERIFY(!ProgressWinClass::openWindow()); // closed outside trace mode
    }

    // A chunk that never reads right: the box naming it, the reason, no file,
    // and a file of the same name that was there before stays as it was.
    void chunkFailingSixTimes_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<bool>("existing");
        QTest::newRow("pty, new file") << int(LinkFixture::Pty) << false;
        QTest::newRow("tcp, existing file") << int(LinkFixture::Tcp) << true;
    }
    void chunkFailingSixTimes()
    {
        QFETCH(int, transport);
        QFETCH(bool, existing);
        Rig rig{LinkFixture::Transport(transport)};
        QVERIFY(rig.ok);
        const QByteArray oldBackup = "an older backup\r\n";
        if (existing)
            QVERIFY(writeFile(pathOf(kName), oldBackup));
        rig.link.radio.setFailCount("ER03E0", 6, FakeRadio::Failure::Garbled);
        Answers answers;
        answers.saveAs = pathOf(kName);
        install(answers);

        QVERIFY(!SaveRestoreZP4Config::Save());

        QCOMPARE(answers.boxes, QStringList{QStringLiteral("*Unable to read EEPROM address 003.224")});
        QCOMPARE(logLines().last(), QStringLiteral("Configuration was not saved - Error reading EEPROM Data."));
        const QList<QByteArray> commands = rig.link.radio.commands();
        QCOMPARE(commands.count("ER03E020FD;"), 6);
        QVERIFY(!commands.contains("XQ0;"));
        QCOMPARE(folderEntries(folder()), existing ? QStringList{kName} : QStringList{});
        if (existing)
            QCOMPARE(readFile(pathOf(kName)), oldBackup);
        QVERIFY(!ProgressWinClass::openWindow());
    }

    // Trace mode: every command and reply in the progress window, a chunk
    // that fails twice (a garbled and a missing reply) leaves no trace in the
    // file, and the window stays open at the end with a full bar.
    void traceModeAndRetries()
    {
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        Globals::m_TraceMode = true;
        rig.link.radio.setFailCount("ER0140", 1, FakeRadio::Failure::Garbled);
        rig.link.radio.setFailCount("ER0140", 1, FakeRadio::Failure::Silent); // ~2 s without a reply
        Answers answers;
        answers.saveAs = pathOf(QStringLiteral("traced")); // no extension: it is added
        install(answers);

        QVERIFY(SaveRestoreZP4Config::Save());

        const QString path = pathOf(QStringLiteral("traced.ZP4Config"));
        QCOMPARE(folderEntries(folder()), QStringList{QStringLiteral("traced.ZP4Config")});
        QCOMPARE(readFile(path), fileWithCrc(fileLines(patternEeprom())));
        QCOMPARE(rig.link.radio.commands().count("ER0140209F;"), 3);

        ProgressWinClass *progress = ProgressWinClass::openWindow();
        QVERIFY(progress);
        QCOMPARE(progress->windowTitle(), QStringLiteral("Saving ZP4 Configuration"));
        QVERIFY(progress->CloseIt->isEnabled());
        QCOMPARE(progress->ProgressBar1->value(), progress->ProgressBar1->maximum());
        const QStringList log = progress->ActivityLog->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(log.first(), QStringLiteral("Saving ZP4 Configuration"));
        QCOMPARE(log.last(), QStringLiteral("Click \"Close\" to close this window"));
        QCOMPARE(log.at(1), QStringLiteral("Send \"ER000020E0;\""));
        QVERIFY2(log.at(2).startsWith(QStringLiteral("Response \"ER000020")) && log.at(2).endsWith(QStringLiteral(" ms")),
                 qPrintable(log.at(2)));
        const qsizetype first = log.indexOf(QStringLiteral("Send \"ER0140209F;\""));
        QVERIFY(first > 0);
        QCOMPARE(log.at(first + 2), QStringLiteral("Retry 1"));
        QCOMPARE(log.at(first + 3), QStringLiteral("Send \"ER0140209F;\""));
        QVERIFY2(log.at(first + 4).startsWith(QStringLiteral("Response \"\" ")), qPrintable(log.at(first + 4)));
        QCOMPARE(log.at(first + 5), QStringLiteral("Retry 2"));
        QCOMPARE(log.count(QStringLiteral("Retry 1")), 1);
        QVERIFY(!log.contains(QStringLiteral("Retry 3")));
        // Trace lines stay out of the main activity log.
        QCOMPARE(logLines(), (QStringList{QStringLiteral("Saving ZP4 Configuration"),
                                          QStringLiteral("Configuration was saved")}));
        progress->CloseIt->click();
        QVERIFY(!ProgressWinClass::openWindow());
    }

    // The serial number of line 6 is read again and must be the one the
    // file is named after: a differing read is asked once more, and when
    // that one differs too the save is refused. A backup never carries two
    // serial numbers.
    void serialNumberReadsMustAgree_data()
    {
        QTest::addColumn<QByteArrayList>("replies"); // to the 2nd, 3rd, ... "SN;"
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("queries");
        QTest::newRow("second garbled, third right")
            << QByteArrayList{"SN10815;"} << true << QString() << 3;
        QTest::newRow("second unreadable, third right")
            << QByteArrayList{"SN0#815;"} << true << QString() << 3;
        QTest::newRow("second and third garbled")
            << QByteArrayList{"SN10815;", "SN10815;"} << false
            << "ZP4 reported two different serial numbers (00815, then 10815)." << 3;
        QTest::newRow("second garbled, third unreadable")
            << QByteArrayList{"SN10815;", "SN?????;"} << false << "ZP4 did not report its serial number." << 3;
    }
    void serialNumberReadsMustAgree()
    {
        QFETCH(QByteArrayList, replies);
        QFETCH(bool, saved);
        QFETCH(QString, reason);
        QFETCH(int, queries);
        Rig rig{LinkFixture::Tcp};
        QVERIFY(rig.ok);
        auto count = std::make_shared<std::atomic<int>>(0);
        rig.link.radio.setCommandHook([count, replies](const QByteArray &command) -> std::optional<QByteArray> {
            if (command != "SN;")
                return std::nullopt;
            const int query = ++*count; // 1 is the one the name is made from
            if (query >= 2 && query - 2 < replies.size())
                return replies.at(query - 2);
            return std::nullopt;
        });
        Answers answers;
        answers.saveAs = pathOf(kName); // the suggested name: SN00815...
        install(answers);

        QCOMPARE(SaveRestoreZP4Config::Save(), saved);

        QCOMPARE(answers.dialogs.size(), 1);
        QVERIFY(answers.dialogs.first().contains(kName));
        QCOMPARE(rig.link.radio.commands().count("SN;"), queries);
        if (saved) {
            const QByteArray file = readFile(pathOf(kName));
            QCOMPARE(file, fileWithCrc(fileLines(patternEeprom())));
            QVERIFY(file.contains("ZP4 Serial Number = 00815\r\n"));
            QCOMPARE(logLines().last(), QStringLiteral("Configuration was saved"));
        } else {
            QCOMPARE(logLines().last(), QStringLiteral("Configuration was not saved - ") + reason);
            QVERIFY(folderEntries(folder()).isEmpty());
            QCOMPARE(withoutPrefix(rig.link.radio.commands(), "SN;"), QList<QByteArray>{});
        }
    }

    // A backup carries the serial number the radio gave when it was
    // identified (the one the window title shows), never another: not when
    // every second "SN;" reply is garbled in the same digit (so that two
    // garbled reads could agree with each other), not when identification
    // read no number at all. The file is named by the suggested name.
    // A save's own reads leave what identification found: a restore of the
    // radio's own file afterwards asks nothing.
    void fileCarriesTheIdentifiedSerialNumber_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<qint64>("identified");
        QTest::addColumn<QString>("reason"); // empty: saved
        QTest::newRow("every second reply garbled") << "every second garbled" << qint64(815) << QString();
        QTest::newRow("every reply after identification garbled")
            << "garbled after identification" << qint64(815)
            << "ZP4 reported two different serial numbers (00815, then 10815).";
        QTest::newRow("no serial number at identification")
            << "unreadable at identification" << qint64(0) << "ZP4 did not report its serial number.";
    }
    void fileCarriesTheIdentifiedSerialNumber()
    {
        QFETCH(QString, radio);
        QFETCH(qint64, identified);
        QFETCH(QString, reason);
        Rig rig{LinkFixture::Tcp};
        QVERIFY(rig.ok);
        auto identifying = std::make_shared<std::atomic<bool>>(true);
        auto reads = std::make_shared<std::atomic<int>>(0);
        rig.link.radio.setCommandHook(
            [radio, identifying, reads](const QByteArray &command) -> std::optional<QByteArray> {
                if (command != "SN;")
                    return std::nullopt;
                if (*identifying)
                    return radio == QLatin1String("unreadable at identification") ? std::optional<QByteArray>("SN?????;")
                                                                                   : std::nullopt;
                const int read = ++*reads;
                if (radio == QLatin1String("every second garbled"))
                    return read % 2 == 1 ? std::optional<QByteArray>("SN10815;") : std::nullopt;
                if (radio == QLatin1String("garbled after identification"))
                    return QByteArray("SN10815;");
                return std::nullopt;
            });
        QVERIFY(RadioState::Refresh(0)); // identification, as "Test Communications" makes it
        *identifying = false;
        QCOMPARE(Globals::m_SerialNumber, identified); // what the title shows
        rig.link.radio.clearLog();

        Answers answers;
        install(answers);
        Modal::hooks().saveFile = [&answers](const QString &caption, const QString &path, const QString &filter) {
            answers.dialogs << caption + QLatin1Char('|') + path + QLatin1Char('|') + filter;
            return path; // the suggested name
        };

        QCOMPARE(SaveRestoreZP4Config::Save(), reason.isEmpty());

        if (reason.isEmpty()) {
            const QString name = QStringLiteral("SN%1.20250305T140709.ZP4Config")
                                     .arg(identified, 5, 10, QLatin1Char('0'));
            QCOMPARE(folderEntries(folder()), QStringList{name});
            const QByteArray file = readFile(pathOf(name));
            QVERIFY(file.contains("\r\nZP4 Serial Number = 00815\r\n"));
            QCOMPARE(file, fileWithCrc(fileLines(patternEeprom(), "00815")));
            QCOMPARE(logLines().last(), QStringLiteral("Configuration was saved"));
        } else {
            QVERIFY(answers.dialogs.isEmpty());
            QCOMPARE(logLines(), QStringList{QStringLiteral("Configuration was not saved - ") + reason});
            QVERIFY(folderEntries(folder()).isEmpty());
            QCOMPARE(withoutPrefix(rig.link.radio.commands(), "SN;"), QList<QByteArray>{});
        }

        if (identified != 0) {
            const QString own = pathOf(QStringLiteral("own.ZP4Config"));
            QVERIFY(writeFile(own, fileWithCrc(fileLines(patternEeprom(), "00815"))));
            answers.boxes.clear();
            answers.open = own;
            QVERIFY(SaveRestoreZP4Config::Restore());
            QVERIFY(answers.boxes.isEmpty()); // no serial-number question
        }
    }

    // Refused before the dialog opens: nothing asked, nothing read, no file.
    void refusedBeforeTheDialog_data()
    {
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("reason");
        QTest::newRow("boot loader") << "bootloader" << "ZP4 is waiting in its boot loader for a firmware load.";
        QTest::newRow("not identified") << "unknown" << "ZP4 is not responding.";
        QTest::newRow("serial number not answered") << "silent serial" << "ZP4 did not report its serial number.";
        QTest::newRow("serial number garbled") << "garbled serial" << "ZP4 did not report its serial number.";
    }
    void refusedBeforeTheDialog()
    {
        QFETCH(QString, radio);
        QFETCH(QString, reason);
        Rig rig{LinkFixture::Tcp, radio != QLatin1String("bootloader")};
        QVERIFY(rig.ok);
        if (radio == QLatin1String("unknown"))
            Globals::m_FirmwareStatus = QStringLiteral("Unknown");
        if (radio == QLatin1String("silent serial"))
            rig.link.radio.setReply("SN;", QByteArray());
        if (radio == QLatin1String("garbled serial"))
            rig.link.radio.setReply("SN;", "SN8x5;");
        Answers answers;
        answers.saveAs = pathOf(kName);
        install(answers);

        {
            VirtualClock clock; // unanswered queries time out at once
            QVERIFY(!SaveRestoreZP4Config::Save());
        }

        QVERIFY(answers.dialogs.isEmpty());
        QVERIFY(answers.boxes.isEmpty());
        QCOMPARE(logLines(), QStringList{QStringLiteral("Configuration was not saved - ") + reason});
        QThread::msleep(50);
        QCOMPARE(withoutPrefix(rig.link.radio.commands(), "SN;"), QList<QByteArray>{});
        QVERIFY(folderEntries(folder()).isEmpty());
        QVERIFY(!ProgressWinClass::openWindow());
    }

    // Cancelling the dialog: no file, no log line, no reads, no window.
    void cancelledDialog()
    {
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        Answers answers; // Cancel
        install(answers);
        QVERIFY(!SaveRestoreZP4Config::Save());
        QCOMPARE(answers.dialogs.size(), 1);
        QVERIFY(logLines().isEmpty());
        QCOMPARE(rig.link.radio.commands(), QList<QByteArray>{"SN;"});
        QVERIFY(folderEntries(folder()).isEmpty());
        QVERIFY(!ProgressWinClass::openWindow());
    }

    // Failures after the dialog that leave an existing file as it was: the
    // file cannot be created, or the serial number is gone on the second
    // query (then no EEPROM is read either).
    void failuresKeepTheOldFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reasonStart");
        QTest::newRow("folder missing") << "missing folder" << "The file \"";
        QTest::newRow("serial lost") << "serial lost" << "ZP4 did not report its serial number.";
    }
    void failuresKeepTheOldFile()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reasonStart);
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        const QByteArray oldBackup = "keep me\r\n";
        QVERIFY(writeFile(pathOf(kName), oldBackup));
        Answers answers;
        answers.saveAs = fault == QLatin1String("missing folder") ? pathOf(QStringLiteral("no/such/folder/") + kName)
                                                                   : pathOf(kName);
        if (fault == QLatin1String("serial lost")) {
            auto queries = std::make_shared<std::atomic<int>>(0);
            rig.link.radio.setCommandHook([queries](const QByteArray &command) -> std::optional<QByteArray> {
                if (command == "SN;" && ++*queries > 1)
                    return QByteArray("SN?????;");
                return std::nullopt;
            });
        }
        install(answers);

        QVERIFY(!SaveRestoreZP4Config::Save());

        const QString last = logLines().last();
        QVERIFY2(last.startsWith(QStringLiteral("Configuration was not saved - ") + reasonStart), qPrintable(last));
        QCOMPARE(folderEntries(folder()), QStringList{kName});
        QCOMPARE(readFile(pathOf(kName)), oldBackup);
        QCOMPARE(withoutPrefix(rig.link.radio.commands(), "SN;"), QList<QByteArray>{});
        QVERIFY(!ProgressWinClass::openWindow());
    }

    // The extension is added to a name without it; when a file of the
    // extended name exists, the user is asked before it is replaced.
    void extensionAndReplacing_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("lower-case extension kept") << "a.zp4config" << "a.zp4config" << false << int(QMessageBox::No) << true;
        QTest::newRow("other extension extended") << "a.txt" << "a.txt.ZP4Config" << false << int(QMessageBox::No) << true;
        QTest::newRow("extended name exists, No") << "b" << "b.ZP4Config" << true << int(QMessageBox::No) << false;
        QTest::newRow("extended name exists, Yes") << "b" << "b.ZP4Config" << true << int(QMessageBox::Yes) << true;
    }
    void extensionAndReplacing()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, saved);
        QFETCH(bool, existing);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        Rig rig{LinkFixture::Tcp};
        QVERIFY(rig.ok);
        const QByteArray oldBackup = "old\r\n";
        if (existing)
            QVERIFY(writeFile(pathOf(saved), oldBackup));
        Answers answers;
        answers.saveAs = pathOf(chosen);
        answers.yesNo = QMessageBox::StandardButton(answer);
        install(answers);

        QCOMPARE(SaveRestoreZP4Config::Save(), replaced);

        QCOMPARE(answers.boxes.size(), existing ? 1 : 0);
        if (existing)
            QCOMPARE(answers.boxes.first(), QStringLiteral("A file named \"%1\" already exists.\n\n"
                                                           "Do you want to replace it?").arg(saved));
        QCOMPARE(folderEntries(folder()), QStringList{saved});
        QCOMPARE(readFile(pathOf(saved)), replaced ? fileWithCrc(fileLines(patternEeprom())) : oldBackup);
        if (!replaced)
            QCOMPARE(rig.link.radio.commands(), QList<QByteArray>{"SN;"});
    }
};

QTEST_MAIN(TestSave)
#include "tst_saverestore_save.moc"
