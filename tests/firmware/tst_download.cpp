// "Copy New Files from Halvex": curl against a real FTP server on 127.0.0.1,
// the choice of the file, what lands in the firmware folder (only checked
// files, under their own names, the release notes only with their firmware,
// or with the next copy for a firmware that came without them), the
// reports, the time-outs, hostile listing names, the radio status refresh
// afterwards as each download does it, the notice at its end, and the
// download as a radio action (the controls of the link and the folder
// refused meanwhile).
#include "firmware/DownloadBench.h"
#include "firmware/DownloadFtp.h"
#include "firmware/FirmwareFiles.h"
#include "dialogs/MessageWindow.h"
#include "support/HexText.h"
#include "support/WhenHolds.h"

#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <optional>

using namespace DownloadTest;

namespace {

int Count(const QStringList &lines, const QString &line) { return int(lines.count(line)); }

bool AnyContains(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines)
        if (line.contains(text))
            return true;
    return false;
}

// An executable shell script of the test's own: its path, or empty when it
// could not be written.
QString WriteScript(const QString &folder, const QString &name, const QByteArray &text)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A stand-in for curl: answers the listing with one name and "fetches" a
// firmware file while writing a trace in pieces, a line cut in two, a
// password, a progress bar and a line holding "#".
QString WriteFakeCurl(const QString &folder)
{
    return WriteScript(folder, QStringLiteral("fake-curl"),
                       "#!/bin/sh\n"
                       "for a in \"$@\"; do [ \"$a\" = -l ] && { echo zp4fw0108.hex; exit 0; }; done\n"
                       "out=\"\"; prev=\"\"\n"
                       "for a in \"$@\"; do [ \"$prev\" = -o ] && out=\"$a\"; prev=\"$a\"; done\n"
                       "printf '* Trying 127.0.0.1...\\n* Conn' >&2\n"
                       "sleep 0.4\n"
                       "printf 'ected to 127.0.0.1 (127.0.0.1) port 21 (#0)\\n' >&2\n"
                       "printf '> PASS secret@example.com\\r\\n' >&2\n"
                       "printf '* Connected to 127.0.0.1 again\\n' >&2\n"
                       "printf '< 150 Opening BINARY mode data connection for zp4fw0108.hex (13 bytes).\\n' >&2\n"
                       "printf '\\r######################################## 100.0%%\\n' >&2\n"
                       "printf '> NOTE has # inside\\n' >&2\n"
                       "printf ':10080000000102030405060708090A0B0C0D0E0F70\\n:00000001FF\\n' > \"$out\"\n"
                       "printf 'last line without end' >&2\n"
                       "exit 0\n");
}

// A stand-in for curl: its listing writes listingErr to standard error and
// listingOut to standard output; a transfer writes transferErr to standard
// error, then stores a valid firmware file (or, for the release notes, the
// text "new notes") under the name curl was given with -o.
QString WriteCurl(const QString &folder, const QByteArray &listingErr, const QByteArray &listingOut,
                  const QByteArray &transferErr = QByteArray())
{
    return WriteScript(folder, QStringLiteral("stand-in-curl"),
                       "#!/bin/sh\n"
                       "for a in \"$@\"; do [ \"$a\" = -l ] && {\n"
                       + listingErr + "\n" + listingOut + "\nexit 0; }; done\n"
                       + transferErr + "\n"
                       "out=\"\"; prev=\"\"; url=\"\"\n"
                       "for a in \"$@\"; do [ \"$prev\" = -o ] && out=\"$a\"; prev=\"$a\"; url=\"$a\"; done\n"
                       "case \"$url\" in\n"
                       "*zp4fwnotes.rtf) printf 'new notes' > \"$out\" ;;\n"
                       "*) printf ':10080000000102030405060708090A0B0C0D0E0F70\\r\\n:00000001FF\\r\\n' > \"$out\" ;;\n"
                       "esac\n"
                       "exit 0\n");
}

// The arguments of each curl run, in order, as a stand-in curl recorded them
// with RecordArguments.
QList<QStringList> RecordedRuns(const QString &record)
{
    QFile file(record);
    QList<QStringList> runs;
    if (!file.open(QIODevice::ReadOnly))
        return runs;
    const QStringList lines = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line == QLatin1String("<run>"))
            runs.append(QStringList());
        else if (!runs.isEmpty() && !line.isEmpty())
            runs.last().append(line);
    }
    return runs;
}
QByteArray RecordArguments(const QString &record)
{
    return "printf '<run>\\n' >> '" + record.toLocal8Bit() + "'; printf '%s\\n' \"$@\" >> '" + record.toLocal8Bit()
           + "'";
}

// The value that follows an option in an argument list ("<absent>" when the
// option is not there).
QString OptionValue(const QStringList &arguments, const QString &option)
{
    const qsizetype at = arguments.indexOf(option);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QStringLiteral("<absent>");
}

// curl's "-#" bar while the size of a listing is unknown: carriage returns,
// no line feed, until the end of the run.
const QByteArray kBar = "printf '#=#=#                    \\r##O#-#                    \\r' >&2";

// A firmware file cut off inside a record, as an interrupted transfer leaves it.
QByteArray CutHex() { return ValidHex().left(30); }

// Runs one of the two downloads: "curl" through "Copy New Files", or "kit"
// through the FTP client kit, waiting for its logoff.
void RunDownload(Bench &bench, const QString &path)
{
    if (path == QLatin1String("curl")) {
        bench.w->CopyNewFilesButton->click();
        return;
    }
    bench.w->FTPTimer_Action();
    QElapsedTimer clock;
    clock.start();
    while (FTP::Session && FTP::Session->Busy() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    FTP::Session.reset();
}

// Moves every entry of one folder into another, keeping its times.
bool MoveEntries(const QString &from, const QString &to)
{
    const QStringList names = QDir(from).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        if (!QDir().rename(QDir(from).filePath(name), QDir(to).filePath(name)))
            return false;
    return true;
}

// What either download logs once it has counted its files.
QString CountLine(const QString &path, int count)
{
    const QString line = QStringLiteral("Copied %1 files from Halvex").arg(count);
    if (path == QLatin1String("curl"))
        return line + QLatin1Char('.');
    return line + QStringLiteral(" to \"") + Globals::m_FolderPath + QLatin1Char('"');
}

// Whether either download's kit or curl is at work right now.
bool Fetching(Bench &bench)
{
    return bench.w->MyShell->state() == QProcess::Running || (FTP::Session && FTP::Session->Busy());
}

} // namespace

class TestDownload : public QObject {
    Q_OBJECT

private slots:
    // ---- the choice of the file ----

