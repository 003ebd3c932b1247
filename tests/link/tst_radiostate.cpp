// Mode sensing, revision and serial-number reads and the retrying refresh,
// against the test radio over a pseudo-terminal and over TCP.
#include "app/Window1.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "link/RadioState.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "support/LinkFixture.h"
#include "support/TestHooks.h"
#include "support/VirtualClock.h"
#include "support/WhenHolds.h"

#include <QtTest>


class TestRadioState : public QObject {
    Q_OBJECT
private slots:
    void init() { LinkFixture::resetState(); }

    void refreshReadsMainRadio_data() { LinkFixture::addTransportRows(); }
    void refreshReadsMainRadio()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        QVERIFY(RadioState::Refresh(0));
        QCOMPARE(link.radio.commands(), (QList<QByteArray>{"I;", "RV;", "SN;"}));
        QCOMPARE(Globals::m_FirmwareStatus, QStringLiteral("Main"));
        QVERIFY(Globals::m_isZP4);
        QCOMPARE(Globals::m_dwBaudRate, 9600.0);
        QCOMPARE(Globals::m_dwMcuRevision, 107.0);
        QCOMPARE(Globals::m_strMcuRevision, QStringLiteral("01.07"));
        QCOMPARE(Globals::m_SerialNumber, qint64(1234));
        QVERIFY(Globals::m_SerialNumberRead);
        QVERIFY(!link.io.exchangeInProgress());
    }

    // Replies that trickle in: "ZP4" ends the identification, its ";" comes
    // in front of the revision reply and is dropped there.
    void refreshWithSplitReplies_data() { LinkFixture::addTransportRows(); }
    void refreshWithSplitReplies()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        link.radio.setSplit(3, 30);
        QVERIFY(RadioState::Refresh(0));
        QCOMPARE(Globals::m_strMcuRevision, QStringLiteral("01.07"));
        QCOMPARE(Globals::m_SerialNumber, qint64(1234));
        QCOMPARE(link.radio.commands(), (QList<QByteArray>{"I;", "RV;", "SN;"}));
    }

    // The grouping that read serial numbers as 00000: the identification
    // stops at "ZP4" and its ";" comes later, in front of the revision reply;
    // the revision read stops at ";RV01.07" (its minimum length) and the
    // revision's own ";" arrives only after "SN;" has gone out. That late ";"
    // is not the serial number's reply.
    void refreshWithLateSemicolons_data() { LinkFixture::addTransportRows(); }
    void refreshWithLateSemicolons()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        FakeRadio *radio = &link.radio;
        radio->setCommandHook([radio](const QByteArray &command) -> std::optional<QByteArray> {
            const QByteArray text = command == "I;" ? "ZP4" : command == "RV;" ? "RV01.07" : "";
            if (text.isEmpty())
                return std::nullopt;
            radio->sendUnsolicited(text);
            radio->sendUnsolicited(";", command == "I;" ? 40 : 100); // the revision's well after its text
            return QByteArray();
        });
        QVERIFY(RadioState::Refresh(0));
        QCOMPARE(link.radio.commands(), (QList<QByteArray>{"I;", "RV;", "SN;"}));
        QCOMPARE(Globals::m_strMcuRevision, QStringLiteral("01.07"));
        QVERIFY(Globals::m_SerialNumberRead);
        QCOMPARE(Globals::m_SerialNumber, qint64(1234));
    }

    // Against a radio that sends byte by byte at 9600 baud, every refresh
    // reads the revision and the serial number, whatever the grouping.
    void refreshAtLineRate_data() { LinkFixture::addTransportRows(); }
    void refreshAtLineRate()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        link.radio.setLineRate(true);
        for (int run = 0; run < 10; ++run) {
            Globals::m_SerialNumber = 0;
            Globals::m_strMcuRevision.clear();
            QVERIFY(RadioState::Refresh(0));
            QCOMPARE(Globals::m_strMcuRevision, QStringLiteral("01.07"));
            QVERIFY2(Globals::m_SerialNumberRead, qPrintable(QStringLiteral("run %1").arg(run)));
            QCOMPARE(Globals::m_SerialNumber, qint64(1234));
        }
    }

    // Boot loader: three identifications about 500 ms apart, no queries.
    void refreshBootLoader()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        link.radio.setMode(FakeRadio::Mode::BootLoader);
        Globals::m_SerialNumber = 42;
        QVERIFY(!RadioState::Refresh(2));
        const QList<FakeRadio::Command> received = link.radio.received();
        QCOMPARE(received.size(), 3);
        for (const FakeRadio::Command &c : received)
            QCOMPARE(c.text, QByteArray("I;"));
        for (int i = 1; i < 3; ++i) {
            const qint64 gap = received.at(i).atMs - received.at(i - 1).atMs;
            QVERIFY2(gap >= 490 && gap < 750, qPrintable(QString::number(gap)));
        }
        QCOMPARE(Globals::m_FirmwareStatus, QStringLiteral("BootLoader"));
        QVERIFY(Globals::m_isZP4);
        QCOMPARE(Globals::m_dwMcuRevision, 0.0);
        QCOMPARE(Globals::m_strMcuRevision, QStringLiteral("--"));
        QCOMPARE(Globals::m_dwBaudRate, 9600.0);
        QCOMPARE(Globals::m_SerialNumber, qint64(42)); // untouched on failure
    }

    // Silent radio: the identification gives up after about half a second.
    void silentRadio_data() { LinkFixture::addTransportRows(); }
    void silentRadio()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        link.radio.setMode(FakeRadio::Mode::Silent);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!RadioState::SenseStatus());
        QVERIFY2(timer.elapsed() >= 500 && timer.elapsed() < 750, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(Globals::m_FirmwareStatus, QStringLiteral("Unknown"));
        QVERIFY(!Globals::m_isZP4);
        QCOMPARE(Globals::m_strMcuRevision, QStringLiteral("--"));
    }

    void silentRadioRetries()
    {
        LinkFixture link{LinkFixture::Tcp};
        QVERIFY(link.ok());
        link.radio.setMode(FakeRadio::Mode::Silent);
        {
            VirtualClock clock;
            const qint64 start = Clock::msecs();
            QVERIFY(!RadioState::Refresh(1));
            const qint64 took = Clock::msecs() - start;
            QVERIFY2(took >= 2 * 500 + 500 && took < 2 * 600 + 500, qPrintable(QString::number(took)));
            QVERIFY(!RadioState::Refresh(-3)); // one attempt only
        }
        QVERIFY(link.radio.waitForCommands(3, 2000));
        QVERIFY(!link.radio.waitForCommands(4, 100));
        QCOMPARE(link.radio.commands(), QList<QByteArray>(3, "I;"));
    }

    // A close of the main window asked for while a refresh runs. A radio
    // check (Stop::AfterExchange) ends after the exchange in progress: no
    // further query of its attempt, no further attempt, also when the close
    // comes in the pause between two or in the wait of the revision query. The check of a firmware load
    // (Stop::Never) keeps every try and reads what the radio answers. The
    // close waits for the refresh, then the window closes and the program
    // ends.
    void closeDuringARefresh_data()
    {
        QTest::addColumn<int>("stop");
        QTest::addColumn<QString>("radio");
        QTest::addColumn<QString>("closeAt");   // "<command> n": while the n-th command runs; "pause"
        QTest::addColumn<bool>("result");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<qint64>("serial");   // 42 = left as it was
        QTest::addColumn<bool>("serialRead");
        const int check = int(Events::Stop::AfterExchange);
        const int load = int(Events::Stop::Never);
        using Commands = QList<QByteArray>;
        QTest::newRow("check, silent radio, close in the second identification")
            << check << "silent" << "I; 2" << false << Commands(2, "I;") << "--" << qint64(42) << true;
        QTest::newRow("check, boot loader, close in the pause")
            << check << "boot loader" << "pause" << false << Commands{"I;"} << "--" << qint64(42) << true;
        QTest::newRow("check, a radio that answers only I;, close while it answers")
            << check << "I; only" << "I; 1" << true << Commands{"I;"} << "--" << qint64(0) << false;
        QTest::newRow("check, a radio that answers only I;, close in the revision query")
            << check << "I; only" << "RV; 2" << true << Commands{"I;", "RV;"} << "N/A" << qint64(0) << false;
        QTest::newRow("load, radio silent twice, close in the first identification")
            << load << "late" << "I; 1" << true << Commands{"I;", "I;", "I;", "RV;", "SN;"} << "01.07"
            << qint64(1234) << true;
        QTest::newRow("load, boot loader, close in the pause")
            << load << "boot loader" << "pause" << false << Commands(3, "I;") << "--" << qint64(42) << true;
    }
    void closeDuringARefresh()
    {
        QFETCH(int, stop);
        QFETCH(QString, radio);
        QFETCH(QString, closeAt);
        QFETCH(bool, result);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QString, revision);
        QFETCH(qint64, serial);
        QFETCH(bool, serialRead);
        Window1Class *w = Window1(); // before the link, whose endpoint is then the live one
        w->mStartup = false;
        w->show();
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        TestHooks::Recorder &recorder = TestHooks::install();
        if (radio == QLatin1String("silent")) {
            link.radio.setMode(FakeRadio::Mode::Silent);
        } else if (radio == QLatin1String("boot loader")) {
            link.radio.setMode(FakeRadio::Mode::BootLoader);
        } else if (radio == QLatin1String("I; only")) {
            link.radio.setDelayFor("I;", 200);
            link.radio.setReply("RV;", QByteArray());
            link.radio.setReply("SN;", QByteArray());
        } else {
            link.radio.setFailCount("I;", 2);
        }
        Globals::m_SerialNumber = 42;
        Globals::m_SerialNumberRead = true;
        // The pause follows an identification answered at once: 250 ms in,
        // the close lands in it.
        bool asked = false;
        const auto closeWindow = [w, &asked] {
            asked = true;
            w->close();
        };
        QTimer inThePause;
        inThePause.setSingleShot(true);
        QObject::connect(&inThePause, &QTimer::timeout, w, closeWindow);
        WhenHolds close;
        if (closeAt == QLatin1String("pause")) {
            inThePause.start(250);
        } else {
            const qsizetype count = closeAt.back().digitValue();
            close.watch([&link, count] { return link.radio.commands().size() == count; }, closeWindow);
        }
        {
            const RadioActionScope action(w, RadioAction::RadioCheck);
            QCOMPARE(RadioState::Refresh(2, Events::Stop(stop)), result);
            QVERIFY(asked);
            QVERIFY(w->isVisible()); // the close waited for the refresh
        }
        QCOMPARE(link.radio.commands(), commands);
        QCOMPARE(Globals::m_strMcuRevision, revision);
        QCOMPARE(Globals::m_SerialNumber, serial);
        QCOMPARE(Globals::m_SerialNumberRead, serialRead);
        QTRY_COMPARE(recorder.quits, QList<int>{0});
        QVERIFY(!w->isVisible());
        QVERIFY(!Events::closeWaiting());
        delete w;
    }

    void identifyReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("chunkSize");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("isZP4");
        QTest::newRow("other case") << QByteArray("Zp4;") << 0 << true << "Unknown" << false;
        QTest::newRow("other radio") << QByteArray("XYZ;") << 0 << true << "Unknown" << false;
        QTest::newRow("boot loader first") << QByteArray("zp4 ZP4;") << 0 << true << "BootLoader" << true;
        QTest::newRow("two bytes, then a third") << QByteArray("ZP4;") << 2 << true << "Main" << true;
        QTest::newRow("two bytes only") << QByteArray("ZP") << 0 << true << "Unknown" << false;
    }
    void identifyReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, chunkSize);
        QFETCH(bool, answered);
        QFETCH(QString, status);
        QFETCH(bool, isZP4);
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        link.radio.setIdentifyMain(reply);
        link.radio.setSplit(chunkSize, 100);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(RadioState::SenseStatus(), answered);
        QCOMPARE(Globals::m_FirmwareStatus, status);
        QCOMPARE(Globals::m_isZP4, isZP4);
        if (reply.size() < 3)
            QVERIFY(timer.elapsed() >= 500); // waited for a third byte in vain
        else
            QVERIFY(timer.elapsed() < 400);
    }

    void revisionReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("01.07") << QByteArray("RV01.07;") << 107.0 << "01.07";
        QTest::newRow("stray semicolon") << QByteArray(";RV01.07;") << 107.0 << "01.07";
        QTest::newRow("letters") << QByteArray("RVab.cd;") << 9999.0 << "N/A";
        QTest::newRow("no point") << QByteArray("RV01-07;") << 9999.0 << "N/A";
        QTest::newRow("99.99") << QByteArray("RV99.99;") << 9999.0 << "N/A";
        QTest::newRow("other reply") << QByteArray("SN01234;") << 9999.0 << "N/A";
    }
    void revisionReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(double, value);
        QFETCH(QString, text);
        LinkFixture link{LinkFixture::Tcp};
        QVERIFY(link.ok());
        link.radio.setReply("RV;", reply);
        QVERIFY(RadioState::Refresh(0)); // an unreadable revision still succeeds
        QCOMPARE(Globals::m_dwMcuRevision, value);
        QCOMPARE(Globals::m_strMcuRevision, text);
        QCOMPARE(Globals::m_SerialNumber, qint64(1234)); // the next reply is not disturbed
    }

    // A short revision reply waits the full two seconds before "N/A".
    void shortRevisionWaits()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        link.radio.setReply("RV;", "RV1.07;");
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        QElapsedTimer timer;
        timer.start();
        QVERIFY(RadioState::ReadFirmWareRevisions());
        QVERIFY2(timer.elapsed() >= 2000 && timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(Globals::m_strMcuRevision, QStringLiteral("N/A"));
        QCOMPARE(Globals::m_dwMcuRevision, 9999.0);
        QCOMPARE(RadioState::strRevisionResult, QStringLiteral("99.99"));
    }

    // A garbled serial-number reply: the refresh succeeds as before, but the
    // number is marked as not read.
    void refreshWithUnreadSerialNumber()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        link.radio.setReply("SN;", "SN0#234;");
        QVERIFY(RadioState::Refresh(0));
        QCOMPARE(Globals::m_SerialNumber, qint64(0));
        QVERIFY(!Globals::m_SerialNumberRead);
    }

    void setStatus_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("result");
        QTest::newRow("Main") << "Main" << true;
        QTest::newRow("main") << "main" << true;
        QTest::newRow("BOOTLOADER") << "BOOTLOADER" << true;
        QTest::newRow("Unknown") << "Unknown" << false;
        QTest::newRow("empty") << "" << false;
    }
    void setStatus()
    {
        QFETCH(QString, word);
        QFETCH(bool, result);
        Globals::m_dwMcuRevision = 107;
        Globals::m_strMcuRevision = QStringLiteral("01.07");
        Globals::m_dwBaudRate = 9600;
        QCOMPARE(RadioState::setStatus(word), result);
        QCOMPARE(Globals::m_FirmwareStatus, word);
        QCOMPARE(Globals::m_dwMcuRevision, result ? 107.0 : 0.0);
        QCOMPARE(Globals::m_strMcuRevision, result ? QStringLiteral("01.07") : QStringLiteral("--"));
        QCOMPARE(Globals::m_dwBaudRate, result ? 9600.0 : 0.0);
        if (!result) {
            QCOMPARE(Globals::m_strDspRevision, QStringLiteral("--"));
            QCOMPARE(Globals::m_dwFpfRevision, 0.0);
        }
    }

    // Outside "Main" a read query sends nothing, but still empties the input.
    void readCommandOnlyInMain()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
        RadioState::strResult = QStringLiteral("kept");
        link.radio.sendUnsolicited("junk");
        QVERIFY(link.waitForInput(4));
        QVERIFY(!RadioState::SendReadCommand(8, QStringLiteral("RV;")));
        QCOMPARE(RadioState::strResult, QStringLiteral("kept"));
        QCOMPARE(link.io.BytesAvailable(), qint64(0));
        QVERIFY(!link.radio.waitForCommands(1, 100));
    }

    void baudRateGuards_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("rate");
        QTest::newRow("same rate") << "Main" << 9600.0 << 9600.0;
        QTest::newRow("rate not in table") << "Main" << 9600.0 << 14400.0;
        QTest::newRow("not main") << "Unknown" << 0.0 << 19200.0;
    }
    void baudRateGuards()
    {
        QFETCH(QString, status);
        QFETCH(double, current);
        QFETCH(double, rate);
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        Globals::m_FirmwareStatus = status;
        Globals::m_dwBaudRate = current;
        QVERIFY(!RadioState::SetBaudRate(rate));
        QCOMPARE(Globals::m_dwBaudRate, current);
        QCOMPARE(link.serial.baudRate(), 9600);
        QVERIFY(!link.radio.waitForCommands(1, 100));
    }

    void baudRateChange()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        Globals::m_dwBaudRate = 9600;
        Globals::m_Verbose = true;
        QVERIFY(RadioState::SetBaudRate(19200));
        QVERIFY(link.radio.waitForCommands(1, 2000));
        QCOMPARE(link.radio.commands(), QList<QByteArray>{"BR2;"});
        QCOMPARE(Globals::m_StatusMsg, QStringLiteral("Setting Baud Rate to 19200"));
        QCOMPARE(link.io.Baud, qint64(10));
        QCOMPARE(link.serial.baudRate(), 19200);
        QCOMPARE(Globals::m_dwBaudRate, 19200.0);
        // The next identification puts the radio state back at 9600.
        RadioState::SenseStatus();
        QCOMPARE(Globals::m_dwBaudRate, 9600.0);
    }
};

QTEST_MAIN(TestRadioState)
#include "tst_radiostate.moc"
