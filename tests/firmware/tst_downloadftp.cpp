// The download through the FTP client kit (started by FTPTimer only) against
// a real FTP server on 127.0.0.1, and the status object that turns the kit's
// reports into the two flags and activity-log lines.
#include "firmware/DownloadBench.h"
#include "firmware/DownloadFtp.h"

using namespace DownloadTest;

namespace {

// Matches a substring inside any line, unlike QStringList::contains, which needs a whole-line
// match, so a fragment of the password anywhere in a logged line is caught. An empty list gives
// false.
bool AnyContains(const QStringList &lines, const QString &text)
{
    for (const QString &line : lines)
        if (line.contains(text))
            return true;
    return false;
}

// Lets events run until the log holds "Ready": the logoff is confirmed from
// the event loop, during the radio refresh or after the download returned.
bool WaitForReady(Bench &bench)
{
    // Polls for at most 10000 ms of wall time, handing the event loop up to 10 ms per pass, so it
    // returns soon after "Ready" is logged. On timeout it prints the whole log with qWarning so
    // the failed run shows how far the download got.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        // This is a whole-line match: a line that only contains "Ready" inside other text does not
        // count.
        if (bench.log().contains(QLatin1String("Ready")))
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    qWarning() << bench.log();
    return false;
}

} // namespace

