// The FTP client kit against a real FTP server on 127.0.0.1: every operation
// ends in exactly one success or error report, the password never shows, only
// plain names are fetched, a failed transfer leaves nothing behind, and a
// silent server ends an operation through the time-out.
#include "platform/FtpSession.h"
#include "support/FtpTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Records every callback as a tagged line in arrival order. Only Error_FTP and Successful_FTP
// raise finals, because those two end an operation; Response_FTP and Status_FTP only add lines.
struct Recorder : FtpStatusReceiver {
    QStringList lines;   // "E:", "S:", "R:", "T:" + text
    // The total of error and success reports so far, across all operations of the session. The
    // tests compare it with how many operations should have ended.
    int finals = 0;

    void Error_FTP(const QString &m) override { lines << QStringLiteral("E:") + m, ++finals; }
    void Progress_FTP(qint64) override {}
    void Successful_FTP(const QString &m) override { lines << QStringLiteral("S:") + m, ++finals; }
    void Response_FTP(const QString &m) override { lines << QStringLiteral("R:") + m; }
    // Byte counts are returned as bare numbers so any text built from them stays predictable.
    QString FormatBytes(qint64 c) override { return QString::number(c); }
    void Status_FTP(const QString &m) override { lines << QStringLiteral("T:") + m; }

    // Keeps only the E: and S: lines, in their original order, so last() is the most recent
    // operation's outcome.
    QStringList finalsOnly() const
    {
        QStringList out;
        for (const QString &l : lines)
            if (l.startsWith(QLatin1String("E:")) || l.startsWith(QLatin1String("S:")))
                out << l;
        return out;
    }
};

// Set by the factory to each Recorder it creates. Ownership goes to the returned unique_ptr, not
// to this pointer.
Recorder *g_last = nullptr;

// A session whose status object is a Recorder.
std::unique_ptr<FTPSessionClass> NewSession(const QString &server, int timeout = 10)
{
    // The factory is process-wide and is installed before the session is built. cleanup() clears
    // it after each test.
    FTPSessionClass::SetStatusFactory([](FTPSessionClass *) {
        auto recorder = std::make_unique<Recorder>();
        g_last = recorder.get();
        return recorder;
    });
    auto session = std::make_unique<FTPSessionClass>();
    // The password holds a distinctive word so wholeSession can search every recorded line for it.
    session->SetLoginInfo(server, QStringLiteral("anonymous"), QStringLiteral("secret@example.com"));
    session->SetStatusReporting(true);
    session->SetTimeoutSeconds(timeout);
    return session;
}

// The static_cast is valid only for sessions made by NewSession, whose status object comes from
// the Recorder factory.
Recorder *Rec(FTPSessionClass &s) { return static_cast<Recorder *>(s.FTPStatusInstance()); }

