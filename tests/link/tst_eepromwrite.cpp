// Writes that are known by their read-back: a block written through the one
// write routine against the test radio over a pseudo-terminal, whatever form
// its answers to "EW" take, ends with the routine saying what the radio
// holds; and the rewrites of the bytes that differ.
#include "link/CommandExchange.h"
#include "link/EepromWrite.h"
#include "support/LinkFixture.h"
#include "support/WriteBehaviours.h"

#include <QtTest>

#include <memory>

using namespace SaveRestoreZP4Config;
using WriteBehaviours::Behaviour;

namespace {

constexpr quint8 kBank = 2;
constexpr quint8 kAddress = 0x40;

QByteArray held(FakeRadio &radio, int count) { return radio.eepromBank(kBank).mid(kAddress, count); }

} // namespace

class TestEepromWrite : public QObject {
    Q_OBJECT
private slots:
    void init() { LinkFixture::resetState(); }

    // One table of radio behaviours: in every row the outcome says what the
    // radio holds, and the block counts as written only when it does.
    void blockAgainstEveryRadio_data()
    {
        QTest::addColumn<int>("behaviour");
        for (const WriteBehaviours::Row &row : WriteBehaviours::rows())
            QTest::newRow(row.name) << int(row.behaviour);
    }
    void blockAgainstEveryRadio()
    {
        QFETCH(int, behaviour);
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        const QByteArray old(6, char(0x11));
        for (int i = 0; i < old.size(); ++i)
            link.radio.setEeprom(kBank, kAddress + i, quint8(old.at(i)));
        WriteBehaviours::apply(link.radio, Behaviour(behaviour));

        // Two writes of three bytes each, as an editor plans them.
        const QByteArray data("VVV VV");
        const QList<QByteArray> writes{FormatEWCommand(kBank, kAddress, 3, data.left(3)),
                                       FormatEWCommand(kBank, kAddress + 3, 3, data.mid(3))};
        int answered = 0;
        EepromWrite::Options options;
        options.written = [&answered] { ++answered; };
        const EepromWrite::Outcome outcome =
            EepromWrite::WriteBlock(writes, {{kBank, kAddress, data}}, options);

        const Behaviour b = Behaviour(behaviour);
        const QByteArray radio = held(link.radio, int(data.size()));
        // What the outcome says is what the radio holds; the block counts as
        // written only when the radio holds it.
        if (outcome.known())
            QCOMPARE(outcome.held.value(0), radio);
        QCOMPARE(outcome.written, radio == data);
        const bool refuses = b == Behaviour::Refused || b == Behaviour::RefusedStored;
        QCOMPARE(outcome.refused, refuses);
        if (refuses) {
            // The first write is refused: no write follows it, and the radio
            // holds that write or nothing of it, as read back.
            QVERIFY(!outcome.answered);
            QVERIFY(outcome.known());
            QCOMPARE(radio, b == Behaviour::RefusedStored ? data.left(3) + old.mid(3) : old);
            QCOMPARE(answered, 0);
            // A refusal ends each try's wait at once: all the tries of the
            // write and the read-back take less than one wait for nothing.
            qint64 firstWrite = -1;
            qint64 firstRead = -1;
            for (const FakeRadio::Command &command : link.radio.received()) {
                if (firstWrite < 0 && command.text.startsWith("EW"))
                    firstWrite = command.atMs;
                if (firstRead < 0 && command.text.startsWith("ER"))
                    firstRead = command.atMs;
            }
            QVERIFY(firstWrite >= 0 && firstRead > firstWrite);
            QVERIFY2(firstRead - firstWrite < kSharedPollPlan.timeoutMs(),
                     qPrintable(QString::number(firstRead - firstWrite)));
        } else if (WriteBehaviours::canStore(b)) {
            QCOMPARE(radio, data);
            QVERIFY(outcome.answered || b == Behaviour::LateLost);
            // A radio answering later than the wait may leave the last write
            // unanswered: the read-back still shows it stored.
            if (b == Behaviour::LateLost)
                QVERIFY(answered <= 2);
            else
                QCOMPARE(answered, 2);
        } else {
            QCOMPARE(radio, old);
            QVERIFY(!outcome.answered);
            QVERIFY(!outcome.known());
        }
    }