// Qt Test runs each private slot as a test, calling init before it and cleanup after it. A *_data
// slot feeds rows to the slot of the same name.
class TestDownloadFtp : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Clearing mRETR makes the first RETR response of every test count as the first of the
        // run, which firstRetrOfTheRunShowsTheFolder relies on. The 60-second timeout is restored
        // because silentServerEndsThroughTheTimeOut lowers it to 1.
        Globals::mRETR = false;
        FTP::m_TimeoutSeconds = 60;
    }
    // Resets the shared FTP::Session after every test, so no test starts with what the previous
    // one left in it.
    void cleanup() { FTP::Session.reset(); }

    // ---- the status object ----

    void formatBytes_data()
    {
        // The rows trace the unit thresholds. Up to 1024 stays in bytes, and so do negative
        // counts. Above that comes whole kilobytes, rounded: 1600/1024 = 1.5625 gives "2 KB". Even
        // 1048576 is still "1024 KB". Only past 1024*1024 is it megabytes with one decimal:
        // 1572864/1048576 = 1.5 gives "1.5 MB".
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 bytes";
        QTest::newRow("negative") << qint64(-5) << "-5 bytes";
        QTest::newRow("1024") << qint64(1024) << "1024 bytes";
        QTest::newRow("1025") << qint64(1025) << "1 KB";
        QTest::newRow("1600") << qint64(1600) << "2 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1024 KB";
        QTest::newRow("1048577") << qint64(1048577) << "1.0 MB";
        QTest::newRow("1572864") << qint64(1572864) << "1.5 MB";
    }
    void formatBytes()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        // A null parent is enough, since FormatBytes uses no window.
        FTPStatusClass status(nullptr);
        QCOMPARE(status.FormatBytes(count), text);
    }

    void callbacks_data()
    {
        // Each row gives the callback to call (S success, E error, R server response, T status),
        // the message, the verbose flag, the single log line expected, and both flags afterwards.
        // Successes and errors set FTPDone, and only errors set FTPError. Responses and status
        // texts set neither.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("verbose");
        QTest::addColumn<QString>("logged");   // "" = nothing
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("error");
        // The success row logs the name held in Globals::FTPFile, set below, not a name taken from
        // the message, and the match on the message ignores letter case.
        const QString notes = QStringLiteral("Copied \"zp4fwnotes.rtf\" from Halvex");
        QTest::newRow("file done") << "S" << "File Transfer Complete." << false << notes << true << false;
        QTest::newRow("file done, any case") << "S" << "file transfer complete." << false << notes << true << false;
        QTest::newRow("connected") << "S" << "Connected to Halvex server." << false << "Connected to Halvex server." << true << false;
        // A confirmed logoff is logged as "Ready", which WaitForReady and the download tests look
        // for.
        QTest::newRow("logoff") << "S" << "Logoff Complete." << false << "Ready" << true << false;
        QTest::newRow("directory, quiet") << "S" << "Directory Change Complete." << false << "" << true << false;
        QTest::newRow("directory, verbose") << "S" << "Directory Change Complete." << true << "Directory Change Complete." << true << false;
        QTest::newRow("error, quiet") << "E" << "Couldn't connect (error 7)" << false << "" << true << true;
        QTest::newRow("error, verbose") << "E" << "Couldn't connect (error 7)" << true << "Couldn't connect (error 7)" << true << true;
        // Even in verbose mode an empty response logs nothing.
        QTest::newRow("response empty") << "R" << "" << true << "" << false << false;
        QTest::newRow("response, verbose") << "R" << "226 Transfer complete." << true << "226 Transfer complete." << false << false;
        // The PASS argument is masked in the log, while the command word is kept.
        QTest::newRow("password") << "R" << "PASS someone@example.com" << true << "PASS ********" << false << false;
        QTest::newRow("connecting notice")
            << "T" << "Connecting to 127.0.0.1. Please be patient, this takes a few seconds." << false
            << "Connecting to 127.0.0.1. Please be patient, this takes a few seconds." << false << false;
        // Only the connecting notice is logged without verbose. Other status texts are dropped.
        QTest::newRow("other status, quiet") << "T" << "Getting the file list" << false << "" << false << false;
    }
    void callbacks()
    {
        QFETCH(QString, call);
        QFETCH(QString, message);
        QFETCH(bool, verbose);
        QFETCH(QString, logged);
        QFETCH(bool, done);
        QFETCH(bool, error);
        // The status object writes into the window's activity log, which Desk::logLines reads back
        // for the comparison.
        ConnectionTest::Desk desk;
        Window1Class *w = ConnectionTest::ReadyWindow();
        Download::m_FTPServer = QStringLiteral("ftp://127.0.0.1:2121");
        Globals::m_Verbose = verbose;
        Globals::FTPFile = QStringLiteral("zp4fwnotes.rtf");
        FTPStatusClass status(nullptr);
        if (call == QLatin1String("S"))
            status.Successful_FTP(message);
        else if (call == QLatin1String("E"))
            status.Error_FTP(message);
        else if (call == QLatin1String("R"))
            status.Response_FTP(message);
        else
            status.Status_FTP(message);
        // The log holds at most one line per callback, and no line at all when the row expects "".
        QCOMPARE(ConnectionTest::Desk::logLines(w), logged.isEmpty() ? QStringList() : QStringList{logged});
        QCOMPARE(Globals::FTPDone, done);
        QCOMPARE(Globals::FTPError, error);
        // Puts the default server back so later tests do not start against this address.
        Download::m_FTPServer = Download::DefaultServer();
    }

    void firstRetrOfTheRunShowsTheFolder()
    {
        ConnectionTest::Desk desk;
        Window1Class *w = ConnectionTest::ReadyWindow();
        // The folder is shown in quotes exactly as stored, closing slash included.
        Globals::m_FolderPath = QStringLiteral("/tmp/fw/");
        FTPStatusClass status(nullptr);
        status.Response_FTP(QStringLiteral("RETR zp4fw0108.hex"));
        // mRETR is now set, so a second RETR adds no line unless verbose is on.
        status.Response_FTP(QStringLiteral("RETR zp4fwnotes.rtf"));   // verbose-only from now on
        QCOMPARE(ConnectionTest::Desk::logLines(w), QStringList{QStringLiteral("Copying files to \"/tmp/fw/\"")});
        QVERIFY(Globals::mRETR);
        Globals::m_Verbose = true;
        // Once verbose is on, the response is echoed as received, lower case included.
        status.Response_FTP(QStringLiteral("retr zp4fw0109.hex"));
        QCOMPARE(ConnectionTest::Desk::logLines(w).last(), QStringLiteral("retr zp4fw0109.hex"));
    }

    // ---- the download ----

    void fetchesVerifiesAndReports()
    {
        Bench bench;
        // The radio link must be open, because the expected log ends with the installed revision
        // read over it.
        QVERIFY(bench.linkOpen);
        // The server offers an older and a newer firmware, with the newer one named in capitals,
        // plus the notes. startServer also lists two names with a parent path or a ';'. Only the
        // newest firmware and the notes must arrive, with the name's letter case kept, and the
        // listed-only names must leave no file.
        bench.server.put(QStringLiteral("zp4fw0107.hex"), ValidHex());
        bench.server.put(QStringLiteral("ZP4FW0108.HEX"), ValidHex());
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes}");
        QVERIFY(bench.startServer({QStringLiteral("../zp4fw0999.hex"), QStringLiteral("zp4fw0998;x.hex")}));

        // The download is started the way the program starts it. The test then waits for "Ready",
        // because the logoff line can come from the event loop after this call returns.
        bench.w->FTPTimer_Action();
        QVERIFY(WaitForReady(bench));

        QCOMPARE(bench.entries(), (QStringList{"ZP4FW0108.HEX", "zp4fwnotes.rtf"}));
        QCOMPARE(bench.local(QStringLiteral("ZP4FW0108.HEX")), ValidHex());
        const QString folder = QLatin1Char('"') + Globals::m_FolderPath + QLatin1Char('"');
        const QStringList expected{
            QStringLiteral("Connecting to 127.0.0.1. Please be patient, this takes a few seconds."),
            QStringLiteral("Connected to Halvex server."),
            QStringLiteral("Copying files to ") + folder,
            QStringLiteral("Copied \"ZP4FW0108.HEX\" from Halvex"),
            QStringLiteral("Copied \"zp4fwnotes.rtf\" from Halvex"),
            QStringLiteral("Copied 2 files from Halvex to ") + folder,
            QStringLiteral("ZP4 MCU revision 01.07. RS-232 via 127.0.0.1:%1.").arg(bench.radio.port()),
            QStringLiteral("New firmware is available for your ZP4"),
        };
        QStringList log = bench.log();
        // Exactly one "Ready" is required. It is removed before the ordered comparison because
        // where it lands depends on when the logoff is confirmed.
        QCOMPARE(log.removeAll(QStringLiteral("Ready")), 1);
        QCOMPARE(log, expected);
        // Available 01.08 is the display form of the fetched 0108 file, and 01.07 comes from the
        // radio. Newer firmware enables the copy button, and no message box may appear on success.
        QCOMPARE(bench.w->MCUavailableText->text(), QStringLiteral("01.08"));
        QCOMPARE(bench.w->MCUinstalledText->text(), QStringLiteral("01.07"));
        QVERIFY(bench.w->CopyNewFilesButton->isEnabled());
        QVERIFY(bench.desk.rec->boxes.isEmpty());
    }

    void passwordNeverLogged()
    {
        Bench bench;
        bench.server.put(QStringLiteral("zp4fw0108.hex"), ValidHex());
        QVERIFY(bench.startServer());
        // Verbose mode logs every server response, the PASS command included, so masking is what
        // keeps the password out.
        Globals::m_Verbose = true;
        FTP::m_Password = QStringLiteral("owner@example.org");
        bench.w->FTPTimer_Action();
        QVERIFY(WaitForReady(bench));
        // The password is restored before the checks, because a failing QVERIFY leaves the slot at
        // once.
        FTP::m_Password = QStringLiteral("ftp@example.com");
        QVERIFY(bench.log().contains(QStringLiteral("PASS ********")));
        QVERIFY(!AnyContains(bench.log(), QStringLiteral("owner@")));
    }

    void upToDate()
    {
        Bench bench;
        // The notes are written after the firmware, so they count as that firmware's own notes.
        // Checklocalfiles reads the folder before the server is started.
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.putLocal(QStringLiteral("zp4fwnotes.rtf"), "local notes");   // stored after their firmware
        bench.w->Checklocalfiles();
        bench.server.put(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes}");
        QVERIFY(bench.startServer());
        bench.w->FTPTimer_Action();
        QVERIFY(WaitForReady(bench));
        QCOMPARE(bench.entries(), (QStringList{"zp4fw0108.hex", "zp4fwnotes.rtf"}));
        // The local notes keep their content, so the server's copy did not replace them.
        QCOMPARE(bench.local(QStringLiteral("zp4fwnotes.rtf")), QByteArray("local notes"));
        QVERIFY(bench.log().contains(QStringLiteral("Your folder has the most recent ZP4 firmware files from Halvex.")));
    }

    void corruptFileThreeAttempts()
    {
        Bench bench;
        bench.putLocal(QStringLiteral("zp4fw0108.hex"), ValidHex());
        bench.w->Checklocalfiles();
        // The server's newer 0109 is not valid Intel HEX, so every fetch of it fails verification.
        bench.server.put(QStringLiteral("zp4fw0109.hex"), "not Intel HEX\r\n");
        bench.server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes}");
        QVERIFY(bench.startServer());

        bench.w->FTPTimer_Action();
        QVERIFY(WaitForReady(bench));

        // No staging folder left, and no release notes without their firmware.
        QCOMPARE(bench.entries(), QStringList{"zp4fw0108.hex"});
        const QStringList log = bench.log();
        // Each of three attempts fails verification and deletes the file, and a single "Unable to
        // copy" line follows the last one.
        QCOMPARE(log.count(QStringLiteral("\"zp4fw0109.hex\" verification failed")), 3);
        QCOMPARE(log.count(QStringLiteral("Deleted file \"zp4fw0109.hex\"")), 3);
        QCOMPARE(log.count(QStringLiteral("Unable to copy file \"zp4fw0109.hex\"")), 1);
        // Only what arrived counts.
        QVERIFY(log.contains(QStringLiteral("Copied 0 files from Halvex to \"") + Globals::m_FolderPath + QLatin1Char('"')));
        // The available revision stays the folder's 01.08, since 0109 never arrived.
        QCOMPARE(bench.w->MCUavailableText->text(), QStringLiteral("01.08"));
    }

    void failures_data()
    {
        // Row 0 points the server at a closed loopback port, so logon fails. Row 1 runs the server
        // without its firmware folder, so the directory change fails.
        QTest::addColumn<int>("what");
        QTest::addColumn<QString>("box");
        QTest::newRow("logon") << 0 << "Logon to Halvex FTP server failed";
        QTest::newRow("directory") << 1 << "Could not find /ZP4/firmware directory on Halvex server";
    }
    void failures()
    {
        QFETCH(int, what);
        QFETCH(QString, box);
        Bench bench;
        if (what == 0) {
            Download::m_FTPServer = QStringLiteral("ftp://127.0.0.1:%1").arg(ClosedLoopbackPort());
        } else {
            QDir(bench.server.firmwareFolder()).removeRecursively();
            QVERIFY(bench.startServer());
        }
        // The button is disabled first, so the check below proves that the failure path enables it
        // again.
        bench.w->CopyNewFilesButton->setEnabled(false);
        // DoMacDownload is called directly. The checks follow at once, so they rely on it
        // returning only after the failure has been reported in a message box.
        bench.w->DoMacDownload();
        QCOMPARE(bench.desk.boxTexts(), QStringList{box});
        QVERIFY(bench.w->CopyNewFilesButton->isEnabled());
        QCOMPARE(bench.entries(), QStringList());
        // No radio command is sent after a failed download.
        QVERIFY(bench.radio.commands().isEmpty());
        if (what == 0)
            QCOMPARE(bench.log(), QStringList{"Connecting to 127.0.0.1. Please be patient, this takes a few seconds."});
    }

    void silentServerEndsThroughTheTimeOut()
    {
        Bench bench;
        // This listener accepts TCP connections but never sends an FTP greeting, so only the
        // session timeout can end the logon.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        Download::m_FTPServer = QStringLiteral("ftp://127.0.0.1:%1").arg(silent.serverPort());
        FTP::m_TimeoutSeconds = 1;
        QElapsedTimer clock;
        clock.start();
        bench.w->DoMacDownload();
        // The 15-second bound holds only if the 1-second timeout applies and not the 60-second
        // default.
        QVERIFY(clock.elapsed() < 15000);
        QCOMPARE(bench.desk.boxTexts(), QStringList{"Logon to Halvex FTP server failed"});
    }
};

// QTEST_MAIN creates an application object, which the event loop, sockets and windows used here
// need.
QTEST_MAIN(TestDownloadFtp)
#include "tst_downloadftp.moc"