    void choice_data()
    {
        QTest::addColumn<QString>("local");
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QString>("chosen");   // "" = nothing chosen
        const QStringList standard{"zp4fw0107.hex", "zp4fw0108.hex", "zp4fwnotes.rtf"};
        QTest::newRow("empty folder takes the newest") << "" << standard << "zp4fw0108.hex";
        QTest::newRow("same revision takes nothing") << "0108" << standard << "";
        QTest::newRow("older local") << "0107" << QStringList{"ZP4FW0108.HEX"} << "ZP4FW0108.HEX";
        QTest::newRow("first of equal revisions") << "" << QStringList{"zp4fw0108.hex", "zp4fw108.hex"} << "zp4fw0108.hex";
        QTest::newRow("carriage return and blanks") << "" << QStringList{"  zp4fw0109.hex\r"} << "zp4fw0109.hex";
        QTest::newRow("revision 0 never") << "" << QStringList{"zp4fw.hex", "zp4fw0000.hex"} << "";
        QTest::newRow("local newer") << "0200" << standard << "";
        QTest::newRow("shell text in a name")
            << "" << QStringList{"zp4fw0108.hex", "zp4fw0109;touch PWNED.hex", "zp4fw0110$(touch PWNED).hex"}
            << "zp4fw0108.hex";
        QTest::newRow("paths in a name")
            << "" << QStringList{"../zp4fw0111.hex", "zp4fw0112.hex/../../x.hex", "sub/zp4fw0113.hex", "zp4fw0107.hex"}
            << "zp4fw0107.hex";
        QTest::newRow("blank inside") << "" << QStringList{"zp4fw 0109.hex", "zp4fw0109 .hex"} << "";
    }

    void choice()
    {
        QFETCH(QString, local);
        QFETCH(QStringList, listing);
        QFETCH(QString, chosen);
        ConnectionTest::Desk desk;
        Window1Class *w = ConnectionTest::ReadyWindow();
        w->hmcuRevision = local;
        w->strFileName = QStringLiteral("before");
        QCOMPARE(w->cURLGetNewRevision(listing, QStringLiteral("zp4fw"), QStringLiteral(".hex")), !chosen.isEmpty());
        QCOMPARE(w->strFileName, chosen.isEmpty() ? QStringLiteral("before") : chosen);
    }

    void texts()
    {
        QCOMPARE(Download::MaskPassword(QStringLiteral("> PASS ftp@example.com")), QStringLiteral("> PASS ********"));
        QCOMPARE(Download::MaskPassword(QStringLiteral("PASS x")), QStringLiteral("PASS ********"));
        QCOMPARE(Download::MaskPassword(QStringLiteral("> PASV")), QStringLiteral("> PASV"));
        QCOMPARE(Download::ServerAddress(QStringLiteral("ftp.example.org")), QStringLiteral("ftp://ftp.example.org"));
        QCOMPARE(Download::ServerAddress(QStringLiteral(" ftp://127.0.0.1:2121/ ")), QStringLiteral("ftp://127.0.0.1:2121"));
        QCOMPARE(Download::ServerAddress(QStringLiteral("-K/etc/passwd://x")), QStringLiteral("ftp://-K/etc/passwd://x"));
        QCOMPARE(Download::ServerAddress(QStringLiteral("file:///etc/passwd")), QStringLiteral("ftp://file:///etc/passwd"));
        QCOMPARE(Download::ServerAddress(QStringLiteral("FTPS://host")), QStringLiteral("FTPS://host"));
        QCOMPARE(Download::ServerHost(QStringLiteral("ftp://127.0.0.1:2121")), QStringLiteral("127.0.0.1"));
    }

    // ---- the listing: names from curl's standard output only ----

    // curl draws its "-#" bar on standard error whenever a listing takes a
    // moment; the first name must not be lost to it.
    void listingBarLeavesTheNames_data()
    {
        QTest::addColumn<QByteArray>("names");
        QTest::newRow("listed alone") << QByteArray("zp4fw0109.hex\r\n");
        QTest::newRow("listed first") << QByteArray("zp4fw0109.hex\r\nzp4fw0107.hex\r\nzp4fwnotes.rtf\r\n");
    }
    void listingBarLeavesTheNames()
    {
        QFETCH(QByteArray, names);
        Bench bench;
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.w->Checklocalfiles();
        Download::m_CurlProgram = WriteCurl(bench.desk.home.path(), kBar + "; sleep 0.2",
                                            "printf '" + names.replace("\r\n", "\\r\\n") + "'; printf '\\r\\n' >&2");
        QVERIFY(!Download::m_CurlProgram.isEmpty());

        bench.w->CopyNewFilesButton->click();

        QCOMPARE(bench.w->strFileName, QStringLiteral("zp4fw0109.hex"));
        QCOMPARE(bench.entries(), (QStringList{"zp4fw0108.hex", "zp4fw0109.hex", "zp4fwnotes.rtf"}));
        QCOMPARE(bench.local(QStringLiteral("zp4fw0109.hex")), ValidHex());
        QCOMPARE(bench.w->MCUavailableText->text(), QStringLiteral("01.09"));
        QVERIFY(bench.log().contains(QStringLiteral("Copied 2 files from Halvex.")));
    }

    // The real curl against a server that takes a second before the
    // listing's data, as a distant one does.
    void realCurlWithASlowListing()
    {
        Bench bench;
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.w->Checklocalfiles();
        bench.server.put(QStringLiteral("zp4fw0109.hex"), ValidHex());   // listed first
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes 01.09}");
        bench.server.listDelaySeconds = 1;
        QVERIFY(bench.startServer());

        bench.w->CopyNewFilesButton->click();