    // A span that cannot be read back ends the block: it and the spans behind
    // it are not known, whatever an earlier round read there.
    void spansBehindAnUnreadOneAreNotKnown()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        FakeRadio *radio = &link.radio;
        auto writes = std::make_shared<int>(0);
        auto reads = std::make_shared<int>(0);
        radio->setCommandHook([radio, writes, reads](const QByteArray &command) -> std::optional<QByteArray> {
            if (command.startsWith("EW")) {
                // The first write of the second span is answered, not stored.
                if (++*writes != 2)
                    radio->answer(command);
                return command.left(8) + ';';
            }
            // Each span is read once; every read after that is refused.
            if (command.startsWith("ER") && ++*reads > 2)
                return QByteArray("?;");
            return std::nullopt;
        });
        const QByteArray first("AB");
        const QByteArray second("CD");
        const EepromWrite::Outcome outcome = EepromWrite::WriteBlock(
            {FormatEWCommand(kBank, kAddress, 2, first), FormatEWCommand(kBank, kAddress + 0x10, 2, second)},
            {{kBank, kAddress, first}, {kBank, quint8(kAddress + 0x10), second}});
        QCOMPARE(held(link.radio, 2), first);
        QCOMPARE(link.radio.eepromBank(kBank).mid(kAddress + 0x10, 2), second);   // the second round's write
        QVERIFY(!outcome.written);
        QVERIFY(!outcome.known());
        QCOMPARE(outcome.held, (QList<QByteArray>{QByteArray(), QByteArray()}));
    }

    // A slow radio whose answer to a read comes in from 1.8 to 2.4 s after
    // the command, around the end of the wait: the next try of the read
    // keeps what came in, and the read-back succeeds on it.
    void readBackOfASlowRadio()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        FakeRadio *radio = &link.radio;
        radio->setCommandHook([radio](const QByteArray &command) -> std::optional<QByteArray> {
            if (!command.startsWith("ER"))
                return std::nullopt;
            const QByteArray reply = radio->answer(command);
            radio->sendUnsolicited(reply.left(8), 1800);
            radio->sendUnsolicited(reply.mid(8), 2400);
            return QByteArray();
        });
        const QByteArray data("XY");
        const EepromWrite::Outcome outcome =
            EepromWrite::WriteBlock({FormatEWCommand(kBank, kAddress, 2, data)}, {{kBank, kAddress, data}});
        QVERIFY(outcome.written);
        QCOMPARE(outcome.held.value(0), data);
        QCOMPARE(link.radio.commands().count(FormatERCommand(kBank, kAddress, 2)), 2);
    }

    // A cell that never takes the new value: the outcome says so and names
    // what the radio holds after every round.
    void cellThatNeverStores()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        FakeRadio *radio = &link.radio;
        radio->setCommandHook([radio](const QByteArray &command) -> std::optional<QByteArray> {
            if (!command.startsWith("EW"))
                return std::nullopt;
            const QByteArray echo = command.left(8) + ';';
            // The byte at kAddress + 1 keeps its value; the others are stored.
            radio->answer(command);
            radio->setEeprom(kBank, kAddress + 1, 0x11);
            return echo;
        });
        radio->setEeprom(kBank, kAddress + 1, 0x11);
        const QByteArray data("ABCD");
        const EepromWrite::Outcome outcome = EepromWrite::WriteBlock(
            {FormatEWCommand(kBank, kAddress, 4, data)}, {{kBank, kAddress, data}});
        QVERIFY(!outcome.written);
        QVERIFY(outcome.known());
        QCOMPARE(outcome.held.value(0), QByteArray("A\x11" "CD"));
        QCOMPARE(held(link.radio, 4), QByteArray("A\x11" "CD"));
        // The first write, then the byte alone in each later round, each
        // round read back.
        const QList<QByteArray> commands = link.radio.commands();
        QCOMPARE(commands.count(FormatERCommand(kBank, kAddress, 4)), EepromWrite::kTries);
        QCOMPARE(commands.count(FormatEWCommand(kBank, kAddress + 1, 1, "B")), EepromWrite::kTries - 1);
    }

    // The late echo of a write that reaches the read-back's wait is passed
    // over: the read takes its own reply in the same wait, with no second try.
    void readBackPassesOverALateWriteEcho()
    {
        LinkFixture link{LinkFixture::Pty};
        QVERIFY(link.ok());
        link.radio.setDelayFor("EW", 600);
        link.radio.setDelayFor("ER", 900);
        FakeRadio *radio = &link.radio;
        radio->setCommandHook([radio](const QByteArray &command) -> std::optional<QByteArray> {
            if (!command.startsWith("EW"))
                return std::nullopt;
            radio->answer(command);
            // An answer at once (which paces the write), and its echo late.
            radio->sendUnsolicited(";");
            return command.left(8) + ';';
        });
        const QByteArray data("XY");
        const EepromWrite::Outcome outcome =
            EepromWrite::WriteBlock({FormatEWCommand(kBank, kAddress, 2, data)}, {{kBank, kAddress, data}});
        QVERIFY(outcome.written);
        QCOMPARE(link.radio.commands().count(FormatERCommand(kBank, kAddress, 2)), 1);
    }

    // The rewrite of what differs: a command over each run of differing bytes
    // (split at the 64 bytes one "EW" takes), or one a byte.
    void rewrites_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("held");
        QTest::addColumn<bool>("byteWise");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::newRow("nothing differs") << QByteArray("ABCD") << QByteArray("ABCD") << false << QList<QByteArray>{};
        QTest::newRow("two runs")
            << QByteArray("ABCDEF") << QByteArray("AxxDEy") << false
            << QList<QByteArray>{FormatEWCommand(kBank, kAddress + 1, 2, "BC"), FormatEWCommand(kBank, kAddress + 5, 1, "F")};
        QTest::newRow("byte-wise")
            << QByteArray("ABCD") << QByteArray("AxxD") << true
            << QList<QByteArray>{FormatEWCommand(kBank, kAddress + 1, 1, "B"), FormatEWCommand(kBank, kAddress + 2, 1, "C")};
        constexpr int most = EepromWrite::kWriteBytes;
        QTest::newRow("a long run splits at the most one write takes")
            << QByteArray(most + 6, 'Q') << QByteArray(most + 6, 'q') << false
            << QList<QByteArray>{FormatEWCommand(kBank, kAddress, most, QByteArray(most, 'Q')),
                                 FormatEWCommand(kBank, kAddress + most, 6, QByteArray(6, 'Q'))};
    }
    void rewrites()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, held);
        QFETCH(bool, byteWise);
        QFETCH(QList<QByteArray>, commands);
        QCOMPARE(EepromWrite::Rewrites({kBank, kAddress, data}, held, byteWise), commands);
    }
};

QTEST_GUILESS_MAIN(TestEepromWrite)
#include "tst_eepromwrite.moc"
