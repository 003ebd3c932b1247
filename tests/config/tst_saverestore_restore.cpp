// Restoring a configuration file into the test radio, over a
// pseudo-terminal and over TCP: what is written and in which commands (each
// chunk read back), the files that are refused before anything is sent, the
// serial-number question, the boot loader, a lossy line, a radio that stops
// answering or refuses the writes, a chunk the radio holds in part, and
// every way a radio may answer and store writes:
// in each the radio ends holding what the box and the log say.
#include "config/SaveRestoreZP4Config.h"

#include "SaveRestoreRig.h"
#include "support/WriteBehaviours.h"

#include <QProgressBar>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <memory>

using namespace SaveRestoreTest;

namespace {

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

// The "ER" command that reads back the 64 bytes an "EW" command wrote.
QByteArray readBackOf(const QByteArray &ew)
{
    const QByteArray fields = ew.mid(2, 6); // bank, address, count
    int sum = 0;
    for (int i = 0; i < 6; i += 2)
        sum += fields.mid(i, 2).toInt(nullptr, 16);
    return "ER" + fields + QByteArray::number((256 - sum % 256) % 256, 16).toUpper().rightJustified(2, '0') + ';';
}

// A restore's commands when every write is answered and stored: each chunk's
// write, then its read-back.
QList<QByteArray> restoreCommands(const QByteArray &bytes, QList<int> banks = {0, 1, 2, 3})
{
    QList<QByteArray> commands;
    for (const QByteArray &ew : ewCommands(bytes, banks))
        commands << ew << readBackOf(ew);
    return commands;
}

// Which bytes of banks 0 to 3 (offsets 0 to 1023) a restore's box names as
// written, as not written, and as not known, read from its text.
struct Claims {
    QList<bool> written = QList<bool>(1024, false);
    int stopFrom = -1, stopTo = -1; // the chunk it stopped at (offsets), -1 when none is named
    bool stopKnown = false;         // "Not written" rather than "Not known whether written"
    QList<int> notWritten;          // of the chunk it stopped at, when it holds the rest
    QString writtenText;            // after "Already written: "
    QString stopText;               // "Not written: ..." or "Not known whether written: ..."
};

Claims claimsOf(const QString &box)
{
    Claims claims;
    const QRegularExpressionMatch already = QRegularExpression(QStringLiteral("Already written: ([^\\n]*)\\.\\n")).match(box);
    if (already.hasMatch()) {
        claims.writtenText = already.captured(1);
        QString whole = claims.writtenText;
        const QRegularExpressionMatch upTo =
            QRegularExpression(QStringLiteral("bank (\\d) up to address \\d{3}\\.(\\d{3})")).match(whole);
        if (upTo.hasMatch()) {
            const int bank = upTo.captured(1).toInt();
            for (int a = 0; a <= upTo.captured(2).toInt(); ++a)
                claims.written[bank * 256 + a] = true;
            whole.remove(upTo.capturedStart(), upTo.capturedLength());
        }
        for (const QChar c : std::as_const(whole))
            if (c.isDigit())
                for (int a = 0; a < 256; ++a)
                    claims.written[c.digitValue() * 256 + a] = true;
    }
    const QRegularExpressionMatch stop = QRegularExpression(QStringLiteral(
        "(Not written|Not known whether written): bank (\\d) ([^\\n]*)\\.\\n\\nSwitch")).match(box);
    if (!stop.hasMatch())
        return claims;
    claims.stopText = stop.captured(0).chopped(QStringLiteral(".\n\nSwitch").size());
    claims.stopKnown = stop.captured(1) == QLatin1String("Not written");
    const int bank = stop.captured(2).toInt();
    const QString places = stop.captured(3);
    // "from A to B" alone: the whole chunk; else the places not written,
    // then "; the rest of bank N from A to B holds the file's bytes".
    const QRegularExpression wholeChunk(QStringLiteral("^from \\d{3}\\.(\\d{3}) to \\d{3}\\.(\\d{3})$"));
    const QRegularExpression inPart(QStringLiteral(
        "^(.*); the rest of bank \\d from \\d{3}\\.(\\d{3}) to \\d{3}\\.(\\d{3}) holds the file's bytes$"));
    if (const QRegularExpressionMatch chunk = wholeChunk.match(places); chunk.hasMatch()) {
        claims.stopFrom = bank * 256 + chunk.captured(1).toInt();
        claims.stopTo = bank * 256 + chunk.captured(2).toInt();
    } else if (const QRegularExpressionMatch rest = inPart.match(places); rest.hasMatch()) {
        claims.stopFrom = bank * 256 + rest.captured(2).toInt();
        claims.stopTo = bank * 256 + rest.captured(3).toInt();
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("(?:at|from) \\d{3}\\.(\\d{3})(?: to \\d{3}\\.(\\d{3}))?"))
                .globalMatch(rest.captured(1));
        while (it.hasNext()) {
            const QRegularExpressionMatch run = it.next();
            const int first = run.captured(1).toInt();
            const int last = run.captured(2).isEmpty() ? first : run.captured(2).toInt();
            for (int a = first; a <= last; ++a)
                claims.notWritten << bank * 256 + a;
        }
    }
    return claims;
}

