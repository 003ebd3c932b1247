// The radio I/O endpoint over a real pseudo-terminal and over TCP on
// 127.0.0.1, against the test radio in its own thread.
#include "link/DataIO.h"
#include "link/Globals.h"
#include "platform/Events.h"
#include "support/LinkFixture.h"
#include "support/TestHooks.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class TestDataIO : public QObject {
    Q_OBJECT
private slots:
    void init() { LinkFixture::resetState(); }

    void writeIsSentWithoutEvents_data() { LinkFixture::addTransportRows(); }
    void writeIsSentWithoutEvents()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        link.io.Write("I;");
        link.io.XmitWait();
        // No event loop has run: Write itself pushed the bytes out.
        QVERIFY(link.radio.waitForCommands(1, 2000));
        QCOMPARE(link.radio.commands(), QList<QByteArray>{"I;"});
        QCOMPARE(link.radio.rawReceived(), QByteArray("I;"));
    }

    void readsLookAheadAndCounts_data() { LinkFixture::addTransportRows(); }
    void readsLookAheadAndCounts()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        QCOMPARE(link.io.BytesAvailable(), qint64(0));
        QVERIFY(link.io.ReadAll().isEmpty());
        QVERIFY(link.io.LookAhead().isEmpty());

        link.radio.sendUnsolicited("ABC;DEF");
        QVERIFY(link.waitForInput(7));
        QCOMPARE(link.io.LookAhead(), QByteArray("ABC;DEF"));
        QCOMPARE(link.io.LookAhead(), QByteArray("ABC;DEF"));
        QCOMPARE(link.io.Read(2), QByteArray("AB"));
        QCOMPARE(link.io.Read(0), QByteArray());
        QCOMPARE(link.io.Read(100), QByteArray("C;DEF"));
        QCOMPARE(link.io.BytesAvailable(), qint64(0));

        link.radio.sendUnsolicited("XYZ;");
        QVERIFY(link.waitForInput(4));
        QCOMPARE(link.io.ReadAll(), QByteArray("XYZ;"));
        QCOMPARE(link.io.ReadAll(), QByteArray());
    }

    // Received input is gone after Flush in both modes, whether it was already
    // in the program's buffer or still in the operating system's.
    void flushDiscardsInput_data() { LinkFixture::addTransportRows(); }
    void flushDiscardsInput()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());

        link.radio.sendUnsolicited("SN01234;");
        QVERIFY(link.waitForInput(8));
        link.io.Flush();
        QCOMPARE(link.io.BytesAvailable(), qint64(0));

        link.radio.sendUnsolicited("SN05678;");
        QThread::msleep(100); // arrives while nothing reads the port
        link.io.Flush();
        QCOMPARE(link.io.LookAhead(), QByteArray());

        // The line still works afterwards.
        link.radio.sendUnsolicited("OK;");
        QVERIFY(link.waitForInput(3));
        QCOMPARE(link.io.ReadAll(), QByteArray("OK;"));
    }

    // A sleep without events still lets the endpoint take in what arrives, and
    // no data-available handler runs inside it.
    void sleepPumpsWithSignalsHeld_data() { LinkFixture::addTransportRows(); }
    void sleepPumpsWithSignalsHeld()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        int handlerRuns = 0;
        QIODevice *device = transport == LinkFixture::Pty ? static_cast<QIODevice *>(&link.serial)
                                                          : static_cast<QIODevice *>(&link.socket);
        connect(device, &QIODevice::readyRead, this, [&] { ++handlerRuns; });

        link.radio.sendUnsolicited("ZP4;", 30);
        QElapsedTimer timer;
        timer.start();
        Events::sleepCurrentThread(200);
        QVERIFY(timer.elapsed() >= 195);
        QCOMPARE(device->bytesAvailable(), qint64(4)); // already in the buffer, no pump needed
        QCOMPARE(handlerRuns, 0);
        QCOMPARE(link.io.ReadAll(), QByteArray("ZP4;"));
    }

    void networkNotConnected()
    {
        auto &hooks = TestHooks::install();
        FakeRadio radio;
        QVERIFY(radio.startTcp());
        QSerialPort serial;
        QTcpSocket socket;
        DataIO io(&serial, &socket);
        Globals::m_Networked = true;
        Globals::m_IP = QStringLiteral("127.0.0.1");
        Globals::m_PortNum = radio.port();

        io.Write("I;"); // dropped without a report
        io.XmitWait();
        io.Reset();
        io.Flush();
        QCOMPARE(io.ReadAll(), QByteArray());
        QCOMPARE(io.LookAhead(), QByteArray());
        QCOMPARE(io.Read(5), QByteArray());
        QCOMPARE(io.BytesAvailable(), qint64(0));
        QVERIFY(!radio.waitForCommands(1, 100));
        QVERIFY(hooks.boxes.isEmpty());
    }

    // A connection refused on loopback: one box naming the server, with a
    // non-zero error code, and False, well within the connect bound.
    void refusedConnect()
    {
        auto &hooks = TestHooks::install();
        quint16 port = 0;
        {
            QTcpServer server;
            QVERIFY(server.listen(QHostAddress::LocalHost, 0));
            port = server.serverPort();
        } // closed again: nobody listens there now
        QSerialPort serial;
        QTcpSocket socket;
        DataIO io(&serial, &socket);
        Globals::m_Networked = true;
        Globals::m_IP = QStringLiteral("127.0.0.1");
        Globals::m_PortNum = port;

        QElapsedTimer timer;
        timer.start();
        QVERIFY(!io.Open());
        QVERIFY(timer.elapsed() < DataIO::connectTimeoutMs);
        QCOMPARE(hooks.boxes.size(), 1);
        const QStringList lines = hooks.boxes.first().section(QLatin1Char('|'), 1).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("RS232 Server not found on 127.0.0.1:%1").arg(port));
        QVERIFY(lines.at(1).startsWith(QLatin1String("Socket Error: ")));
        const int code = lines.at(1).mid(14).toInt();
        QCOMPARE(code, int(DataIO::SocketConnectionRefused));
        QVERIFY(code != 0);
        QCOMPARE(io.lastOpenError(), code);
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    }

    // A server that never completes the handshake: the connect gives up at
    // its bound with a time-out code instead of blocking the window.
    void connectIsBounded()
    {
        auto &hooks = TestHooks::install();
        // A listening socket whose accept queue is full drops further
        // handshakes, so a connect to it hangs.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(listener >= 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
        QVERIFY(::listen(listener, 0) == 0);
        QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
        QList<QTcpSocket *> fillers;
        for (int i = 0; i < 4; ++i) {
            auto *filler = new QTcpSocket(this);
            filler->connectToHost(QHostAddress::LocalHost, ntohs(address.sin_port));
            filler->waitForConnected(100);
            fillers << filler;
        }

        QSerialPort serial;
        QTcpSocket socket;
        DataIO io(&serial, &socket);
        Globals::m_Networked = true;
        Globals::m_IP = QStringLiteral("127.0.0.1");
        Globals::m_PortNum = ntohs(address.sin_port);
        const int saved = DataIO::connectTimeoutMs;
        DataIO::connectTimeoutMs = 300;
        QElapsedTimer timer;
        timer.start();
        const bool opened = io.Open();
        const qint64 took = timer.elapsed();
        DataIO::connectTimeoutMs = saved;
        qDeleteAll(fillers);
        ::close(listener);
        if (opened)
            QSKIP("this kernel completed the handshake anyway");
        QVERIFY2(took < 1500, qPrintable(QString::number(took)));
        QCOMPARE(hooks.boxes.size(), 1);
        QVERIFY(hooks.boxes.first().endsWith(QStringLiteral("Socket Error: %1").arg(int(DataIO::SocketTimedOut))));
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    }

    void portOutOfRangeIsRefused()
    {
        auto &hooks = TestHooks::install();
        QSerialPort serial;
        QTcpSocket socket;
        DataIO io(&serial, &socket);
        Globals::m_Networked = true;
        Globals::m_IP = QStringLiteral("127.0.0.1");
        Globals::m_PortNum = 65536 + 8899; // would wrap to 8899 in 16 bits
        QVERIFY(!io.Open());
        QCOMPARE(hooks.boxes, QStringList{QStringLiteral("|RS232 Server not found on 127.0.0.1:74435\nSocket Error: %1")
                                              .arg(int(DataIO::SocketBadPort))});
        QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    }

    // Every Open runs at 9600 baud; only Reset applies another speed code.
    // RTS cannot be set on a pty: Open still succeeds.
    void serialSpeedAndRequestToSend()
    {
        LinkFixture link(LinkFixture::Pty, false);
        QVERIFY(link.ok());
        link.io.Baud = 12;
        link.io.RequestToSend = true;
        QVERIFY(link.io.Open());
        QCOMPARE(link.serial.baudRate(), 9600);
        QCOMPARE(link.serial.error(), QSerialPort::NoError);
        link.io.Reset();
        QCOMPARE(link.serial.baudRate(), 38400);
        QCOMPARE(link.serial.error(), QSerialPort::NoError);
        link.io.Close();
        QVERIFY(!link.serial.isOpen());
        QVERIFY(link.io.Open());
        QCOMPARE(link.serial.baudRate(), 9600);
        // The line still carries data after the reopen.
        link.io.Write("I;");
        QVERIFY(link.radio.waitForCommands(1, 2000));
    }

    void serialOpenFailsQuietly()
    {
        auto &hooks = TestHooks::install();
        QSerialPort serial;
        QTcpSocket socket;
        DataIO io(&serial, &socket);
        io.SerialPort = QStringLiteral("/dev/zp4-no-such-port");
        QVERIFY(!io.Open());
        QVERIFY(hooks.boxes.isEmpty());
        io.Write("I;");
        QCOMPARE(io.ReadAll(), QByteArray());
    }

    void modeIsReadAtEachCall()
    {
        LinkFixture link(LinkFixture::Pty);
        QVERIFY(link.ok());
        Globals::m_Networked = true; // socket never connected: nothing goes out
        link.io.Write("I;");
        QVERIFY(!link.radio.waitForCommands(1, 100));
        Globals::m_Networked = false;
        link.io.Write("I;");
        QVERIFY(link.radio.waitForCommands(1, 2000));
    }

    // A wait for a reply ends once the reply is in, whether events run
    // meanwhile (the data-available report wakes it) or the thread sleeps
    // (the pump wakes it): a wait of 20 s must not last anywhere near that.
    // Text that does not complete the reply keeps it waiting.
    void waitsEndWhenTheReplyIsIn_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<bool>("sleeping");
        QTest::newRow("pty, events") << int(LinkFixture::Pty) << false;
        QTest::newRow("tcp, events") << int(LinkFixture::Tcp) << false;
        QTest::newRow("pty, sleep") << int(LinkFixture::Pty) << true;
        QTest::newRow("tcp, sleep") << int(LinkFixture::Tcp) << true;
    }
    void waitsEndWhenTheReplyIsIn()
    {
        QFETCH(int, transport);
        QFETCH(bool, sleeping);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        // The reply comes in two parts: its end 150 ms after its start.
        link.radio.setSplit(4, 150);
        link.io.Write("SN;");
        int asked = 0;
        const auto complete = [&] {
            ++asked;
            return link.io.LookAhead().endsWith(';');
        };
        QElapsedTimer timer;
        timer.start();
        if (sleeping)
            Events::sleepCurrentThreadUntil(20000, complete);
        else
            Events::doEventsUntil(20000, complete);
        const qint64 elapsed = timer.elapsed();
        QCOMPARE(link.io.ReadAll(), QByteArray("SN01234;"));
        QVERIFY2(elapsed >= 150, qPrintable(QString::number(elapsed))); // not at its first part
        QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
        QVERIFY(asked >= 2);
    }

    // Without a complete reply the wait lasts its full time.
    void waitWithoutReplyLastsItsTime_data() { LinkFixture::addTransportRows(); }
    void waitWithoutReplyLastsItsTime()
    {
        QFETCH(int, transport);
        LinkFixture link{LinkFixture::Transport(transport)};
        QVERIFY(link.ok());
        link.radio.sendUnsolicited("ab", 20);
        QElapsedTimer timer;
        timer.start();
        Events::doEventsUntil(300, [&] { return link.io.LookAhead().endsWith(';'); });
        QVERIFY2(timer.elapsed() >= 295, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(link.io.ReadAll(), QByteArray("ab"));
    }
};

QTEST_MAIN(TestDataIO)
#include "tst_dataio.moc"
