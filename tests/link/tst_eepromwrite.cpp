// Writes that are known by their read-back: a block written through the one
// write routine against the test radio over a pseudo-terminal, whatever form
// its answers to "EW" take, ends with the routine saying what the radio
// holds; and the rewrites of the bytes that differ.
#include "link/CommandExchange.h"
#include "link/EepromWrite.h"
#include "support/LinkFixture.h"
#include "support/WriteBehaviours.h"

#include <QtTest>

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

        const QByteArray radio = held(link.radio, int(data.size()));
        if (WriteBehaviours::canStore(Behaviour(behaviour))) {
            QCOMPARE(radio, data);
            QVERIFY(outcome.written);
            QVERIFY(outcome.known());
            QCOMPARE(outcome.held.value(0), data);
            // A radio answering later than the wait may leave the last write
            // unanswered: the read-back still shows it stored.
            if (Behaviour(behaviour) == Behaviour::LateLost)
                QVERIFY(answered <= 2);
            else
                QCOMPARE(answered, 2);
        } else {
            QCOMPARE(radio, old);
            QVERIFY(!outcome.written);
            QVERIFY(!outcome.answered);
            QVERIFY(!outcome.known());
        }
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
    // (split at 64 bytes), or one a byte.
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
        QTest::newRow("a long run splits at 64")
            << QByteArray(70, 'Q') << QByteArray(70, 'q') << false
            << QList<QByteArray>{FormatEWCommand(kBank, kAddress, 64, QByteArray(64, 'Q')),
                                 FormatEWCommand(kBank, kAddress + 64, 6, QByteArray(6, 'Q'))};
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
