// "Copy New Files from Halvex": curl against a real FTP server on 127.0.0.1,
// the choice of the file, what lands in the firmware folder (only checked
// files, under their own names), the reports, the time-outs, hostile listing
// names, and the radio status refresh afterwards.
#include "firmware/DownloadBench.h"

#include <QFile>
#include <QRegularExpression>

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

// A stand-in for curl: answers the listing with one name and "fetches" a
// firmware file while writing a trace in pieces, a line cut in two, a
// password, a progress bar and a line holding "#".
QString WriteFakeCurl(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("fake-curl"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("#!/bin/sh\n"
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
               "printf ':00000001FF\\n' > \"$out\"\n"
               "printf 'last line without end' >&2\n"
               "exit 0\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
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
        QCOMPARE(Download::CleanListing(QStringLiteral("\r###### 100.0%\nzp4fw0108.hex\n\n")), QStringLiteral("zp4fw0108.hex"));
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
        QVERIFY(bench.startServer());

        bench.w->CopyNewFilesButton_Action();

        QCOMPARE(bench.entries(), QStringList{"zp4fw0108.hex"});
        QCOMPARE(bench.local(QStringLiteral("zp4fw0108.hex")), QByteArray("local copy"));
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

        QCOMPARE(bench.entries(), (QStringList{"zp4fw0108.hex", "zp4fwnotes.rtf"}));
        QCOMPARE(bench.w->MCUavailableText->text(), QStringLiteral("01.08"));
        const QStringList log = bench.log();
        QVERIFY2(AnyContains(log, QStringLiteral("\"zp4fw0109.hex\" verification failed")), qPrintable(log.join('\n')));
        // The server announced the transfer; it is not reported as copied.
        QVERIFY(!log.contains(QStringLiteral("Copied \"zp4fw0109.hex\" from Halvex")));
        QVERIFY(log.contains(QStringLiteral("Copied 1 files from Halvex.")));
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
            const Window1Class::OperationScope other(bench.w);
            bench.w->CopyNewFilesButton->click();
        }
        QCOMPARE(bench.desk.rec->beeps, 1);
        QVERIFY(bench.radio.commands().isEmpty());
        QVERIFY(bench.entries().isEmpty());
        QVERIFY(bench.w->CopyNewFilesButton->isEnabled());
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
