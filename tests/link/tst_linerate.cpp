// The test radio's line-rate mode, seen from a plain reader on the other end
// of the pseudo-terminal and of the TCP connection: replies come byte by byte
// at 9600 baud, and a command is answered only once it could have arrived.
#include "support/FakeRadio.h"

#include <QtTest>

#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

qint64 microsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// The program's end of the line, without Qt in between.
class RawEnd {
public:
    RawEnd(FakeRadio &radio, bool tcp)
    {
        if (tcp) {
            if (!radio.startTcp())
                return;
            m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(radio.port());
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                ::close(m_fd);
                m_fd = -1;
            }
        } else {
            if (!radio.startPty())
                return;
            m_fd = ::open(radio.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
    }
    ~RawEnd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }

    bool write(const QByteArray &bytes)
    {
        return ::write(m_fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    }

    // Reads until count bytes came or timeoutMs passed; each read's bytes and
    // when they came (microseconds after start).
    struct Piece {
        QByteArray bytes;
        qint64 atUs;
    };
    QList<Piece> read(qsizetype count, Clock::time_point start, int timeoutMs = 5000)
    {
        QList<Piece> pieces;
        qsizetype got = 0;
        while (got < count && microsSince(start) < timeoutMs * 1000LL) {
            pollfd fd{m_fd, POLLIN, 0};
            if (::poll(&fd, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            pieces.append({QByteArray(buffer, n), microsSince(start)});
            got += n;
        }
        return pieces;
    }

private:
    int m_fd = -1;
};

QByteArray joined(const QList<RawEnd::Piece> &pieces)
{
    QByteArray all;
    for (const RawEnd::Piece &piece : pieces)
        all += piece.bytes;
    return all;
}

} // namespace

class TestLineRate : public QObject {
    Q_OBJECT
    static void transports_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("pty") << false;
        QTest::newRow("tcp") << true;
    }

private slots:
    void replyComesByteByByte_data() { transports_data(); }
    void replyComesByteByByte()
    {
        QFETCH(bool, tcp);
        FakeRadio radio;
        RawEnd end(radio, tcp);
        QVERIFY(end.ok());
        QCOMPARE(radio.byteIntervalUs(), 0);
        radio.setLineRate(true);
        QCOMPARE(radio.byteIntervalUs(), FakeRadio::kLineRateByteUs);
        const QByteArray reply = "LR" + QByteArray(97, 'x') + ';';
        radio.setReply("LR;", reply);

        const Clock::time_point start = Clock::now();
        QVERIFY(end.write("LR;"));
        const QList<RawEnd::Piece> pieces = end.read(reply.size(), start);
        QCOMPARE(joined(pieces), reply);
        // 3 bytes in and 100 byte times out at the least: no byte arrives
        // before it has crossed the line, even after a hold-up.
        QVERIFY2(pieces.last().atUs >= 3 * 1042 + 100 * 1042, qPrintable(QString::number(pieces.last().atUs)));
        QVERIFY2(pieces.size() > 1, "the reply came in one piece");
        // The first byte of the reply crosses the line after the command
        // did: nothing comes before 4 byte times.
        QVERIFY2(pieces.first().atUs >= 4 * 1042, qPrintable(QString::number(pieces.first().atUs)));
    }

    void commandIsAnsweredAfterItArrived_data() { transports_data(); }
    void commandIsAnsweredAfterItArrived()
    {
        QFETCH(bool, tcp);
        FakeRadio radio;
        RawEnd end(radio, tcp);
        QVERIFY(end.ok());
        radio.setLineRate(true);
        const QByteArray command = "LC" + QByteArray(197, 'y') + ';'; // 200 bytes
        radio.setReply(command, "OK;");

        const Clock::time_point start = Clock::now();
        QVERIFY(end.write(command));
        const QList<RawEnd::Piece> pieces = end.read(3, start);
        QCOMPARE(joined(pieces), QByteArray("OK;"));
        // 200 bytes take 208 ms at 9600 baud, though written in one go, and
        // the reply's first byte one byte time more.
        QVERIFY2(pieces.first().atUs >= 201 * 1042, qPrintable(QString::number(pieces.first().atUs)));
        QCOMPARE(radio.commands(), QList<QByteArray>{command});
        // The radio's account of the exchange: the command on the line for
        // its 200 byte times, the reply's last byte due 3 byte times after.
        const QList<FakeRadio::Turn> turns = radio.turns();
        QCOMPARE(turns.size(), 1);
        QCOMPARE(turns.first().commandBytes, 200);
        QCOMPARE(turns.first().commandEndUs - turns.first().commandStartUs, 200 * 1042);
        QCOMPARE(turns.first().replyDueUs - turns.first().commandEndUs, 3 * 1042);
        QVERIFY(turns.first().replySentUs >= turns.first().replyDueUs);
    }

    // Replies queued behind one another keep the line's rate, and unasked
    // text is paced the same way.
    void repliesFollowAtTheLineRate_data() { transports_data(); }
    void repliesFollowAtTheLineRate()
    {
        QFETCH(bool, tcp);
        FakeRadio radio;
        RawEnd end(radio, tcp);
        QVERIFY(end.ok());
        radio.setLineRate(true);
        const Clock::time_point start = Clock::now();
        QVERIFY(end.write("I;RV;SN;"));
        radio.sendUnsolicited("HELLO;");
        const QByteArray expected = "HELLO;ZP4;RV01.07;SN01234;";
        const QList<RawEnd::Piece> pieces = end.read(expected.size(), start);
        const QByteArray all = joined(pieces);
        QCOMPARE(all.size(), expected.size());
        QVERIFY(all.contains("ZP4;RV01.07;SN01234;"));
        QVERIFY(pieces.last().atUs >= (expected.size() - 1) * 521);
    }

    void offSendsWholeReplies()
    {
        FakeRadio radio;
        RawEnd end(radio, true);
        QVERIFY(end.ok());
        radio.setLineRate(true);
        radio.setLineRate(false);
        QCOMPARE(radio.byteIntervalUs(), 0);
        const Clock::time_point start = Clock::now();
        QVERIFY(end.write("RV;"));
        const QList<RawEnd::Piece> pieces = end.read(8, start);
        QCOMPARE(joined(pieces), QByteArray("RV01.07;"));
        QCOMPARE(pieces.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLineRate)
#include "tst_linerate.moc"