// Runs events until the number of final reports reaches count (or limitMs),
// then a little longer to catch a second report of the same operation.
bool WaitFinals(FTPSessionClass &s, int count, int limitMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    // Polls in 10 ms slices until enough final reports arrive or limitMs passes.
    while (Rec(s)->finals < count && clock.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // After the target is reached, events run 150 ms more. For example, with count 2, a duplicate
    // third report in that window makes finals 3 and the wait returns false.
    const QDeadlineTimer settle(150);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return Rec(s)->finals == count;
}

QStringList Entries(const QString &folder)
{
    // Hidden entries are included, so a dot-named partial file would also count as a leftover.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Logs on, goes to the firmware directory and asks for one file into local;
// false when the logon or the directory change did not end.
bool StartFetch(FTPSessionClass &s, const QString &local, const QString &name)
{
    s.Logon();
    // finals is cumulative: 1 after the logon, 2 after the directory change. The caller then waits
    // for 3 to see the fetch end.
    if (!WaitFinals(s, 1))
        return false;
    s.SetServerDirectoryPathName(QStringLiteral("/ZP4/firmware"));
    s.ChangeDir();
    if (!WaitFinals(s, 2))
        return false;
    s.SetLocalDirectoryPathName(local);
    s.AddFileName(name);
    s.GetSingleFile();
    return true;
}

} // namespace

class TestFtpSession : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { FTPSessionClass::SetStatusFactory(nullptr); }

    void wholeSession()
    {
        FtpTestServer server;
        // Two files are stored so the name list can be checked for exactly these two.
        server.put(QStringLiteral("zp4fw0108.hex"), ValidHex());
        server.put(QStringLiteral("zp4fwnotes.rtf"), "{\\rtf1 notes}");
        QVERIFY(server.start());
        QTemporaryDir local;
        auto s = NewSession(server.address());

        s->Logon();
        // Reports must come later from the event loop, never synchronously from Logon().
        QCOMPARE(Rec(*s)->finals, 0);   // never from inside the call
        QVERIFY(WaitFinals(*s, 1));
        QCOMPARE(Rec(*s)->finalsOnly(), QStringList{QStringLiteral("S:Connected to Halvex server.")});
        QCOMPARE(Rec(*s)->lines.first(),
                 QStringLiteral("T:Connecting to 127.0.0.1. Please be patient, this takes a few seconds."));
        QVERIFY(Rec(*s)->lines.contains(QStringLiteral("R:USER anonymous")));
        QVERIFY(Rec(*s)->lines.contains(QStringLiteral("R:PASS ********")));
        // Masking is checked twice: the PASS line shows asterisks, and the password word appears
        // in no recorded line at all.
        QVERIFY(!Rec(*s)->lines.join(QLatin1Char('\n')).contains(QLatin1String("secret")));

        s->SetServerDirectoryPathName(QStringLiteral("/ZP4/firmware"));
        s->ChangeDir();
        QVERIFY(WaitFinals(*s, 2));
        QCOMPARE(Rec(*s)->finalsOnly().last(), QStringLiteral("S:Directory Change Complete."));

        s->UseNameList = true;
        s->GetDirList();
        QVERIFY(WaitFinals(*s, 3));
        QCOMPARE(Rec(*s)->finalsOnly().last(), QStringLiteral("S:The file list has been transferred."));
        // Splits on any run of CR and LF and drops empty pieces. The names are then sorted,
        // because the server's listing order is not relied on.
        QStringList names = s->DirectoryFileList.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("zp4fw0108.hex"), QStringLiteral("zp4fwnotes.rtf")}));

        s->SetLocalDirectoryPathName(local.path());
        s->AddFileName(QStringLiteral("zp4fw0108.hex"));
        s->GetSingleFile();
        QVERIFY(WaitFinals(*s, 4));
        QCOMPARE(Rec(*s)->finalsOnly().last(), QStringLiteral("S:File Transfer Complete."));
        QVERIFY(Rec(*s)->lines.contains(QStringLiteral("R:RETR zp4fw0108.hex")));
        // Exactly one entry means no temporary or partial file was left beside the fetched one.
        QCOMPARE(Entries(local.path()), QStringList{QStringLiteral("zp4fw0108.hex")});
        QFile fetched(local.filePath(QStringLiteral("zp4fw0108.hex")));
        QVERIFY(fetched.open(QIODevice::ReadOnly));
        QCOMPARE(fetched.readAll(), ValidHex());

        s->Logoff();
        QCOMPARE(Rec(*s)->finals, 4);   // confirmed later, from the event loop
        QVERIFY(WaitFinals(*s, 5));
        QCOMPARE(Rec(*s)->finalsOnly().last(), QStringLiteral("S:Logoff Complete."));
    }

    // In every row retrSent is false, so each failure must be reported before any RETR command
    // reaches the server.
    void failuresEndInOneErrorAndLeaveNothing_data()
    {
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<bool>("retrSent");
        // Logon fails on a closed port; the other rows log on first.
        QTest::newRow("closed port") << QString() << QString() << false << false;
        QTest::newRow("missing directory") << QStringLiteral("/ZP4/nothing") << QString() << true << false;
        QTest::newRow("missing file") << QStringLiteral("/ZP4/firmware") << QStringLiteral("zp4fw0109.hex") << true << false;
        QTest::newRow("parent path") << QStringLiteral("/ZP4/firmware") << QStringLiteral("../zp4fw0110.hex") << true << false;
        QTest::newRow("sub path") << QStringLiteral("/ZP4") << QStringLiteral("firmware/zp4fw0108.hex") << true << false;
        QTest::newRow("dot dot") << QStringLiteral("/ZP4/firmware") << QStringLiteral("..") << true << false;
        // The embedded newline would smuggle a second command. The RETR check below confirms no
        // such line was sent.
        QTest::newRow("control character") << QStringLiteral("/ZP4/firmware") << QStringLiteral("a\nRETR b") << true << false;
    }

    void failuresEndInOneErrorAndLeaveNothing()
    {
        QFETCH(QString, directory);
        QFETCH(QString, file);
        QFETCH(bool, serverUp);
        QFETCH(bool, retrSent);
        FtpTestServer server;
        server.put(QStringLiteral("zp4fw0108.hex"), ValidHex());
        QTemporaryDir local;

        if (!serverUp) {
            auto s = NewSession(QStringLiteral("ftp://127.0.0.1:%1").arg(ClosedLoopbackPort()));
            s->Logon();
            QVERIFY(WaitFinals(*s, 1));
            QVERIFY(Rec(*s)->finalsOnly().first().startsWith(QLatin1String("E:")));
            // The error text must carry this error number, not just any error.
            QVERIFY(Rec(*s)->finalsOnly().first().contains(QLatin1String("(error 7)")));
            return;
        }
        QVERIFY(server.start());
        auto s = NewSession(server.address());
        s->Logon();
        QVERIFY(WaitFinals(*s, 1));
        s->SetServerDirectoryPathName(directory);
        s->ChangeDir();
        QVERIFY(WaitFinals(*s, 2));
        // An empty file name marks the rows that should already fail at the directory change.
        if (file.isEmpty()) {
            QVERIFY(Rec(*s)->finalsOnly().last().startsWith(QLatin1String("E:")));
            return;
        }
        QCOMPARE(Rec(*s)->finalsOnly().last(), QStringLiteral("S:Directory Change Complete."));
        s->SetLocalDirectoryPathName(local.path());
        s->AddFileName(file);
        s->GetSingleFile();
        QVERIFY(WaitFinals(*s, 3));
        // On failure, every recorded line is printed to help diagnosis.
        QVERIFY2(Rec(*s)->finalsOnly().last().startsWith(QLatin1String("E:")), qPrintable(Rec(*s)->lines.join('\n')));
        QCOMPARE(Entries(local.path()), QStringList());
        // Looks in the parent of the local folder, so a "../" name cannot have written a file
        // there.
        QCOMPARE(Entries(QDir(local.path()).filePath(QStringLiteral(".."))).contains(QStringLiteral("zp4fw0110.hex")), false);
        bool sawRetr = false;
        for (const QString &line : std::as_const(Rec(*s)->lines))
            sawRetr = sawRetr || line.startsWith(QLatin1String("R:RETR"));
        QCOMPARE(sawRetr, retrSent);
    }

    void silentServerTimesOut()
    {
        QTcpServer silent;
        // Port 0 lets the system pick a free loopback port.
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> held;
        // Accepted sockets stay open and never get a reply, so only the one-second time-out can
        // end the logon.
        connect(&silent, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *c = silent.nextPendingConnection())
                held << c;   // accepted, never answered
        });
        auto s = NewSession(QStringLiteral("ftp://127.0.0.1:%1").arg(silent.serverPort()), 1);
        QElapsedTimer clock;
        clock.start();
        s->Logon();
        QVERIFY(WaitFinals(*s, 1, 20000));
        // The 20 s wait limit is generous. This check demands the time-out end the logon well
        // before 15 s.
        QVERIFY(clock.elapsed() < 15000);
        QVERIFY(Rec(*s)->finalsOnly().first().startsWith(QLatin1String("E:")));
        // Confirms the client really connected, so the error comes from silence rather than a
        // refused connection.
        QVERIFY(!held.isEmpty());
        qDeleteAll(held);
    }

    // The time-out counts silence: a file that takes far longer than it to
    // arrive, while bytes keep coming, is fetched whole.
    void slowSteadyTransferIsNotCutOff()
    {
        FtpTestServer server;
        QByteArray content;
        // Each line is 8 zero-padded digits plus a newline, 9 bytes. The loop stops at the first
        // size of at least 188416 bytes: 20936 lines, 188424 bytes.
        for (int i = 0; content.size() < 184 * 1024; ++i)
            content += QByteArray::number(i).rightJustified(8, '0') + '\n';
        server.put(QStringLiteral("zp4fw0108.hex"), content);
        // At 10 KiB/s the file needs about 18 s, far beyond the 5 s time-out given below.
        server.rateBytesPerSecond = 10 * 1024;
        QVERIFY(server.start());
        QTemporaryDir local;
        auto s = NewSession(server.address(), 5);
        QVERIFY(StartFetch(*s, local.path(), QStringLiteral("zp4fw0108.hex")));

        // The 60 s limit covers the slow transfer with room to spare.
        QVERIFY(WaitFinals(*s, 3, 60000));
        QCOMPARE(Rec(*s)->finalsOnly().last(), QStringLiteral("S:File Transfer Complete."));
        QFile fetched(local.filePath(QStringLiteral("zp4fw0108.hex")));
        QVERIFY(fetched.open(QIODevice::ReadOnly));
        QCOMPARE(fetched.readAll(), content);
    }

    // A session ended while a file arrives (the download ends it so on a
    // close or quit) leaves nothing of the file in the local folder, and the
    // server sees the connection go.
    void sessionEndedDuringATransferLeavesNothing()
    {
        FtpTestServer server;
        // At 1 KiB/s the 64 KiB file needs about a minute, so it is still arriving after the 1.5 s
        // wait.
        server.put(QStringLiteral("zp4fw0108.hex"), QByteArray(64 * 1024, 'x'));
        server.rateBytesPerSecond = 1024;
        QVERIFY(server.start());
        QTemporaryDir local;
        auto s = NewSession(server.address());
        QVERIFY(StartFetch(*s, local.path(), QStringLiteral("zp4fw0108.hex")));
        const QDeadlineTimer arriving(1500);
        while (!arriving.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QVERIFY(s->Busy());   // the file on its way

        QElapsedTimer clock;
        clock.start();
        // Destroying the session mid-transfer must return within 3 s and remove the partially
        // written file.
        s.reset();

        QVERIFY(clock.elapsed() < 3000);
        QCOMPARE(Entries(local.path()), QStringList());
    }

    void secondOperationWhileOneRuns()
    {
        FtpTestServer server;
        QVERIFY(server.start());
        auto s = NewSession(server.address());
        s->Logon();
        // No directory has been set either way. The call must be refused only because the logon is
        // still busy.
        s->ChangeDir();   // refused: the logon is still running
        // Two finals are expected, the refusal and the logon success. contains() is used because
        // their order is not checked.
        QVERIFY(WaitFinals(*s, 2));
        const QStringList finals = Rec(*s)->finalsOnly();
        QVERIFY(finals.contains(QStringLiteral("E:Another FTP operation is in progress.")));
        QVERIFY(finals.contains(QStringLiteral("S:Connected to Halvex server.")));
    }
};

QTEST_MAIN(TestFtpSession)
#include "tst_ftpsession.moc"
