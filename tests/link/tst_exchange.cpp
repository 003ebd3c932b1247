// The send-and-wait exchange, the serial-number query and the guard that
// keeps a running exchange's reply away from other code, against the test
// radio over a pseudo-terminal and over TCP.
#include "link/CommandExchange.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "link/RadioState.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "support/LinkFixture.h"
#include "support/VirtualClock.h"

#include <QtTest>

using namespace SaveRestoreZP4Config;


class TestExchange : public QObject {
    Q_OBJECT
private slots:
    void init() { LinkFixture::resetState(); }

    void replyInChunks_data() { LinkFixture::addTransportRows(); }
    void replyInChunks()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        link.radio.setSplit(3, 30);
        QCOMPARE(SendCommandGetResponse("SN;"), QByteArray("SN01234;"));
        QCOMPARE(link.radio.commands(), QList<QByteArray>{"SN;"});
    }

    // EEPROM blocks written and read back over the wire.
    void blockWriteAndReadBack_data() { LinkFixture::addTransportRows(); }
    void blockWriteAndReadBack()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        QByteArray data;
        for (int i = 0; i < 64; ++i)
            data += char(255 - i);
        const QByteArray ew = FormatEWCommand(1, 0x40, 64, data);
        QCOMPARE(ew.size(), 139);
        QVERIFY(SendCommandGetResponse(ew).endsWith(';'));
        QCOMPARE(link.radio.eepromBank(1).mid(0x40, 64), data);

        const QByteArray er = FormatERCommand(1, 0x50, 32);
        const QByteArray reply = SendCommandGetResponse(er);
        QVERIFY(ParseResponse(1, 32, 0x50, er, reply));
        QCOMPARE(QByteArray::fromHex(reply.mid(8, 64)), data.mid(0x10, 32));
        QCOMPARE(link.radio.commands(), (QList<QByteArray>{ew, er}));
    }

    // A ";" inside the text is not the end of a reply: the exchange waits its
    // full time (about 2 s) and returns nothing; the text stays in the input.
    void waitsForFinalSemicolon()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        link.radio.setReply("XX;", "ab;cd");
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(SendCommandGetResponse("XX;"), QByteArray());
        QVERIFY2(timer.elapsed() >= 2000 && timer.elapsed() < 3500, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(link.io.LookAhead(), QByteArray("ab;cd"));
    }

    // A silent radio: the exchange gives up after its poll plan, the shared
    // one after 201 polls 10 ms apart, a caller's own plan (the radio macro
    // editor's: 10 ms, then 101 polls 5 ms apart) after its own time; the
    // command went out once either way.
    void silentRadioGivesUpAfterThePlan_data()
    {
        QTest::addColumn<int>("firstMs");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<int>("polls");
        QTest::addColumn<qint64>("waitedMs");
        QTest::newRow("shared plan") << -1 << 0 << 0 << qint64(201 * 10);
        QTest::newRow("macro editor's plan") << 10 << 5 << 101 << qint64(10 + 101 * 5);
        QTest::newRow("one quick look") << 0 << 1 << 1 << qint64(1);
    }
    void silentRadioGivesUpAfterThePlan()
    {
        QFETCH(int, firstMs);
        QFETCH(int, stepMs);
        QFETCH(int, polls);
        QFETCH(qint64, waitedMs);
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        link.radio.setMode(FakeRadio::Mode::Silent);
        const QByteArray er = FormatERCommand(0x75, 0, 64);
        {
            VirtualClock clock;
            const qint64 start = Clock::msecs();
            const QByteArray reply = firstMs < 0 ? SendCommandGetResponse(er)
                                                 : SendCommandGetResponse(er, PollPlan{firstMs, stepMs, polls});
            QCOMPARE(reply, QByteArray());
            QCOMPARE(Clock::msecs() - start, waitedMs);
        }
        QVERIFY(link.radio.waitForCommands(1, 2000));
        QTest::qWait(20);
        QCOMPARE(link.radio.commands(), QList<QByteArray>{er});
    }

    // A reply whose ";" comes after the time-out gives nothing; the late text
    // is discarded by the next Flush in both modes, so it never becomes the
    // answer to the next command.
    void lateReplyIsDiscarded_data() { LinkFixture::addTransportRows(); }
    void lateReplyIsDiscarded()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        link.radio.setDelayFor("SN;", 400);
        {
            VirtualClock clock; // the 2 s time-out passes at once
            QElapsedTimer timer;
            timer.start();
            QCOMPARE(SendCommandGetResponse("SN;"), QByteArray());
            if (timer.elapsed() >= 400)
                QSKIP("machine too slow for this timing");
        }
        QVERIFY(link.waitForInput(8)); // the late reply has arrived
        link.io.Flush();
        QCOMPARE(link.io.BytesAvailable(), qint64(0));

        // Once more, with the late reply still unread when the next exchange starts.
        link.radio.setDelayFor("SN;", 300);
        {
            VirtualClock clock;
            QCOMPARE(SendCommandGetResponse("SN;"), QByteArray());
        }
        QThread::msleep(450);
        const QByteArray er = FormatERCommand(0, 0, 2);
        const QByteArray reply = SendCommandGetResponse(er);
        QCOMPARE(reply, QByteArray("ER000002FFFF00;"));
        QVERIFY(ParseResponse(0, 2, 0, er, reply));
    }

    // Another try of a block command that got no reply keeps what came in
    // since: the answer to the try before, in after its wait, is taken at
    // once. Any other command starts from an empty input as before.
    void anotherTryKeepsALateAnswer_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("kept");
        for (const int transport : {int(LinkFixture::Pty), int(LinkFixture::Tcp)}) {
            const QByteArray name = transport == LinkFixture::Pty ? "pty, " : "tcp, ";
            QTest::newRow(name + "ER") << transport << FormatERCommand(0, 0, 2) << QByteArray("ER000002FFFF00;");
            QTest::newRow(name + "EW") << transport << FormatEWCommand(0, 0, 1, "A") << QByteArray("EW000001;");
            QTest::newRow(name + "SN: flushed") << transport << QByteArray("SN;") << QByteArray();
        }
    }
    void anotherTryKeepsALateAnswer()
    {
        QFETCH(int, transport);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, kept);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        constexpr int kLateMs = 500;
        link.radio.setDelayFor(command.left(2), kLateMs);
        // A short wait, as a caller's own plan may have: the answer comes
        // after it.
        const PollPlan plan{0, 10, 5};
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(SendCommandGetResponse(command, plan), QByteArray());
        if (timer.elapsed() >= kLateMs)
            QSKIP("machine too slow for this timing");
        QVERIFY(link.waitForInput(8, 4 * kLateMs)); // the answer to the first try is in
        QCOMPARE(SendCommandGetResponse(command, plan), kept);
        QVERIFY(link.radio.waitForCommands(2, 2000));
        QCOMPARE(link.radio.commands(), (QList<QByteArray>{command, command}));
    }

    // A ";" that ends an earlier reply read short can arrive after the next
    // command went out (on a line that delivers byte by byte). It is not the
    // answer to a command whose reply carries text, and does not come back
    // with it; the reply to "EW" may be ";" alone. The late echo of an
    // earlier write is no answer to the next one: its wait goes on, and the
    // write's own echo coming later in the same wait is taken.
    void strayEndOfEarlierReply_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("stray");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("expected");
        for (const int transport : {int(LinkFixture::Pty), int(LinkFixture::Tcp)}) {
            const QByteArray name = transport == LinkFixture::Pty ? "pty, " : "tcp, ";
            QTest::newRow(name + "SN after a late ;") << transport << QByteArray("SN;") << QByteArray(";")
                                                    << QByteArray("SN01234;") << QByteArray("SN01234;");
            QTest::newRow(name + "ER after two") << transport << QByteArray("ER000002FE;") << QByteArray(";;")
                                                 << QByteArray("ER000002FFFF00;") << QByteArray("ER000002FFFF00;");
            QTest::newRow(name + "EW answered by ; alone")
                << transport << QByteArray("EW00000100FF;") << QByteArray() << QByteArray(";") << QByteArray(";");
            // Two answers to a read in one wait (the late one to an earlier
            // try and its own): it takes one.
            QTest::newRow(name + "ER answered twice")
                << transport << QByteArray("ER000002FE;") << QByteArray()
                << QByteArray("ER000002FFFF00;ER000002FFFF00;") << QByteArray("ER000002FFFF00;");
            QTest::newRow(name + "EW after the echo of the write before")
                << transport << QByteArray("EW03110142A9;") << QByteArray("EW031001;") << QByteArray("EW031101;")
                << QByteArray("EW031101;");
        }
    }
    void strayEndOfEarlierReply()
    {
        QFETCH(int, transport);
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, stray);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, expected);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        FakeRadio *radio = &link.radio;
        // The stray text goes out as soon as the command is in, the reply
        // 60 ms later.
        radio->setCommandHook([radio, command, stray, reply](const QByteArray &received) -> std::optional<QByteArray> {
            if (received != command)
                return std::nullopt;
            if (!stray.isEmpty())
                radio->sendUnsolicited(stray);
            radio->sendUnsolicited(reply, 60);
            return QByteArray();
        });
        QCOMPARE(SendCommandGetResponse(command), expected);
        QCOMPARE(link.radio.commands(), QList<QByteArray>{command});
    }

    // How much of the received text is left over from an earlier reply, and
    // whether the reply is complete (the exchange stops waiting then).
    void strayReplyLength_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<int>("stray");
        QTest::addColumn<bool>("complete");
        QTest::newRow("nothing") << QByteArray("SN;") << QByteArray() << 0 << false;
        QTest::newRow("part") << QByteArray("SN;") << QByteArray("SN01") << 0 << false;
        QTest::newRow("reply") << QByteArray("SN;") << QByteArray("SN01234;") << 0 << true;
        QTest::newRow("one ;") << QByteArray("SN;") << QByteArray(";SN01234;") << 1 << true;
        QTest::newRow("one ;, then a part") << QByteArray("SN;") << QByteArray(";SN01") << 1 << false;
        QTest::newRow("; alone") << QByteArray("OM;") << QByteArray(";") << 1 << false;
        QTest::newRow("; twice") << QByteArray("OM;") << QByteArray(";;") << 2 << false;
        QTest::newRow("inner ; kept") << QByteArray("SN;") << QByteArray("?;SN01234;") << 0 << true;
        QTest::newRow("EW: ; is a reply") << QByteArray("EW000001FFFF;") << QByteArray(";") << 0 << true;
        QTest::newRow("ew in lower case") << QByteArray("ew000001ffff;") << QByteArray(";;") << 0 << true;
        const QByteArray write = "EW03110142A9;";
        QTest::newRow("EW: the write before's echo") << write << QByteArray("EW031001;") << 9 << false;
        QTest::newRow("EW: its own echo behind it") << write << QByteArray("EW031001;EW031101;") << 9 << true;
        QTest::newRow("EW: its own echo in lower case") << write << QByteArray("ew031101;") << 0 << true;
        QTest::newRow("EW: a part behind it") << write << QByteArray("EW031001;EW03") << 9 << false;
        QTest::newRow("EW: the write before's echo, then refused") << write << QByteArray("EW031001;?;") << 9 << true;
        QTest::newRow("EW: whole command echoed") << write << write << 0 << true;
        QTest::newRow("EW: a form never seen") << write << QByteArray("EW;") << 0 << true;
        // A refusal ends the wait (it answers nothing: see EWReplyAnswered).
        QTest::newRow("EW: refused") << write << QByteArray("?;") << 0 << true;
        QTest::newRow("EW: refused, then ;") << write << QByteArray("?;;") << 0 << true;
        // A read's reply begins with its own echo: the late answer to a
        // write in front of it is passed over.
        const QByteArray read = FormatERCommand(3, 0x28, 2);
        QTest::newRow("ER: a write's late echo") << read << QByteArray("EW032701;") << 9 << false;
        QTest::newRow("ER: a write's late ;") << read << QByteArray(";") << 1 << false;
        QTest::newRow("ER: its reply behind a write's echo")
            << read << QByteArray("EW032701;ER032802414201;") << 9 << true;
        QTest::newRow("ER: another read's reply") << read << QByteArray("ER032702414202;") << 15 << false;
        QTest::newRow("ER: refused") << read << QByteArray("?;") << 0 << true;
        // A read's reply is whole at its ";", whatever comes in behind it.
        QTest::newRow("ER: its reply, then the start of another")
            << read << QByteArray("ER032802414201;ER03") << 0 << true;
        QTest::newRow("ER: its reply cut short") << read << QByteArray("ER0328024142") << 0 << false;
    }
    void strayReplyLength()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, received);
        QFETCH(int, stray);
        QFETCH(bool, complete);
        QCOMPARE(StrayReplyLength(command, received), qsizetype(stray));
        QCOMPARE(ReplyComplete(command, received), complete);
    }

    // What an exchange returns from the input of its wait: the text behind
    // the strays; a read its one reply, the first whole one that begins with
    // its own echo, what comes with it dropped.
    void replyIn_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("SN") << QByteArray("SN;") << QByteArray("SN01234;") << QByteArray("SN01234;");
        QTest::newRow("SN behind a ;") << QByteArray("SN;") << QByteArray(";SN01234;") << QByteArray("SN01234;");
        QTest::newRow("SN twice: both") << QByteArray("SN;") << QByteArray("SN01234;SN01234;")
                                      << QByteArray("SN01234;SN01234;");
        const QByteArray write = "EW03110142A9;";
        QTest::newRow("EW behind the write before's echo")
            << write << QByteArray("EW031001;EW031101;") << QByteArray("EW031101;");
        QTest::newRow("EW refused") << write << QByteArray("?;") << QByteArray("?;");
        const QByteArray read = FormatERCommand(3, 0x28, 2);
        const QByteArray own = "ER032802414250;";   // 0x41 0x42, summed
        QTest::newRow("ER: its reply") << read << own << own;
        QTest::newRow("ER: its reply twice") << read << own + own << own;
        QTest::newRow("ER: its reply, then the start of another") << read << own + "ER03" << own;
        QTest::newRow("ER: behind a write's late echo") << read << "EW032701;" + own << own;
        QTest::newRow("ER: behind the end of a reply cut short") << read << "4250;" + own << own;
        QTest::newRow("ER: a garbled one, then a whole one")
            << read << QByteArray("ER0328024#4250;") + own << own;
        QTest::newRow("ER: refused, then its reply") << read << "?;" + own << own;
        QTest::newRow("ER: refused") << read << QByteArray("?;") << QByteArray("?;");
        QTest::newRow("ER: garbled alone")
            << read << QByteArray("ER0328024#4250;") << QByteArray("ER0328024#4250;");
    }
    void replyIn()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, received);
        QFETCH(QByteArray, reply);
        QVERIFY(ReplyComplete(command, received));
        QCOMPARE(ReplyIn(command, received), reply);
    }

    // The one rule that splits received text into replies, as the request
    // machine collects them: pieces up to each ";", a lone ";" no reply
    // (except to "EW"), the unfinished rest left for later.
    void takeReplies_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("nothing") << QByteArray("XQ;") << QByteArray() << QList<QByteArray>{} << QByteArray();
        QTest::newRow("partial") << QByteArray("XQ;") << QByteArray("XQ") << QList<QByteArray>{} << QByteArray("XQ");
        QTest::newRow("one") << QByteArray("XQ;") << QByteArray("XQ1;") << QList<QByteArray>{"XQ1;"} << QByteArray();
        QTest::newRow("two, then a part")
            << QByteArray("XQ;") << QByteArray("?;XQ1;XQ") << QList<QByteArray>{"?;", "XQ1;"} << QByteArray("XQ");
        QTest::newRow("lone ; around")
            << QByteArray("LDPR004.010;") << QByteArray(";;LDPR004.010.066;;")
            << QList<QByteArray>{"LDPR004.010.066;"} << QByteArray();
        QTest::newRow("only strays") << QByteArray("SN;") << QByteArray(";;;") << QList<QByteArray>{} << QByteArray();
        QTest::newRow("EW: ; is its reply")
            << QByteArray("EW03F00141CB;") << QByteArray(";") << QList<QByteArray>{";"} << QByteArray();
        QTest::newRow("EW: another write's echo dropped")
            << QByteArray("EW03F00141CB;") << QByteArray("EW03EF01;EW03F001;EW")
            << QList<QByteArray>{"EW03F001;"} << QByteArray("EW");
    }
    void takeReplies()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, input);
        QFETCH(QList<QByteArray>, replies);
        QFETCH(QByteArray, rest);
        QCOMPARE(TakeReplies(command, input), replies);
        QCOMPARE(input, rest);
    }

    // The serial-number query takes its reply behind a stray ";".
    void serialNumberBehindStraySemicolon()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        FakeRadio *radio = &link.radio;
        radio->setCommandHook([radio](const QByteArray &received) -> std::optional<QByteArray> {
            if (received != "SN;")
                return std::nullopt;
            radio->sendUnsolicited(";");
            radio->sendUnsolicited("SN00042;", 60);
            return QByteArray();
        });
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        QVERIFY(GetSerialNumber());
        QVERIFY(Globals::m_SerialNumberRead);
        QCOMPARE(Globals::m_SerialNumber, qint64(42));
        QCOMPARE(link.radio.commands(), QList<QByteArray>{"SN;"});
    }

    void serialNumberRead()
    {
        LinkFixture link{LinkFixture::Tcp};
        QVERIFY(link.ok());
        Globals::m_FirmwareStatus = QStringLiteral("MAIN");
        link.radio.setSerial("00815");
        QVERIFY(GetSerialNumber());
        QCOMPARE(Globals::m_SerialNumber, qint64(815));
        QVERIFY(Globals::m_SerialNumberRead);
        QCOMPARE(link.radio.commands(), QList<QByteArray>{"SN;"});
    }

    void serialNumberOutsideMain()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        Globals::m_SerialNumber = 777;
        Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
        QVERIFY(!GetSerialNumber());
        QCOMPARE(Globals::m_SerialNumber, qint64(0));
        QVERIFY(!link.radio.waitForCommands(1, 100));
    }

    // No answer at all: five tries, serial 0, still True, but marked unread.
    void serialNumberUnanswered()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        link.radio.setReply("SN;", QByteArray());
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        Globals::m_SerialNumber = 777;
        Globals::m_SerialNumberRead = true;
        {
            VirtualClock clock;
            const qint64 start = Clock::msecs();
            QVERIFY(GetSerialNumber());
            // 5 x (201 polls of 10 ms + a 10 ms pause)
            QCOMPARE(Clock::msecs() - start, qint64(5 * (201 * 10 + 10)));
        }
        QCOMPARE(Globals::m_SerialNumber, qint64(0));
        QVERIFY(!Globals::m_SerialNumberRead);
        QVERIFY(link.radio.waitForCommands(5, 2000));
        QCOMPARE(link.radio.commands(), QList<QByteArray>(5, "SN;"));
    }

    // Any reply but "SN" + five digits + ";" leaves the number unread.
    void serialNumberMalformed_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("four digits") << QByteArray("SN1234;");
        QTest::newRow("letter") << QByteArray("SN01a34;");
        QTest::newRow("other reply") << QByteArray("RV01.07;");
        QTest::newRow("two replies") << QByteArray("SN01234;SN05678;");
    }
    void serialNumberMalformed()
    {
        QFETCH(QByteArray, reply);
        LinkFixture link{LinkFixture::Tcp};
        QVERIFY(link.ok());
        link.radio.setReply("SN;", reply);
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        QVERIFY(GetSerialNumber());
        QCOMPARE(Globals::m_SerialNumber, qint64(0));
        QVERIFY(!Globals::m_SerialNumberRead);
        QCOMPARE(link.radio.commands(), QList<QByteArray>{"SN;"});
    }

    // The test radio's extension points work over the wire: a command hook,
    // a raw-bytes hook for one-byte commands, chunks that fail N times, a
    // prefix before replies, and a dropped connection.
    void testRadioExtensions()
    {
        LinkFixture link{LinkFixture::Tcp};
        QVERIFY(link.ok());
        link.radio.setCommandHook([](const QByteArray &command) -> std::optional<QByteArray> {
            if (command == "OM;")
                return QByteArray("OM0000000000001;");
            return std::nullopt;
        });
        link.radio.setRawHook([](const QByteArray &input, QByteArray &reply) {
            if (!input.startsWith('D'))
                return 0;
            reply = "D";
            return 1;
        });
        QCOMPARE(SendCommandGetResponse("OM;"), QByteArray("OM0000000000001;"));
        QCOMPARE(SendCommandGetResponse("SN;"), QByteArray("SN01234;"));

        link.io.Flush();
        link.io.Write("D");
        QVERIFY(link.waitForInput(1));
        QCOMPARE(link.io.ReadAll(), QByteArray("D"));

        link.radio.setFailCount("ER", 2, FakeRadio::Failure::Garbled);
        const QByteArray er = FormatERCommand(0, 0, 4);
        int tries = 0;
        QByteArray reply;
        do {
            ++tries;
            reply = SendCommandGetResponse(er);
        } while (!ParseResponse(0, 4, 0, er, reply) && tries < 5);
        QCOMPARE(tries, 3);

        link.radio.setPrefix("?;");
        QCOMPARE(SendCommandGetResponse("SN;"), QByteArray("?;SN01234;"));
        link.radio.setPrefix(QByteArray());
        QCOMPARE(link.radio.commands(), (QList<QByteArray>{"OM;", "SN;", "ER000004FC;", "ER000004FC;",
                                                           "ER000004FC;", "SN;"}));
        QCOMPARE(link.radio.rawReceived().count('D'), 1);

        link.radio.disconnectClient();
        QTRY_COMPARE(link.socket.state(), QAbstractSocket::UnconnectedState);
        link.io.Write("SN;"); // dropped: not connected
        QVERIFY(link.io.Open());
        QCOMPARE(SendCommandGetResponse("SN;"), QByteArray("SN01234;"));
        QCOMPARE(link.radio.commands().size(), 7);
    }

    // A second exchange started by an event that runs inside a waiting
    // exchange is refused; the waiting one gets its reply.
    void nestedExchangeRefused_data() { LinkFixture::addTransportRows(); }
    void nestedExchangeRefused()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        link.radio.setDelayFor("SN;", 150);
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        bool ran = false;
        QByteArray inner = "unset";
        bool innerRefresh = true;
        QTimer::singleShot(30, this, [&] {
            ran = true;
            QVERIFY(link.io.exchangeInProgress());
            inner = SendCommandGetResponse("RV;");
            innerRefresh = RadioState::Refresh(0);
        });
        QCOMPARE(SendCommandGetResponse("SN;"), QByteArray("SN01234;"));
        QVERIFY(ran);
        QCOMPARE(inner, QByteArray());
        QVERIFY(!innerRefresh);
        QCOMPARE(Globals::m_FirmwareStatus, QStringLiteral("Main")); // the refused refresh touched nothing
        QVERIFY(!link.io.exchangeInProgress());
        QVERIFY(!link.radio.waitForCommands(2, 150));
        QCOMPARE(link.radio.commands(), QList<QByteArray>{"SN;"});

        // Once the exchange is over, the next one runs.
        QCOMPARE(SendCommandGetResponse("RV;"), QByteArray("RV01.07;"));
    }

    // A refresh whose identification wait runs a handler that starts another
    // refresh: the inner one is refused and the wire holds one sequence.
    void nestedRefreshRefused()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        link.radio.setDelayFor("I;", 100);
        bool inner = true;
        QTimer::singleShot(20, this, [&] { inner = RadioState::Refresh(0); });
        QVERIFY(RadioState::Refresh(0));
        QVERIFY(!inner);
        QCOMPARE(link.radio.commands(), (QList<QByteArray>{"I;", "RV;", "SN;"}));
        QCOMPARE(Globals::m_SerialNumber, qint64(1234));
    }

    // A data-available handler that honours the flag leaves the reply to the
    // exchange, and still gets unsolicited text outside exchanges.
    void dataAvailableHandlerStandsBack_data() { LinkFixture::addTransportRows(); }
    void dataAvailableHandlerStandsBack()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        QIODevice *device = transport == LinkFixture::Pty ? static_cast<QIODevice *>(&link.serial)
                                                          : static_cast<QIODevice *>(&link.socket);
        QByteArray taken;
        int stoodBack = 0;
        connect(device, &QIODevice::readyRead, this, [&] {
            if (link.io.exchangeInProgress())
                ++stoodBack;
            else
                taken += link.io.ReadAll();
        });
        link.radio.setSplit(2, 25);
        QCOMPARE(SendCommandGetResponse("SN;"), QByteArray("SN01234;"));
        QVERIFY(stoodBack > 0);
        QCOMPARE(taken, QByteArray());

        link.radio.setSplit(0, 0);
        link.radio.sendUnsolicited("hello;");
        QTRY_COMPARE(taken, QByteArray("hello;"));
    }
};

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