// The radio holds what a stopped restore's box says, chunk by chunk: the
// file's bytes where it says written, other bytes where it says not
// written (in the chunk it stopped at, the file's bytes everywhere else when
// it names the bytes not written), and its old bytes everywhere else
// (nothing written that the box does not name); the box says it was
// restored in part when the radio holds any of the file's bytes it wrote,
// and the log says what the box says.
void checkStoppedRestore(const QByteArray &radio, const QByteArray &file, const QByteArray &old,
                         const QString &box, const QString &logLine)
{
    const Claims claims = claimsOf(box);
    QVERIFY2(claims.stopFrom >= 0, qPrintable(box));
    for (int offset = 0; offset < 1024; offset += 64) {
        const bool stopped = offset >= claims.stopFrom && offset <= claims.stopTo;
        const QByteArray held = radio.mid(offset, 64);
        const QString where = QStringLiteral("chunk at %1: %2").arg(offset).arg(box);
        if (claims.written.at(offset)) {
            QVERIFY2(held == file.mid(offset, 64), qPrintable(where));
            QVERIFY2(claims.written.at(offset + 63), qPrintable(where));
        } else if (stopped && claims.stopKnown && !claims.notWritten.isEmpty()) {
            for (int at = offset; at < offset + 64; ++at)
                QVERIFY2((radio.at(at) != file.at(at)) == claims.notWritten.contains(at),
                         qPrintable(where + QStringLiteral(" (offset %1)").arg(at)));
        } else if (stopped && claims.stopKnown) {
            QVERIFY2(held != file.mid(offset, 64), qPrintable(where));
        } else if (!stopped) {
            QVERIFY2(held == old.mid(offset, 64), qPrintable(where));
        }
    }
    const bool anyWritten = claims.written.contains(true);
    // The radio holds bytes of the file it did not hold before.
    bool radioChanged = false;
    for (int at = 0; at < 1024; ++at)
        radioChanged = radioChanged || (radio.at(at) == file.at(at) && old.at(at) != file.at(at));
    const QString outcome = anyWritten || !claims.notWritten.isEmpty()
        ? QStringLiteral("Configuration was restored only in part")
        : claims.stopKnown ? QStringLiteral("Configuration was not restored")
                           : QStringLiteral("Configuration may have been restored in part");
    QVERIFY2(box.contains(QStringLiteral("\n\n") + outcome + QLatin1Char('.')), qPrintable(box));
    if (outcome == QLatin1String("Configuration was not restored"))
        QVERIFY2(!radioChanged, qPrintable(box));
    const QString reason = box.left(box.indexOf(QStringLiteral(".\n\n")));
    // A reason that names an address read back names one not written.
    if (!claims.notWritten.isEmpty()) {
        const QRegularExpressionMatch address =
            QRegularExpression(QStringLiteral("EEPROM address (\\d{3})\\.(\\d{3})$")).match(reason);
        QVERIFY2(address.hasMatch(), qPrintable(reason));
        QVERIFY2(claims.notWritten.contains(address.captured(1).toInt() * 256 + address.captured(2).toInt()),
                 qPrintable(reason));
    }
    QString state = claims.stopText;
    state[0] = state.at(0).toLower();
    QCOMPARE(logLine, outcome + QStringLiteral(" - ") + reason + QStringLiteral(" (")
                          + (anyWritten ? QStringLiteral("already written: ") + claims.writtenText + QStringLiteral("; ")
                                        : QString())
                          + state + QLatin1Char(')'));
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
    // sixteen 64-byte writes, bank by bank at 00, 40, 80 and C0, each read
    // back before the next; the radio then holds the file's bytes, and the
    // power-cycle notice is shown.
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
        QCOMPARE(commands, restoreCommands(patternEeprom()));
        for (const QByteArray &command : commands)
            QCOMPARE(command.size(), command.startsWith("EW") ? 139 : 11);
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

        QCOMPARE(rig.link.radio.commands(), restoreCommands(otherEeprom(), {2}));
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
        QCOMPARE(rig.link.radio.commands(), yes ? restoreCommands(otherEeprom()) : QList<QByteArray>{});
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

    // The radio's answer to a write only paces the writes: its echo, short
    // or whole, ";" alone, letter case aside, or a form never seen ("EW;")
    // all answer it, and the read-back of each chunk shows what it stored.
    // A refusal "?;" and the echo of another write do not answer it: the
    // write is tried three times, the chunk is read back once, and the
    // restore stops there, saying the chunk is not written, as the radio
    // then holds, and that the radio refused the write, or did not answer it.
    void whatAnswersAWrite_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("answered");
        QTest::newRow("pty, ; alone") << int(LinkFixture::Pty) << "semicolon" << true;
        QTest::newRow("tcp, ; alone") << int(LinkFixture::Tcp) << "semicolon" << true;
        QTest::newRow("tcp, echo in lower case") << int(LinkFixture::Tcp) << "lower-case echo" << true;
        QTest::newRow("pty, the whole command") << int(LinkFixture::Pty) << "whole command" << true;
        QTest::newRow("tcp, a form never seen") << int(LinkFixture::Tcp) << "never seen" << true;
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
            // A write not answered is not stored either (else its read-back
            // would show it written).
            if (reply == QLatin1String("refusal"))
                return QByteArray("?;");
            if (reply == QLatin1String("other echo"))
                return QByteArray("EW03C040;");
            const QByteArray echo = radio->answer(command); // the write itself
            if (reply == QLatin1String("semicolon"))
                return QByteArray(";");
            if (reply == QLatin1String("lower-case echo"))
                return echo.toLower();
            if (reply == QLatin1String("whole command"))
                return command;
            return QByteArray("EW;"); // a form never seen
        });
        QVERIFY(writeFile(pathOf(QStringLiteral("good.ZP4Config")), fileWithCrc(fileLines(otherEeprom()))));
        Answers answers;
        answers.open = pathOf(QStringLiteral("good.ZP4Config"));
        install(answers);

        QCOMPARE(SaveRestoreZP4Config::Restore(), answered); // unanswered: three tries of about 2 s

        const QList<QByteArray> all = restoreCommands(otherEeprom());
        if (answered) {
            QCOMPARE(rig.link.radio.commands(), all);
            QCOMPARE(rig.banks(), otherEeprom());
            QVERIFY(answers.boxes.isEmpty());
            QCOMPARE(answers.notices, QStringList{kPowerCycle});
            QCOMPARE(logLines().last(), QStringLiteral("Configuration was restored"));
        } else {
            QCOMPARE(rig.link.radio.commands(), QList<QByteArray>(3, all.at(0)) << all.at(1));
            QVERIFY(answers.notices.isEmpty());
            QCOMPARE(answers.boxes.size(), 1);
            const QString box = answers.boxes.first();
            QCOMPARE(box, (reply == QLatin1String("refusal") ? QStringLiteral("ZP4 refused the write")
                                                              : QStringLiteral("ZP4 did not answer the write"))
                              + QStringLiteral(" to EEPROM address 000.000.\n\n"
                                         "Configuration was not restored.\n"
                                         "Not written: bank 0 from 000.000 to 000.063.\n\n"
                                         "Switch the ZP4 off and back on, then run the restore again."));
            checkStoppedRestore(rig.banks(), otherEeprom(), patternEeprom(), box, logLines().last());
        }
    }

    // A write's answer that comes late: the first write's answer arrives
    // only after the wait of its first try, in the wait of its second; the
    // second try's answer then comes in the wait of the next write, which
    // was lost on its way to the radio. That echo of the write before is no
    // answer to it: the lost write is sent again, each chunk is read back,
    // and the radio ends up holding the whole file, as the log says.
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
        const QList<QByteArray> all = restoreCommands(otherEeprom());
        const QList<QByteArray> sent = QList<QByteArray>{all.at(0), all.at(0), all.at(1), all.at(2)} + all.mid(2);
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
        // Sixteen writes in order, each read back once; the 5th, 10th, ...
        // write went out once more, and no write was sent again after its
        // answer.
        QList<QByteArray> expected;
        int writes = 0;
        for (const QByteArray &command : ewCommands(otherEeprom())) {
            expected << command;
            if (++writes % 5 == 0) {
                expected << command;
                ++writes;
            }
            expected << readBackOf(command);
        }
        QCOMPARE(rig.link.radio.commands(), expected);
        QVERIFY(!ProgressWinClass::openWindow());
    }

    // A write the radio does not answer in three tries: the chunk is read
    // back once. When the radio took it all the same (only its replies were
    // lost), the read-back shows it written and the restore goes on to the
    // end. When it did not, the restore stops there: the log and a box name
    // the chunk as not written, no later chunk is sent, and no power-cycle
    // notice claims a restore. The box says which banks the read-backs show
    // holding the file's bytes, and what to do: switch the radio off and on
    // and run the restore again.
    void unansweredWrite_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<QByteArray>("stopAt");
        QTest::addColumn<bool>("stored"); // the radio took the write, its reply was lost
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("notWritten");
        QTest::newRow("pty, reply to bank 1 lost") << int(LinkFixture::Pty) << QByteArray("EW0100") << true << 5
                                                   << "001.000" << QString() << QString();
        QTest::newRow("tcp, inside bank 1, not taken")
            << int(LinkFixture::Tcp) << QByteArray("EW0140") << false << 6 << "001.064"
            << "bank 0, bank 1 up to address 001.063" << "bank 1 from 001.064 to 001.127";
        QTest::newRow("tcp, bank 3, not taken") << int(LinkFixture::Tcp) << QByteArray("EW0300") << false << 13
                                                << "003.000" << "banks 0, 1 and 2" << "bank 3 from 003.000 to 003.063";
        QTest::newRow("pty, the first write, not taken")
            << int(LinkFixture::Pty) << QByteArray("EW0000") << false << 1 << "000.000" << QString()
            << "bank 0 from 000.000 to 000.063";
    }
    void unansweredWrite()
    {
        QFETCH(int, transport);
        QFETCH(QByteArray, stopAt);
        QFETCH(bool, stored);
        QFETCH(int, sent);
        QFETCH(QString, address);
        QFETCH(QString, written);
        QFETCH(QString, notWritten);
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

        QCOMPARE(SaveRestoreZP4Config::Restore(), stored); // after its tries of about 2 s each without a reply

        // The unanswered write went out its three tries, then its read-back.
        const QList<QByteArray> all = restoreCommands(otherEeprom());
        const QList<QByteArray> upToStop = all.mid(0, 2 * sent - 1) + QList<QByteArray>(2, all.at(2 * sent - 2))
            + all.mid(2 * sent - 1, 1);
        if (stored) {
            QCOMPARE(rig.link.radio.commands(), upToStop + all.mid(2 * sent));
            QCOMPARE(rig.banks(), otherEeprom());
            QVERIFY(answers.boxes.isEmpty());
            QCOMPARE(answers.notices, QStringList{kPowerCycle});
            QCOMPARE(logLines().last(), QStringLiteral("Configuration was restored"));
            return;
        }
        QCOMPARE(rig.link.radio.commands(), upToStop); // nothing after it
        const QString reason = QStringLiteral("ZP4 did not answer the write to EEPROM address ") + address;
        const QString advice = QStringLiteral("Not written: ") + notWritten
            + QStringLiteral(".\n\nSwitch the ZP4 off and back on, then run the restore again.");
        QCOMPARE(answers.boxes.size(), 1);
        if (written.isEmpty()) {
            QCOMPARE(answers.boxes, QStringList{reason + QStringLiteral(".\n\nConfiguration was not restored.\n") + advice});
            QCOMPARE(logLines().last(), QStringLiteral("Configuration was not restored - ") + reason
                                            + QStringLiteral(" (not written: ") + notWritten + QLatin1Char(')'));
        } else {
            QCOMPARE(answers.boxes,
                     QStringList{reason + QStringLiteral(".\n\nConfiguration was restored only in part. Already written: ")
                                 + written + QStringLiteral(".\n") + advice});
            // The log says what the box says.
            QCOMPARE(logLines().last(), QStringLiteral("Configuration was restored only in part - ") + reason
                                            + QStringLiteral(" (already written: ") + written
                                            + QStringLiteral("; not written: ") + notWritten + QLatin1Char(')'));
        }
        QVERIFY(answers.notices.isEmpty());
        // What the box says matches the radio: the chunks before the stop
        // went in, the unanswered one not, nothing after it.
        checkStoppedRestore(rig.banks(), otherEeprom(), patternEeprom(), answers.boxes.first(), logLines().last());
        const int bytesWritten = (sent - 1) * 64;
        QCOMPARE(rig.banks().left(bytesWritten), otherEeprom().left(bytesWritten));
        QCOMPARE(rig.banks().mid(bytesWritten), patternEeprom().mid(bytesWritten));
        QVERIFY(!ProgressWinClass::openWindow());
    }

    // Every way of answering and storing writes the test radio knows, over
    // the pseudo-terminal: the radio ends holding what the owner is told,
    // chunk by chunk as the box and the log say; a restore is reported done
    // only when every chunk's read-back showed it, and the power-cycle
    // notice shows only then. The radio that answers late costs two waits
    // of about 2 s a chunk: it gets a file of bank 0 alone (four chunks).
    // A radio that refuses the writes is told as refusing them, and each
    // refusal ends its wait: the next try follows at once, not after the
    // wait of about 2 s for an answer.
    void everyRadioBehaviour_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("bank0Alone");
        for (const WriteBehaviours::Row &row : WriteBehaviours::rows())
            QTest::newRow(row.name) << int(row.behaviour) << (row.behaviour == WriteBehaviours::Behaviour::LateLost);
    }
    void everyRadioBehaviour()
    {
        QFETCH(int, behaviour);
        QFETCH(bool, bank0Alone);
        const auto b = WriteBehaviours::Behaviour(behaviour);
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        const QList<QByteArray> lines = fileLines(otherEeprom());
        QVERIFY(writeFile(pathOf(QStringLiteral("good.ZP4Config")),
                          fileWithCrc(bank0Alone ? lines.mid(0, 6 + 8) : lines)));
        // What the radio is to hold in the end.
        QByteArray file = otherEeprom();
        if (bank0Alone)
            file.replace(256, 768, patternEeprom().mid(256));
        Answers answers;
        answers.open = pathOf(QStringLiteral("good.ZP4Config"));
        install(answers);
        WriteBehaviours::apply(rig.link.radio, b);

        const bool restored = SaveRestoreZP4Config::Restore();

        QCOMPARE(restored, WriteBehaviours::canStore(b));
        if (restored) {
            QCOMPARE(rig.banks(), file);
            QVERIFY2(answers.boxes.isEmpty(), qPrintable(answers.boxes.join(QLatin1Char('/'))));
            QCOMPARE(answers.notices, QStringList{kPowerCycle});
            QCOMPARE(logLines().last(), QStringLiteral("Configuration was restored"));
        } else {
            QVERIFY(answers.notices.isEmpty());
            QCOMPARE(answers.boxes.size(), 1);
            checkStoppedRestore(rig.banks(), file, patternEeprom(), answers.boxes.first(), logLines().last());
        }
        QCOMPARE(rig.bank(4), QByteArray(256, char(0xFF))); // nothing outside banks 0 to 3
        QVERIFY(!ProgressWinClass::openWindow());
        if (b == WriteBehaviours::Behaviour::Refused)
            QVERIFY2(answers.boxes.first().startsWith(QStringLiteral("ZP4 refused the write to EEPROM address 000.000.\n")),
                     qPrintable(answers.boxes.first()));
        if (b == WriteBehaviours::Behaviour::Refused || b == WriteBehaviours::Behaviour::RefusedStored) {
            // Half the wait: a try that waited it out shows at once.
            const QList<FakeRadio::Command> received = rig.link.radio.received();
            for (qsizetype i = 1; i < received.size(); ++i)
                QVERIFY2(received.at(i).atMs - received.at(i - 1).atMs < 1000,
                         qPrintable(QStringLiteral("%1 after %2").arg(QString::fromLatin1(received.at(i).text),
                                                                      QString::fromLatin1(received.at(i - 1).text))));
        }
    }

    // A chunk the radio holds in part: cells that keep their old byte
    // whatever is written (the other writes of the chunk stored), the
    // rewrites of them stored as little, or refused. The restore stops
    // there; the box and the log name the bytes the read-back shows not
    // holding the file's, the first of them in the reason, and say that the
    // rest of the chunk holds the file's bytes, as the radio does.
    void chunkHeldInPart_data()
    {
        QTest::addColumn<bool>("fewBytes");       // the file differs from the radio at four bytes of bank 0 alone
        QTest::addColumn<QList<int>>("worn");     // the cells of bank 0 that keep their byte
        QTest::addColumn<bool>("refuseRewrites"); // writes of less than 64 bytes are answered "?;"
        QTest::addColumn<QString>("box");
        const QString advice = QStringLiteral(".\n\nSwitch the ZP4 off and back on, then run the restore again.");
        // As seen: a file differing at 000.064, 000.074, 000.084 and 000.094,
        // of which the radio stores all but the last.
        const QString seenRest = QStringLiteral(
            "Configuration was restored only in part. Already written: bank 0 up to address 000.063.\n"
            "Not written: bank 0 at 000.094; the rest of bank 0 from 000.064 to 000.127 holds the file's bytes");
        QTest::newRow("one byte not stored") << true << QList<int>{94} << false
                                             << QStringLiteral("ZP4 did not store the write to EEPROM address 000.094.\n\n")
                + seenRest + advice;
        QTest::newRow("one byte not stored, its rewrites refused")
            << true << QList<int>{94} << true
            << QStringLiteral("ZP4 refused the write to EEPROM address 000.094.\n\n") + seenRest + advice;
        // The first chunk: nothing before it, yet the radio holds the file's
        // bytes in most of it.
        QTest::newRow("first chunk, bytes in two places not stored")
            << false << QList<int>{10, 20, 21, 22} << false
            << QStringLiteral("ZP4 did not store the write to EEPROM address 000.010.\n\n"
                              "Configuration was restored only in part.\n"
                              "Not written: bank 0 at 000.010 and from 000.020 to 000.022; the rest of bank 0 from "
                              "000.000 to 000.063 holds the file's bytes")
                + advice;
    }
    void chunkHeldInPart()
    {
        QFETCH(bool, fewBytes);
        QFETCH(QList<int>, worn);
        QFETCH(bool, refuseRewrites);
        QFETCH(QString, box);
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        FakeRadio *radio = &rig.link.radio;
        radio->setCommandHook([radio, worn, refuseRewrites](const QByteArray &command) -> std::optional<QByteArray> {
            if (!command.startsWith("EW"))
                return std::nullopt;
            if (refuseRewrites && command.mid(6, 2) != "40")
                return QByteArray("?;");
            QList<quint8> kept;
            for (const int address : worn)
                kept << radio->eeprom(0, address);
            const QByteArray echo = radio->answer(command);
            for (qsizetype i = 0; i < worn.size(); ++i)
                radio->setEeprom(0, worn.at(i), kept.at(i));
            return echo;
        });
        QByteArray file = otherEeprom();
        if (fewBytes) {
            file = patternEeprom();
            for (const int address : {64, 74, 84, 94})
                file[address] = char(~uchar(file.at(address)));
        }
        QVERIFY(writeFile(pathOf(QStringLiteral("good.ZP4Config")), fileWithCrc(fileLines(file))));
        Answers answers;
        answers.open = pathOf(QStringLiteral("good.ZP4Config"));
        install(answers);

        QVERIFY(!SaveRestoreZP4Config::Restore());

        QCOMPARE(answers.boxes, QStringList{box});
        QVERIFY(answers.notices.isEmpty());
        checkStoppedRestore(rig.banks(), file, patternEeprom(), box, logLines().last());
        // The radio holds the file up to the end of the chunk it stopped at,
        // but at the worn cells, and its old bytes after it.
        const int end = fewBytes ? 128 : 64;
        for (int at = 0; at < 1024; ++at) {
            const char expected = at >= end ? patternEeprom().at(at) : worn.contains(at) ? patternEeprom().at(at) : file.at(at);
            QVERIFY2(rig.banks().at(at) == expected, qPrintable(QString::number(at)));
        }
    }

    // The radio as seen: it answers ";" alone, late, and is silent after
    // two writes (to everything, or to writes alone). Seen 2.1 s late
    // against a wait of about 2 s; here 3 s, so that each answer lands past
    // its own write's wait, in the next one's, also when a busy machine
    // stretches the wait. The late ";" of the second write reaches the wait
    // of the next; the box still does not claim bank 0 written further than
    // the radio holds, nor, where nothing could be read back, that it was
    // not restored (the radio holds the first chunk).
    void lateThenSilent_data()
    {
        QTest::addColumn<bool>("readsAnswered");
        QTest::addColumn<QString>("box");
        QTest::newRow("silent to all") << false
                                       << QStringLiteral("ZP4 did not answer the read-back of EEPROM address 000.000.\n\n"
                                                         "Configuration may have been restored in part.\n"
                                                         "Not known whether written: bank 0 from 000.000 to 000.063.\n\n"
                                                         "Switch the ZP4 off and back on, then run the restore again.");
        QTest::newRow("silent to writes") << true
                                          << QStringLiteral("ZP4 did not answer the write to EEPROM address 000.064.\n\n"
                                                            "Configuration was restored only in part. Already written: "
                                                            "bank 0 up to address 000.063.\n"
                                                            "Not written: bank 0 from 000.064 to 000.127.\n\n"
                                                            "Switch the ZP4 off and back on, then run the restore again.");
    }
    void lateThenSilent()
    {
        QFETCH(bool, readsAnswered);
        QFETCH(QString, box);
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        FakeRadio *radio = &rig.link.radio;
        auto writes = std::make_shared<std::atomic<int>>(0);
        radio->setDelayFor("EW", 3000);
        radio->setCommandHook([radio, writes, readsAnswered](const QByteArray &command) -> std::optional<QByteArray> {
            const bool write = command.startsWith("EW");
            if (*writes >= 2 && (write || !readsAnswered))
                return QByteArray(); // silent
            if (!write)
                return std::nullopt;
            ++*writes;
            radio->answer(command);
            return QByteArray(";");
        });
        QVERIFY(writeFile(pathOf(QStringLiteral("good.ZP4Config")), fileWithCrc(fileLines(otherEeprom()))));
        Answers answers;
        answers.open = pathOf(QStringLiteral("good.ZP4Config"));
        install(answers);

        QVERIFY(!SaveRestoreZP4Config::Restore());

        QCOMPARE(answers.boxes, QStringList{box});
        QVERIFY(answers.notices.isEmpty());
        checkStoppedRestore(rig.banks(), otherEeprom(), patternEeprom(), box, logLines().last());
        // Bank 0 holds the file's bytes up to 000.063 and no further.
        QCOMPARE(rig.banks().left(64), otherEeprom().left(64));
        QCOMPARE(rig.banks().mid(64), patternEeprom().mid(64));
    }
};

QTEST_MAIN(TestRestore)
#include "tst_saverestore_restore.moc"