        const QStringList log = bench.log();
        QVERIFY2(log.contains(QStringLiteral("Copied \"zp4fw0109.hex\" from Halvex")), qPrintable(log.join('\n')));
        QCOMPARE(bench.entries(), (QStringList{"zp4fw0108.hex", "zp4fw0109.hex", "zp4fwnotes.rtf"}));
        QCOMPARE(bench.local(QStringLiteral("zp4fw0109.hex")), ValidHex());
        QCOMPARE(bench.w->MCUavailableText->text(), QStringLiteral("01.09"));
    }

    // ---- against the FTP server ----

    void fetchesTheNewestFileAndTheNotes()
    {
        Bench bench;
        QVERIFY(bench.linkOpen);
        bench.server.put(QStringLiteral("zp4fw0107.hex"), ValidHex());
        bench.server.put(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes}");
        QVERIFY(bench.startServer());
        Globals::m_Verbose = true;

        bench.w->CopyNewFilesButton->click();

        QCOMPARE(bench.entries(), (QStringList{"zp4fw0108.hex", "zp4fwnotes.rtf"}));
        QCOMPARE(bench.local(QStringLiteral("zp4fw0108.hex")), ValidHex());
        const QStringList log = bench.log();
        QCOMPARE(log.first(), QStringLiteral("Connecting to 127.0.0.1. Please be patient, this takes a few seconds."));
        QCOMPARE(Count(log, QStringLiteral("Connected to Halvex server.")), 1);
        QCOMPARE(Count(log, QStringLiteral("Copying files to \"") + Globals::m_FolderPath + QLatin1Char('"')), 1);
        QCOMPARE(Count(log, QStringLiteral("Copied \"zp4fw0108.hex\" from Halvex")), 1);
        QCOMPARE(Count(log, QStringLiteral("Copied \"zp4fwnotes.rtf\" from Halvex")), 1);
        QCOMPARE(Count(log, QStringLiteral("Copied 2 files from Halvex.")), 1);
        QVERIFY(log.indexOf(QStringLiteral("Copied 2 files from Halvex."))
                > log.indexOf(QStringLiteral("Copied \"zp4fwnotes.rtf\" from Halvex")));
        // The trace: the password masked, nothing holding "#".
        QVERIFY(log.contains(QStringLiteral("> PASS ********")));
        QVERIFY(!AnyContains(log, QStringLiteral("example.com")));
        QVERIFY(!AnyContains(log, QStringLiteral("#")));
        QCOMPARE(log.last(), QStringLiteral("Ready"));
        QCOMPARE(bench.w->MCUavailableText->text(), QStringLiteral("01.08"));
        QCOMPARE(bench.w->MCUinstalledText->text(), QStringLiteral("01.07"));
        QVERIFY(bench.w->CopyNewFilesButton->isEnabled());
        QVERIFY(bench.radio.commands().contains(QByteArray("I;")));   // the status refresh ran
    }

    void upToDateFetchesNothing()
    {
        Bench bench;
        bench.server.put(QStringLiteral("zp4fw0107.hex"), ValidHex());
        bench.server.put(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes}");
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), "local copy");
        bench.putLocal(QStringLiteral("zp4fwnotes.rtf"), "local notes");   // stored after their firmware
        QVERIFY(bench.startServer());

        bench.w->CopyNewFilesButton_Action();

        QCOMPARE(bench.entries(), (QStringList{"zp4fw0108.hex", "zp4fwnotes.rtf"}));
        QCOMPARE(bench.local(QStringLiteral("zp4fw0108.hex")), QByteArray("local copy"));
        QCOMPARE(bench.local(QStringLiteral("zp4fwnotes.rtf")), QByteArray("local notes"));
        const QStringList log = bench.log();
        QVERIFY(log.contains(QStringLiteral("Your folder has the most recent ZP4 firmware files from Halvex.")));
        QVERIFY(!AnyContains(log, QStringLiteral("Copied")));
        QCOMPARE(log.last(), QStringLiteral("Ready"));
    }

    void closedPortReportsCurlsCode()
    {
        Bench bench;
        Download::m_FTPServer = QStringLiteral("ftp://127.0.0.1:%1").arg(ClosedLoopbackPort());

        bench.w->CopyNewFilesButton->click();

        const QStringList log = bench.log();
        QVERIFY2(log.contains(QStringLiteral("Unable to connect to Halvex server. Error: 7")), qPrintable(log.join('\n')));
        QVERIFY(AnyContains(log, QStringLiteral("curl: (7)")));   // the reason
        QVERIFY(!log.contains(QStringLiteral("Ready")));
        QVERIFY(bench.w->CopyNewFilesButton->isEnabled());
        QCOMPARE(bench.entries(), QStringList());
        QVERIFY(bench.radio.commands().isEmpty());
    }

    void silentServerTimesOut()
    {
        Bench bench;
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));   // accepts, never answers
        Download::m_FTPServer = QStringLiteral("ftp://127.0.0.1:%1").arg(silent.serverPort());
        Download::m_ListingTimeout = 2;
        QElapsedTimer clock;
        clock.start();

        bench.w->CopyNewFilesButton->click();

        QVERIFY(clock.elapsed() < 10000);
        const QStringList log = bench.log();
        QVERIFY2(log.contains(QStringLiteral("Unable to connect to Halvex server. Error: 28")), qPrintable(log.join('\n')));
        QVERIFY(AnyContains(log, QStringLiteral("curl: (28)")));
        QVERIFY(bench.w->CopyNewFilesButton->isEnabled());
        QVERIFY(bench.radio.commands().isEmpty());
    }

    void hostileNamesAreNeitherRunNorFetched()
    {
        Bench bench;
        bench.server.put(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes}");
        // Real files with such names on the server, and names only listed.
        bench.server.put(QStringLiteral("zp4fw0109;touch PWNED.hex"), ValidHex());
        bench.server.put(QStringLiteral("zp4fw0110$(touch PWNED).hex"), ValidHex());
        QVERIFY(bench.startServer({QStringLiteral("../zp4fw0111.hex"), QStringLiteral("zp4fw0112.hex/../../../PWNED.hex"),
                                   QStringLiteral("`touch PWNED`zp4fw0113.hex")}));
        const QString here = QDir::currentPath();

        bench.w->CopyNewFilesButton->click();

        QCOMPARE(bench.w->strFileName, QStringLiteral("zp4fw0108.hex"));
        QCOMPARE(bench.entries(), (QStringList{"zp4fw0108.hex", "zp4fwnotes.rtf"}));
        for (const QString &place : {here, bench.folder.path(), QDir(bench.folder.path()).filePath(QStringLiteral("..")),
                                     bench.server.firmwareFolder()})
            QVERIFY2(!QFileInfo::exists(QDir(place).filePath(QStringLiteral("PWNED"))), qPrintable(place));
        QVERIFY(bench.log().contains(QStringLiteral("Copied 2 files from Halvex.")));
    }

    void corruptFirmwareDoesNotReplaceTheGoodOne()
    {
        Bench bench;
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.w->Checklocalfiles();
        bench.server.put(QStringLiteral("zp4fw0109.hex"), ":1008000000010203\r\nnot hex at all\r\n");
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes}");
        QVERIFY(bench.startServer());

        bench.w->CopyNewFilesButton->click();

        QCOMPARE(bench.entries(), QStringList{"zp4fw0108.hex"});
        QCOMPARE(bench.w->MCUavailableText->text(), QStringLiteral("01.08"));
        const QStringList log = bench.log();
        QVERIFY2(AnyContains(log, QStringLiteral("\"zp4fw0109.hex\" verification failed")), qPrintable(log.join('\n')));
        // The server announced the transfer; it is not reported as copied.
        QVERIFY(!log.contains(QStringLiteral("Copied \"zp4fw0109.hex\" from Halvex")));
        QVERIFY(log.contains(QStringLiteral("Copied 0 files from Halvex.")));
    }

    // A server file that is sound Intel HEX but fails the firmware test a
    // load makes (no checksum word at 0x0800) is not kept either, by either
    // download: the owner reads why, and the good file stays the one a load
    // sends.
    void firmwareThatALoadWouldRefuseIsNotKept_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("lacking");   // the address the log names
        const QByteArray from0810 = HexText::Record(0, 0x0810, QByteArray(16, '\x11')) + HexText::EndOfFile();
        const QByteArray only0800 = HexText::Record(0, 0x0800, QByteArray(1, '\x11'))
                                    + HexText::Record(0, 0x0810, QByteArray(16, '\x11')) + HexText::EndOfFile();
        for (const char *path : {"curl", "kit"}) {
            const QString name = QString::fromLatin1(path);
            QTest::addRow("%s, data from 0x0810 on", path) << name << from0810 << QStringLiteral("0x0800");
            QTest::addRow("%s, no data at 0x0801", path) << name << only0800 << QStringLiteral("0x0801");
        }
    }
    void firmwareThatALoadWouldRefuseIsNotKept()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, text);
        QFETCH(QString, lacking);
        Bench bench;
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.w->Checklocalfiles();
        bench.server.put(QStringLiteral("zp4fw0109.hex"), text);
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes 01.09}");
        QVERIFY(bench.startServer());

        RunDownload(bench, path);

        QTRY_COMPARE(bench.entries(), QStringList{"zp4fw0108.hex"});
        QCOMPARE(bench.w->MCUavailableText->text(), QStringLiteral("01.08"));
        const QStringList log = bench.log();
        QVERIFY2(log.contains(QStringLiteral("Intel Hex file has no data at address %1, where the MCU image checksum "
                                             "word belongs")
                                  .arg(lacking)),
                 qPrintable(log.join('\n')));
    }

    // The release notes belong to the firmware they came with: the folder's
    // own are replaced only when that firmware was accepted. Either download.
    void releaseNotesFollowTheirFirmware_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("cut");
        for (const char *path : {"curl", "kit"}) {
            QTest::addRow("%s, firmware accepted", path) << QString::fromLatin1(path) << false;
            QTest::addRow("%s, firmware cut inside a record", path) << QString::fromLatin1(path) << true;
        }
    }
    void releaseNotesFollowTheirFirmware()
    {
        QFETCH(QString, path);
        QFETCH(bool, cut);
        Bench bench;
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.putLocal(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes 01.08}");
        bench.w->Checklocalfiles();
        bench.server.put(QStringLiteral("zp4fw0109.hex"), cut ? CutHex() : ValidHex());
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes 01.09}");
        QVERIFY(bench.startServer());

        RunDownload(bench, path);

        QCOMPARE(bench.local(QStringLiteral("zp4fwnotes.rtf")),
                 cut ? QByteArray("{\\rtf1 notes 01.08}") : QByteArray("{\\rtf1 notes 01.09}"));
        QCOMPARE(bench.entries(), cut ? (QStringList{"zp4fw0108.hex", "zp4fwnotes.rtf"})
                                      : (QStringList{"zp4fw0108.hex", "zp4fw0109.hex", "zp4fwnotes.rtf"}));
        QCOMPARE(bench.w->MCUavailableText->text(), cut ? QStringLiteral("01.08") : QStringLiteral("01.09"));
    }

    // A firmware file whose release notes did not come with it (their
    // transfer failed, or a quit stopped it) stays in the folder beside the
    // older notes; the next "Copy New Files", in the next run of the
    // program, finds nothing newer but brings the notes, which are then the
    // ones shown, and the copy after that fetches nothing. Either download.
    void notesComeWithTheNextCopy_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stop");   // "fails": the server cannot send them; "quit": Ctrl+Q while they arrive
        for (const char *path : {"curl", "kit"})
            for (const char *stop : {"fails", "quit"})
                QTest::addRow("%s, notes transfer %s", path, stop) << QString::fromLatin1(path) << QString::fromLatin1(stop);
    }
    void notesComeWithTheNextCopy()
    {
        QFETCH(QString, path);
        QFETCH(QString, stop);
        const QByteArray oldNotes = "{\\rtf1 notes 01.08}";
        QByteArray newNotes = "{\\rtf1 ";
        while (newNotes.size() < 12000)
            newNotes += "Release notes of revision 01.09. ";
        newNotes += '}';
        QTemporaryDir kept;   // the firmware folder between the two runs
        {
            Bench first;
            QVERIFY(first.linkOpen);
            first.radio.setRevision("01.09");
            first.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
            first.putLocal(QStringLiteral("zp4fwnotes.rtf"), oldNotes);
            first.w->Checklocalfiles();
            first.server.put(QStringLiteral("zp4fw0109.hex"), ValidHex());
            std::optional<WhenHolds> quit;
            if (stop == QLatin1String("fails")) {
                // Listed, but no file to send.
                QVERIFY(QDir(first.server.firmwareFolder()).mkdir(QStringLiteral("zp4fwnotes.rtf")));
            } else {
                first.server.put(QStringLiteral("zp4fwnotes.rtf"), newNotes);
                first.server.rateBytesPerSecond = 300;   // the notes take forty seconds
                QElapsedTimer since;
                quit.emplace(
                    [&first, &path, since]() mutable {
                        const bool notesArriving
                            = path == QLatin1String("curl")
                                  ? first.w->MyShell->state() == QProcess::Running
                                        && first.log().contains(QStringLiteral("Copied \"zp4fw0109.hex\" from Halvex"))
                                  : FTP::Session && FTP::Session->Busy()
                                        && Globals::FTPFile == QLatin1String("zp4fwnotes.rtf");
                        if (!since.isValid() && notesArriving)
                            since.start();
                        return since.isValid() && since.elapsed() >= 1000;
                    },
                    [&first] { first.w->FileQuit()->trigger(); });
            }
            QVERIFY(first.startServer());

            RunDownload(first, path);
            if (quit) {
                QVERIFY(quit->done());
                QTRY_COMPARE_WITH_TIMEOUT(first.desk.rec->quits, QList<int>{0}, 30000);
            } else {
                QVERIFY2(first.log().contains(CountLine(path, 1)), qPrintable(first.log().join('\n')));
            }
            // The new firmware beside the old notes.
            QCOMPARE(first.entries(), (QStringList{"zp4fw0108.hex", "zp4fw0109.hex", "zp4fwnotes.rtf"}));
            QCOMPARE(first.local(QStringLiteral("zp4fwnotes.rtf")), oldNotes);
            QVERIFY(MoveEntries(first.folder.path(), kept.path()));
        }

        Bench next;
        QVERIFY(next.linkOpen);
        next.radio.setRevision("01.09");
        QVERIFY(MoveEntries(kept.path(), next.folder.path()));
        next.w->Checklocalfiles();
        QCOMPARE(next.w->MCUavailableText->text(), QStringLiteral("01.09"));
        next.server.put(QStringLiteral("zp4fw0108.hex"), ValidHex());
        next.server.put(QStringLiteral("zp4fw0109.hex"), ValidHex());
        next.server.put(QStringLiteral("zp4fwnotes.rtf"), newNotes);
        QVERIFY(next.startServer());

        RunDownload(next, path);

        QStringList log = next.log();
        QVERIFY2(log.contains(QStringLiteral("Copied \"zp4fwnotes.rtf\" from Halvex")), qPrintable(log.join('\n')));
        QVERIFY(log.contains(CountLine(path, 1)));
        QCOMPARE(next.entries(), (QStringList{"zp4fw0108.hex", "zp4fw0109.hex", "zp4fwnotes.rtf"}));
        QCOMPARE(next.local(QStringLiteral("zp4fwnotes.rtf")), newNotes);
        QVERIFY(next.w->ShowReleaseNotes());
        QCOMPARE(next.desk.rec->urls.size(), 1);
        QFile shown(QUrl(next.desk.rec->urls.first()).toLocalFile());
        QVERIFY(shown.open(QIODevice::ReadOnly));
        QCOMPARE(shown.readAll(), newNotes);

        // The folder is complete now.
        RunDownload(next, path);

        log = next.log();
        QCOMPARE(Count(log, QStringLiteral("Copied \"zp4fwnotes.rtf\" from Halvex")), 1);
        QCOMPARE(Count(log, QStringLiteral("Your folder has the most recent ZP4 firmware files from Halvex.")), 1);
        QCOMPARE(next.local(QStringLiteral("zp4fwnotes.rtf")), newNotes);
    }

    // A server with no release notes at all: the new firmware is kept beside
    // the notes the folder had (older ones, or none), and the log says, also
    // without verbose logging, that the server has none for it; each later
    // copy finds the folder current and says so again, until the server
    // has notes: the next copy then brings them. Either download.
    void serverWithoutReleaseNotes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("folderNotes");   // the folder had release notes before
        for (const char *path : {"curl", "kit"}) {
            QTest::addRow("%s, older notes in the folder", path) << QString::fromLatin1(path) << true;
            QTest::addRow("%s, no notes in the folder", path) << QString::fromLatin1(path) << false;
        }
    }
    void serverWithoutReleaseNotes()
    {
        QFETCH(QString, path);
        QFETCH(bool, folderNotes);
        const QByteArray oldNotes = "{\\rtf1 notes 01.08}";
        const QString noNotes = folderNotes ? QStringLiteral("The Halvex server has no release notes for firmware "
                                                             "revision 01.09. The release notes in the folder are "
                                                             "those of an older revision.")
                                            : QStringLiteral("The Halvex server has no release notes for firmware "
                                                             "revision 01.09.");
        const QString current = QStringLiteral("Your folder has the most recent ZP4 firmware files from Halvex.");
        Bench bench;
        Globals::m_Verbose = false;
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
        if (folderNotes)
            bench.putLocal(QStringLiteral("zp4fwnotes.rtf"), oldNotes);
        bench.w->Checklocalfiles();
        bench.server.put(QStringLiteral("zp4fw0109.hex"), ValidHex());
        QVERIFY(bench.startServer());

        RunDownload(bench, path);

        const QStringList withNotes{"zp4fw0108.hex", "zp4fw0109.hex", "zp4fwnotes.rtf"};
        const QStringList withoutNotes{"zp4fw0108.hex", "zp4fw0109.hex"};
        QCOMPARE(bench.entries(), folderNotes ? withNotes : withoutNotes);
        QCOMPARE(bench.local(QStringLiteral("zp4fwnotes.rtf")), folderNotes ? oldNotes : QByteArray("<absent>"));
        QCOMPARE(bench.w->MCUavailableText->text(), QStringLiteral("01.09"));
        QStringList log = bench.log();
        QVERIFY2(Count(log, noNotes) == 1, qPrintable(log.join('\n')));
        QVERIFY(log.indexOf(noNotes) < log.indexOf(CountLine(path, 1)));

        // Nothing newer on the server: the folder is current, and its newest
        // firmware still has no notes of its own.
        RunDownload(bench, path);

        log = bench.log();
        QVERIFY2(Count(log, current) == 1, qPrintable(log.join('\n')));
        QCOMPARE(Count(log, noNotes), 2);
        QCOMPARE(bench.entries(), folderNotes ? withNotes : withoutNotes);

        // The server has the notes now: the next copy brings them.
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes 01.09}");
        RunDownload(bench, path);

        log = bench.log();
        QVERIFY2(Count(log, QStringLiteral("Copied \"zp4fwnotes.rtf\" from Halvex")) == 1, qPrintable(log.join('\n')));
        QCOMPARE(Count(log, noNotes), 2);
        QCOMPARE(bench.local(QStringLiteral("zp4fwnotes.rtf")), QByteArray("{\\rtf1 notes 01.09}"));
    }

    // "View Release Notes" on the new-firmware notice at the end of a
    // download: the download waits on the notice, so the notes open, or the
    // box says they are missing (the server had none); no beep refuses it.
    // Either download.
    void releaseNotesFromTheNoticeAfterADownload_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("notes");   // the server has release notes
        for (const char *path : {"curl", "kit"}) {
            QTest::addRow("%s, notes missing", path) << QString::fromLatin1(path) << false;
            QTest::addRow("%s, notes fetched", path) << QString::fromLatin1(path) << true;
        }
    }
    void releaseNotesFromTheNoticeAfterADownload()
    {
        QFETCH(QString, path);
        QFETCH(bool, notes);
        Bench bench;
        QVERIFY(bench.linkOpen);
        bench.radio.setRevision("01.07");
        bench.server.put(QStringLiteral("zp4fw0109.hex"), ValidHex());
        if (notes)
            bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes 01.09}");
        QVERIFY(bench.startServer());
        int notices = 0;
        bool downloadWaits = false;
        Modal::hooks().exec = [&](QDialog *dialog) {
            auto *notice = qobject_cast<MessageWindowClass *>(dialog);
            if (!notice)
                return int(QDialog::Rejected);
            ++notices;
            downloadWaits = bench.w->WorkRunning();
            notice->PushButton1->click();
            notice->PushButton2->click();
            return int(QDialog::Accepted);
        };

        RunDownload(bench, path);

        QCOMPARE(notices, 1);
        QVERIFY(downloadWaits);
        QCOMPARE(bench.desk.rec->beeps, 1);   // the notice's own
        if (notes) {
            QCOMPARE(bench.desk.boxTexts(), QStringList());
            QCOMPARE(bench.desk.rec->urls.size(), 1);
            QCOMPARE(QUrl(bench.desk.rec->urls.first()).toLocalFile(),
                     FirmwareFiles::FileInFolder(Globals::m_FolderPath, QStringLiteral("zp4fwnotes.rtf")));
            QCOMPARE(bench.local(QStringLiteral("zp4fwnotes.rtf")), QByteArray("{\\rtf1 notes 01.09}"));
        } else {
            QCOMPARE(bench.desk.boxTexts(), QStringList{QStringLiteral("ERROR: File not found! (zp4fwnotes.rtf)")});
            QVERIFY(bench.desk.rec->urls.isEmpty());
        }
        QCOMPARE(bench.w->MCUavailableText->text(), QStringLiteral("01.09"));
        QVERIFY(!bench.w->WorkRunning());
    }

    // After each download the radio is identified again as that download
    // does it: the curl download tries three times, asks a radio in main
    // firmware for its option modules and writes no line for it; the kit's
    // download tries twice, goes by the identification alone and writes the
    // revision and link line.
    void radioCheckAfterEachDownload_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<int>("identifications");
        QTest::addColumn<bool>("optionModules");   // "OM;" asked
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("line");          // "" = no radio line at all
        const QString mainLine = QStringLiteral("ZP4 MCU revision 01.07. RS-232 via 127.0.0.1:%port.");
        const QString silent = QStringLiteral("ZP4 is not responding.");
        const QString other = QStringLiteral("Connected device does not appear to be an Halvex ZP4");
        QTest::newRow("curl, ZP4") << "curl" << "zp4" << 1 << true << "01.07" << "";
        QTest::newRow("curl, silent") << "curl" << "silent" << 3 << false << "--" << silent;
        QTest::newRow("curl, another model") << "curl" << "other" << 1 << true << "N/A" << other;
        QTest::newRow("kit, ZP4") << "kit" << "zp4" << 1 << false << "01.07" << mainLine;
        QTest::newRow("kit, silent") << "kit" << "silent" << 2 << false << "--" << silent;
        // The kit's download does not ask the option modules.
        QTest::newRow("kit, option modules of another model")
            << "kit" << "other" << 1 << false << "01.07" << mainLine;
    }
    void radioCheckAfterEachDownload()
    {
        QFETCH(QString, path);
        QFETCH(QString, radio);
        QFETCH(int, identifications);
        QFETCH(bool, optionModules);
        QFETCH(QString, installed);
        QFETCH(QString, line);
        Bench bench;
        line.replace(QLatin1String("%port"), QString::number(bench.radio.port()));
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.w->Checklocalfiles();
        bench.server.put(QStringLiteral("zp4fw0108.hex"), ValidHex());   // nothing newer
        QVERIFY(bench.startServer());
        std::optional<VirtualClock> clock;   // the waits of a silent radio
        if (radio == QLatin1String("silent")) {
            bench.radio.setMode(FakeRadio::Mode::Silent);
            clock.emplace();
        } else if (radio == QLatin1String("other")) {
            bench.radio.setReply(QByteArrayLiteral("OM;"), QByteArray("OM") + QByteArray(12, '0') + QByteArray("0;"));
        }
        bench.w->SendZP4Button->setEnabled(true);

        RunDownload(bench, path);

        const QList<QByteArray> commands = bench.radio.commands();
        QCOMPARE(int(commands.count(QByteArray("I;"))), identifications);
        QCOMPARE(commands.contains(QByteArray("OM;")), optionModules);
        QCOMPARE(bench.w->MCUinstalledText->text(), installed);
        const QStringList log = bench.log();
        if (line.isEmpty()) {
            QVERIFY2(log.filter(QRegularExpression(QStringLiteral("^ZP4 |^Connected device"))).isEmpty(),
                     qPrintable(log.join('\n')));
        } else {
            QVERIFY2(log.contains(line), qPrintable(log.join('\n')));
        }
        const bool notZP4 = installed == QLatin1String("N/A");
        QCOMPARE(bench.desk.boxTexts(), notZP4 ? QStringList{QStringLiteral("Connected device does not appear\n to be an Halvex ZP4")}
                                               : QStringList{});
        QCOMPARE(bench.w->SendZP4Button->isEnabled(), !notZP4);
    }

    void missingFileIsReportedNotCounted()
    {
        Bench bench;
        bench.server.put(QStringLiteral("zp4fw0108.hex"), ValidHex());   // no release notes on the server
        QVERIFY(bench.startServer());

        bench.w->CopyNewFilesButton->click();

        QCOMPARE(bench.entries(), QStringList{"zp4fw0108.hex"});
        const QStringList log = bench.log();
        QVERIFY(log.contains(QStringLiteral("\"zp4fwnotes.rtf\" was not copied from Halvex. Error: 78")));
        QVERIFY(log.contains(QStringLiteral("Copied 1 files from Halvex.")));
    }

    void refusedWhileAnotherActionHoldsTheLink()
    {
        Bench bench;
        bench.server.put(QStringLiteral("zp4fw0108.hex"), ValidHex());
        QVERIFY(bench.startServer());
        {
            // As when the button is pressed while a radio action waits: the
            // folder is not changed under it.
            const RadioActionScope other(bench.w, RadioAction::RadioCheck);
            bench.w->CopyNewFilesButton->click();
        }
        QCOMPARE(bench.desk.rec->beeps, 1);
        QVERIFY(bench.radio.commands().isEmpty());
        QVERIFY(bench.entries().isEmpty());
        QVERIFY(bench.w->CopyNewFilesButton->isEnabled());
    }

    // ---- the download is a radio action ----

    // "Send Firmware" pressed while the download waits for the server's
    // listing: a beep, no load inside the download, and the download runs to
    // its end.
    void sendFirmwareRefusedWhileDownloading_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("curl") << "curl";
        QTest::newRow("kit") << "kit";
    }
    void sendFirmwareRefusedWhileDownloading()
    {
        QFETCH(QString, path);
        Bench bench;
        QVERIFY(bench.linkOpen);
        bench.radio.setRevision("01.09");   // no new-firmware notice at the end
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());   // a file a load would send
        bench.w->Checklocalfiles();
        bench.server.put(QStringLiteral("zp4fw0109.hex"), ValidHex());
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes 01.09}");
        bench.server.listDelaySeconds = 3;
        QVERIFY(bench.startServer());
        QVERIFY(bench.w->CheckZP4Revisions());   // the radio known to run its main firmware
        bench.radio.clearLog();
        bench.w->SendZP4Button->setEnabled(true);
        // While the listing is pending.
        WhenHolds press([&] { return Fetching(bench); }, [&] { bench.w->SendZP4Button->click(); });

        RunDownload(bench, path);

        QVERIFY(press.done());
        QVERIFY2(!bench.radio.rawReceived().contains("LD;"), bench.radio.rawReceived().constData());
        QCOMPARE(bench.desk.rec->beeps, 1);
        QVERIFY(!bench.w->SendAllTimer->isActive());
        QCOMPARE(bench.entries(), (QStringList{"zp4fw0108.hex", "zp4fw0109.hex", "zp4fwnotes.rtf"}));
        const QStringList log = bench.log();
        QVERIFY2(log.contains(CountLine(path, 2)), qPrintable(log.join('\n')));
        QCOMPARE(bench.w->MCUavailableText->text(), QStringLiteral("01.09"));
        QCOMPARE(bench.w->MCUinstalledText->text(), QStringLiteral("01.09"));
        QVERIFY(!bench.w->WorkRunning());
    }

    // "Default", "Browse" and the folder field between the firmware file and
    // its release notes: each beeps and leaves the folder as it is; both
    // files land in the folder the download started with.
    void folderControlsRefusedWhileDownloading_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("control");
        for (const char *path : {"curl", "kit"})
            for (const char *control : {"Default", "Browse", "folder field"})
                QTest::addRow("%s, %s", path, control) << QString::fromLatin1(path) << QString::fromLatin1(control);
    }
    void folderControlsRefusedWhileDownloading()
    {
        QFETCH(QString, path);
        QFETCH(QString, control);
        Bench bench;
        bench.radio.setRevision("01.09");
        const QString taken = Globals::m_FolderPath;
        bench.w->FolderPath->setText(FirmwareFiles::DisplayFolderForm(taken));
        const QString home = bench.desk.home.path();
        const QString other = QDir(home).filePath(QStringLiteral("other"));
        QVERIFY(QDir().mkpath(other));
        const QString defaultFolder = QDir(home).filePath(FirmwareFiles::DefaultFolderUnderHome());
        bench.server.put(QStringLiteral("zp4fw0109.hex"), ValidHex());
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes 01.09}");
        QVERIFY(bench.startServer());
        int dialogs = 0;
        Modal::hooks().exec = [&](QDialog *dialog) {
            ++dialogs;
            auto *files = qobject_cast<QFileDialog *>(dialog);
            if (!files)
                return int(QDialog::Rejected);
            files->setDirectory(home);
            files->selectFile(QStringLiteral("other"));
            return int(QDialog::Accepted);
        };
        const auto act = [&] {
            if (control == QLatin1String("Default")) {
                bench.w->DefaultButton->click();
            } else if (control == QLatin1String("Browse")) {
                bench.w->BrowseButton->click();
            } else {
                bench.w->FolderPath->setText(other);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                bench.w->FolderPath_KeyDown(&enter);
            }
        };
        // Once the firmware file has arrived, before its release notes.
        WhenHolds between([&] { return bench.log().contains(QStringLiteral("Copied \"zp4fw0109.hex\" from Halvex")); },
                          act);

        RunDownload(bench, path);

        QVERIFY(between.done());
        QCOMPARE(bench.desk.rec->beeps, 1);
        QCOMPARE(dialogs, 0);
        QCOMPARE(Globals::m_FolderPath, taken);
        QCOMPARE(bench.w->FolderPath->text(), FirmwareFiles::DisplayFolderForm(taken));
        QCOMPARE(bench.entries(), (QStringList{"zp4fw0109.hex", "zp4fwnotes.rtf"}));
        QCOMPARE(bench.local(QStringLiteral("zp4fwnotes.rtf")), QByteArray("{\\rtf1 notes 01.09}"));
        QCOMPARE(QDir(other).entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(!QFileInfo::exists(QDir(defaultFolder).filePath(QStringLiteral("zp4fwnotes.rtf"))));
        const QStringList log = bench.log();
        QVERIFY2(log.contains(CountLine(path, 2)), qPrintable(log.join('\n')));
        QVERIFY(!bench.w->ZP4RevisionsTimer->isActive() && !bench.w->NewRevisionsTimer->isActive());
    }

    // ---- time limits ----

    // The listing has a limit on its whole run; a transfer only on silence:
    // curl gives it up when less than a byte a second arrives for the
    // transfer's time-out, however long the transfer takes.
    void curlLimits()
    {
        Bench bench;
        const QString record = bench.desk.home.filePath(QStringLiteral("arguments"));
        Download::m_CurlProgram = WriteCurl(bench.desk.home.path(), RecordArguments(record), "echo zp4fw0109.hex",
                                            RecordArguments(record));
        QVERIFY(!Download::m_CurlProgram.isEmpty());

        bench.w->CopyNewFilesButton->click();

        QCOMPARE(bench.entries(), (QStringList{"zp4fw0109.hex", "zp4fwnotes.rtf"}));
        const QList<QStringList> runs = RecordedRuns(record);
        QCOMPARE(runs.size(), 3);   // the listing, the firmware, its release notes
        const QStringList listing = runs.at(0);
        QVERIFY(listing.contains(QStringLiteral("-l")));
        QCOMPARE(OptionValue(listing, QStringLiteral("--max-time")), QStringLiteral("60"));
        QCOMPARE(OptionValue(listing, QStringLiteral("--connect-timeout")), QStringLiteral("20"));
        for (const QStringList &transfer : {runs.at(1), runs.at(2)}) {
            QVERIFY2(!transfer.contains(QStringLiteral("--max-time")), qPrintable(transfer.join(' ')));
            QCOMPARE(OptionValue(transfer, QStringLiteral("--speed-limit")), QStringLiteral("1"));
            QCOMPARE(OptionValue(transfer, QStringLiteral("--speed-time")), QStringLiteral("60"));
            QCOMPARE(OptionValue(transfer, QStringLiteral("--connect-timeout")), QStringLiteral("20"));
        }
    }

    // The real curl and a server that sends slowly but steadily: a transfer
    // that takes longer than its time-out still arrives whole.
    void realCurlOverASlowLink()
    {
        Bench bench;
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.w->Checklocalfiles();
        QByteArray notes = "{\\rtf1 ";
        while (notes.size() < 12000)
            notes += "Release notes of revision 01.09, a long line of them. ";
        notes += '}';
        bench.server.put(QStringLiteral("zp4fw0109.hex"), ValidHex());
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), notes);
        bench.server.rateBytesPerSecond = 4000;   // the notes take about two seconds
        QVERIFY(bench.startServer());
        Download::m_TransferTimeout = 1;
        QElapsedTimer clock;
        clock.start();

        bench.w->CopyNewFilesButton->click();

        const QStringList log = bench.log();
        QVERIFY2(log.contains(QStringLiteral("Copied 2 files from Halvex.")), qPrintable(log.join('\n')));
        QCOMPARE(bench.local(QStringLiteral("zp4fwnotes.rtf")), notes);
        QVERIFY(clock.elapsed() > 1000);   // longer than the time-out, or it showed nothing
    }

    // ---- the trace turned into log lines ----

    void traceLines()
    {
        Bench bench;
        Download::m_CurlProgram = WriteFakeCurl(bench.desk.home.path());
        QVERIFY(!Download::m_CurlProgram.isEmpty());
        Globals::m_Verbose = true;

        bench.w->CopyNewFilesButton->click();

        const QStringList log = bench.log();
        // The line cut in two is logged whole, once per run.
        QCOMPARE(Count(log, QStringLiteral("* Trying 127.0.0.1...")), 2);
        QVERIFY(!log.contains(QStringLiteral("* Conn")));
        QCOMPARE(Count(log, QStringLiteral("Connected to Halvex server.")), 1);
        QCOMPARE(Count(log, QStringLiteral("> PASS ********")), 2);
        QVERIFY(!AnyContains(log, QStringLiteral("secret")));
        QVERIFY(!AnyContains(log, QStringLiteral("#")));
        QVERIFY(log.contains(QStringLiteral("< 150 Opening BINARY mode data connection for zp4fw0108.hex (13 bytes).")));
        QCOMPARE(Count(log, QStringLiteral("Copied \"zp4fw0108.hex\" from Halvex")), 1);
        // A run's last line counts even without a line feed, apart from the next run's.
        QCOMPARE(Count(log, QStringLiteral("last line without end")), 2);
        QCOMPARE(bench.entries(), (QStringList{"zp4fw0108.hex", "zp4fwnotes.rtf"}));
    }

    // Trace lines keep their order also when more output arrives while they
    // are being logged (each status line lets events run).
    void traceLinesKeepTheirOrder()
    {
        Bench bench;
        // Each run writes two lines, and its third only once the test says
        // so; it then marks that the third is on its way.
        const QString go = bench.desk.home.filePath(QStringLiteral("go"));
        const QString sent = bench.desk.home.filePath(QStringLiteral("sent"));
        const QByteArray goPath = go.toLocal8Bit();
        const QByteArray sentPath = sent.toLocal8Bit();
        Download::m_CurlProgram = WriteCurl(bench.desk.home.path(), QByteArray(), "echo zp4fw0109.hex",
                                            "printf '< 220 first\\n< 230 second\\n' >&2;"
                                            " while [ ! -e '" + goPath + "' ]; do sleep 0.01; done; rm -f '" + goPath + "';"
                                            " printf '< 226 third\\n' >&2; touch '" + sentPath + "'");
        QVERIFY(!Download::m_CurlProgram.isEmpty());
        Globals::m_Verbose = true;
        // While the first line is being logged, the third arrives: the log
        // lets events run with it waiting behind the second.
        int formed = 0;
        connect(bench.w->StatusField, &QTextEdit::textChanged, this, [&] {
            if (!bench.w->StatusField->toPlainText().endsWith(QLatin1String("< 220 first\n")) || QFile::exists(go))
                return;
            QFile::remove(sent);
            QFile(go).open(QIODevice::WriteOnly);
            QElapsedTimer guard;   // against a stand-in that never answers
            guard.start();
            while (!QFile::exists(sent) && guard.elapsed() < 10000)
                QThread::msleep(1);
            if (QFile::exists(sent))
                ++formed;
            QFile::remove(sent);
        });

        bench.w->CopyNewFilesButton->click();

        QCOMPARE(formed, 2);   // in both runs
        const QStringList trace = bench.log().filter(QRegularExpression(QStringLiteral("^< 2")));
        const QStringList run{"< 220 first", "< 230 second", "< 226 third"};
        QCOMPARE(trace, run + run);   // the firmware, then the release notes
    }

    // ---- a close or quit while a download runs ----

    // Ctrl+Q while the firmware file trickles in at 300 bytes a second, 4 s
    // into its transfer, or the window's close while the server holds back
    // its listing: either download ends its transfer at once, leaves the
    // folder as it was, reports nothing as copied, checks no radio, opens
    // nothing, and the program ends.
    void closeEndsTheDownload_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("phase");   // "transfer": Ctrl+Q 4 s in; "listing": close() 1 s in
        for (const char *path : {"curl", "kit"})
            for (const char *phase : {"transfer", "listing"})
                QTest::addRow("%s, %s", path, phase) << QString::fromLatin1(path) << QString::fromLatin1(phase);
    }
    void closeEndsTheDownload()
    {
        QFETCH(QString, path);
        QFETCH(QString, phase);
        const bool transfer = phase == QLatin1String("transfer");
        Bench bench;
        QVERIFY(bench.linkOpen);
        bench.radio.setRevision("01.07");   // a check would find 01.09 newer and show the notice
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.putLocal(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes 01.08}");
        bench.w->Checklocalfiles();
        const QStringList before = bench.entries();
        // About 17 KB: half a minute and more at the server's pace.
        const QByteArray firmware = HexText::FromImage(HexText::FirmwareImage(3), 0x0800, 0x2000);
        bench.server.put(QStringLiteral("zp4fw0109.hex"), firmware);
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes 01.09}");
        if (transfer)
            bench.server.rateBytesPerSecond = 300;
        else
            bench.server.listDelaySeconds = 12;
        QVERIFY(bench.startServer());
        int notices = 0;
        Modal::hooks().exec = [&](QDialog *dialog) {
            if (qobject_cast<MessageWindowClass *>(dialog))
                ++notices;
            return int(QDialog::Rejected);
        };
        const auto running = [&] {
            if (path == QLatin1String("curl"))
                return bench.w->MyShell->state() == QProcess::Running && bench.w->bGettingDIR != transfer;
            return FTP::Session && FTP::Session->Busy()
                   && (!transfer || Globals::FTPFile == QLatin1String("zp4fw0109.hex"));
        };
        QElapsedTimer since;   // since the part began
        QElapsedTimer asked;   // since the close or quit
        WhenHolds close(
            [&] {
                if (!since.isValid() && running())
                    since.start();
                return since.isValid() && since.elapsed() >= (transfer ? 4000 : 1000);
            },
            [&] {
                asked.start();
                if (transfer)
                    bench.w->FileQuit()->trigger();   // Ctrl+Q
                else
                    bench.w->close();
            });
        qint64 endedAfter = -1;
        WhenHolds ended([&] { return !bench.desk.rec->quits.isEmpty(); }, [&] { endedAfter = asked.elapsed(); });

        RunDownload(bench, path);
        QTRY_VERIFY_WITH_TIMEOUT(ended.done(), 30000);

        QVERIFY(close.done());
        QVERIFY2(endedAfter < 8000, qPrintable(QString::number(endedAfter)));
        QCOMPARE(bench.desk.rec->quits, QList<int>{0});
        QCOMPARE(bench.entries(), before);
        QCOMPARE(bench.local(QStringLiteral("zp4fw0108.hex")), ValidHex());
        QCOMPARE(bench.local(QStringLiteral("zp4fwnotes.rtf")), QByteArray("{\\rtf1 notes 01.08}"));
        const QStringList log = bench.log();
        QCOMPARE(Count(log, QStringLiteral("The ZP4 Utility will close when the running radio action has ended.")), 1);
        QVERIFY2(log.filter(QRegularExpression(QStringLiteral("^Copied|^Unable|was not copied|Ready"))).isEmpty(),
                 qPrintable(log.join('\n')));
        QVERIFY(bench.radio.commands().isEmpty());   // no radio check
        QCOMPARE(notices, 0);
        QCOMPARE(bench.desk.boxTexts(), QStringList());
    }

    // A close asked while the radio check after a download runs waits for
    // that check, which ends after the exchange in progress (here the
    // identification: no revision, serial number or option modules asked,
    // no further try) and opens nothing: no new-firmware notice, no
    // not-a-ZP4 box; the log still says what the radio answered.
    void closeDuringTheRadioCheck_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("line");   // how the line about the radio begins; empty: no such line
        const QString unread = QStringLiteral("ZP4 MCU revision --. RS-232 via 127.0.0.1:");
        const QString silent = QStringLiteral("ZP4 is not responding.");
        QTest::newRow("curl, older firmware in the radio") << "curl" << "zp4" << QString();
        QTest::newRow("kit, older firmware in the radio") << "kit" << "zp4" << unread;
        for (const char *path : {"curl", "kit"})
            QTest::addRow("%s, silent radio", path) << QString::fromLatin1(path) << "silent" << silent;
        QTest::newRow("curl, another model") << "curl" << "other" << QString();
    }
    void closeDuringTheRadioCheck()
    {
        QFETCH(QString, path);
        QFETCH(QString, radio);
        QFETCH(QString, line);
        Bench bench;
        QVERIFY(bench.linkOpen);
        bench.radio.setRevision("01.07");
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.w->Checklocalfiles();
        bench.server.put(QStringLiteral("zp4fw0109.hex"), ValidHex());
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes 01.09}");
        QVERIFY(bench.startServer());
        if (radio == QLatin1String("silent"))
            bench.radio.setMode(FakeRadio::Mode::Silent);
        else if (radio == QLatin1String("other"))
            bench.radio.setReply(QByteArrayLiteral("OM;"), QByteArray("OM") + QByteArray(12, '0') + QByteArray("0;"));
        bench.radio.setDelayFor(QByteArrayLiteral("I;"), 200);   // the close arrives while it answers
        int notices = 0;
        Modal::hooks().exec = [&](QDialog *dialog) {
            if (qobject_cast<MessageWindowClass *>(dialog))
                ++notices;
            return int(QDialog::Rejected);
        };
        WhenHolds close([&] { return bench.radio.commands().contains(QByteArray("I;")); },
                        [&] { bench.w->close(); });

        RunDownload(bench, path);
        QTRY_VERIFY(!bench.desk.rec->quits.isEmpty());

        QVERIFY(close.done());
        QCOMPARE(bench.radio.commands(), QList<QByteArray>{"I;"});   // nothing after the exchange in progress
        QCOMPARE(notices, 0);
        QCOMPARE(bench.desk.boxTexts(), QStringList());
        const QStringList log = bench.log();
        if (!line.isEmpty())
            QVERIFY2(!log.filter(QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(line))).isEmpty(),
                     qPrintable(log.join('\n')));
        QVERIFY(!log.contains(QStringLiteral("New firmware is available for your ZP4")));
        QVERIFY(!log.contains(QStringLiteral("Connected device does not appear to be an Halvex ZP4")));
        QVERIFY(log.contains(CountLine(path, 2)));   // the download had ended well
        QCOMPARE(bench.entries(), (QStringList{"zp4fw0108.hex", "zp4fw0109.hex", "zp4fwnotes.rtf"}));
        QCOMPARE(bench.desk.rec->quits, QList<int>{0});
    }

    // ---- the setting ----

    void serverSettingComesFromThePreferences()
    {
        {
            ConnectionTest::Desk desk;
            desk.writeAcceptedPrefs({QStringLiteral("FTPServer"), QStringLiteral("ftp://127.0.0.1:1")});
            desk.start();
            QCOMPARE(Download::m_FTPServer, QStringLiteral("ftp://127.0.0.1:1"));
            Window1()->close();
            QCOMPARE(desk.pref(QStringLiteral("FTPServer")), QStringLiteral("ftp://127.0.0.1:1"));
        }
        Download::m_FTPServer = QStringLiteral("changed");
        {
            ConnectionTest::Desk fresh;
            fresh.writeAcceptedPrefs();
            fresh.start();
            QCOMPARE(Download::m_FTPServer, Download::DefaultServer());
            QVERIFY(Download::m_FTPServer.startsWith(QLatin1String("ftp://")));
            Window1()->close();
            QCOMPARE(fresh.pref(QStringLiteral("FTPServer")), QStringLiteral("<absent>"));   // hidden until set
        }
    }
};

QTEST_MAIN(TestDownload)
#include "tst_download.moc"
