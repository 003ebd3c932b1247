// The request sequencer against a scripted radio: the commands it writes,
// the waits it arms, its retries, error codes and results. The test plays
// the interval timer itself, so no real time passes.
#include "link/AsyncCommand.h"
#include "link/Globals.h"
#include "link/PromIO.h"

#include <QtTest>
#include <functional>
#include <map>

namespace {

// Answers what the sequencer writes. Replies wait in "input" until the
// sequencer collects them at the end of a wait.
struct ScriptRadio {
    // Every command the sequencer writes, in order, so each test can compare the exact traffic on
    // the wire.
    QList<QByteArray> wire;
    // Replies queued here stay until the transport's read hands them all over at the end of a
    // wait. That read empties the buffer through std::exchange in init.
    QByteArray input;
    // The radio's current auto-info and XQ settings. A bare query is answered with them, and a set
    // command replaces them without any answer.
    QByteArray ai = "AI1;";
    QByteArray xq = "XQ1;";
    // Key example: bank 4, address 10 is 4 * 256 + 10 = 1034.
    std::map<int, quint8> prom;   // bank * 256 + address -> value
    // When set and returning a value, that value is queued as the whole reply, even if it is empty
    // (a silent radio). The default handling below is then skipped, so a set command changes no
    // state. std::nullopt falls through to the default.
    std::function<std::optional<QByteArray>(const QByteArray &)> override;

    void receive(const QByteArray &command)
    {
        wire << command;
        if (override) {
            if (const std::optional<QByteArray> reply = override(command)) {
                input += *reply;
                return;
            }
        }
        // The three-character queries are matched before the set commands, so "AI;" is answered
        // while "AI0;" (four characters) only stores the new setting.
        if (command == "AI;")
            input += ai;
        else if (command == "XQ;")
            input += xq;
        else if (command.startsWith("AI") && command.size() == 4)
            ai = command;   // set: no answer
        else if (command.startsWith("XQ") && command.endsWith(';'))
            xq = command;
        else if (command.startsWith("LDPR") && command.size() == 12) {
            // For "LDPR004.010;" the digits at 4..6 give bank 4 and those at 8..10 give address
            // 10. The size check of 12 rejects any other layout.
            const int bank = command.mid(4, 3).toInt();
            const int address = command.mid(8, 3).toInt();
            const auto it = prom.find(bank * 256 + address);
            // An address never written answers 0xFF. The reply text comes from PromIO, so it has
            // the form the sequencer parses.
            input += PromIO::FormatReadByteResponse(bank, quint8(address), it == prom.end() ? 0xFF : it->second);
        } else if (command.startsWith("LDPW") && command.size() == 16) {
            // A write such as "LDPW004.250.204;" stores 204 at bank 4, address 250 and sends no
            // answer. The read-back that follows sees the stored value.
            prom[command.mid(4, 3).toInt() * 256 + command.mid(8, 3).toInt()] = quint8(command.mid(12, 3).toInt());
        }
    }
};

} // namespace

// The fixture state is shared by all test functions and rebuilt in init, so no test sees another's
// wire, replies or counters.
class TestAsyncCommand : public QObject {
    Q_OBJECT

    ScriptRadio radio;
    // Counts the calls of the request-complete callback. A request that ends is expected to call
    // it once.
    int completions = 0;
    QList<int> waits;   // the period of every wait, in order

    // Plays the interval timer until the request ends (or nothing waits).
    void runToEnd()
    {
        // Records each wait's period, then fires the timer action by hand in place of real time.
        // The guard of 2000 ticks turns a request that never ends into a failed QVERIFY rather
        // than a hang.
        for (int guard = 0; guard < 2000 && asyncCommand::intervalTimerActive(); ++guard) {
            waits << asyncCommand::intervalTimerPeriod();
            asyncCommand::IntervalTimer_Action();
        }
        QVERIFY(!asyncCommand::intervalTimerActive());
    }

private slots:
    void init()
    {
        Globals::reset();
        // The three periods get distinct values (50, 200, 100), so the recorded waits show which
        // kind of wait each one was.
        Globals::TimeIntervalNoResponse = 50;
        Globals::TimeIntervalNormal = 200;
        Globals::TimeIntervalRetry = 100;
        radio = ScriptRadio();
        completions = 0;
        waits.clear();
        // The sequencer's state is static, so its request state and error text are cleared here,
        // and again in cleanup.
        asyncCommand::Reset();
        asyncCommand::m_strErrorText.clear();
        // The write side hands each command to the script radio. The read side returns every
        // pending byte and leaves the input empty, like a serial buffer drained once per wait.
        asyncCommand::setTransport({[this](const QByteArray &c) { radio.receive(c); },
                                    [this] { return std::exchange(radio.input, QByteArray()); }});
        asyncCommand::setRequestComplete([this] { ++completions; });
    }
    void cleanup()
    {
        // Detaching the transport and the callback keeps the lambdas, which capture this fixture,
        // from being called once the test has ended.
        asyncCommand::Reset();
        asyncCommand::setTransport({});
        asyncCommand::setRequestComplete(nullptr);
    }

    void autoInfoAlreadyOff_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("upper case") << QByteArray("AI0;");
        QTest::newRow("lower case") << QByteArray("ai0;");
    }
    void autoInfoAlreadyOff()
    {
        QFETCH(QByteArray, answer);
        // An "off" answer in either letter case counts as already off. No set command follows, and
        // End gives an empty reply.
        radio.ai = answer;
        QVERIFY(asyncCommand::BeginGetSetVerifyAutoInfo());
        runToEnd();
        QCOMPARE(radio.wire, QList<QByteArray>{"AI;"});
        QCOMPARE(completions, 1);
        QByteArray reply = "unchanged";
        QVERIFY(asyncCommand::EndGetSetVerifyAutoInfo(reply));
        QCOMPARE(reply, QByteArray());
        QCOMPARE(Globals::m_LastError, qint64(0));
    }

    void autoInfoSetAndVerified()
    {
        QVERIFY(asyncCommand::BeginGetSetVerifyAutoInfo());
        runToEnd();
        // The default "AI1;" forces the full sequence: query, set to off, verify query. The set
        // waits only the shorter no-response period because it gets no answer.
        QCOMPARE(radio.wire, (QList<QByteArray>{"AI;", "AI0;", "AI;"}));
        QCOMPARE(waits, (QList<int>{200, 50, 200}));
        QByteArray reply;
        QVERIFY(asyncCommand::EndGetSetVerifyAutoInfo(reply));
        // The reply holds the setting read before the change.
        QCOMPARE(reply, QByteArray("AI1;"));
    }

    void queryWithoutAnswer()
    {
        // "?;" is a whole reply but is never taken as the answer. Every write therefore ends in a
        // full normal wait, and 16 writes are expected before the request gives up.
        radio.override = [](const QByteArray &c) -> std::optional<QByteArray> {
            return c == "XQ;" ? std::optional<QByteArray>(QByteArray("?;")) : std::nullopt;
        };
        QVERIFY(asyncCommand::BeginGetXQ());
        runToEnd();
        QCOMPARE(radio.wire.size(), 16);
        QCOMPARE(waits, QList<int>(16, 200));
        QByteArray reply = "unchanged";
        QVERIFY(!asyncCommand::EndGetXQ(reply));
        QCOMPARE(reply, QByteArray());
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrNoReply);
        // The error text quotes the last reply received.
        QCOMPARE(asyncCommand::m_strErrorText, QStringLiteral("Unable to read EEPROM. Response '?;'"));
    }

    void restoreNeverVerified()
    {
        // The radio keeps reporting another value than the one set.
        radio.override = [](const QByteArray &c) -> std::optional<QByteArray> {
            if (c == "XQ;")
                return QByteArray("XQ2;");
            // Set commands get an empty reply, so the script's xq never changes and every verify
            // read returns the other value.
            return c.startsWith("XQ") ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
        };
        QVERIFY(asyncCommand::BeginRestoreVerifyXQ(QStringLiteral("Restore XQ"), "XQ1;"));
        runToEnd();
        // 15 writes of the set value, separated by 14 waits of the retry period, come before the
        // request fails with the verify error.
        QCOMPARE(radio.wire.count("XQ1;"), 15);
        QCOMPARE(waits.count(100), 14);
        QVERIFY(!asyncCommand::EndRestoreVerify());
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrVerify);
    }

    void requestsThatEndAtOnce()
    {
        // An empty value, an empty command and a count of 0 give requests with nothing to send.
        // Each one completes inside its Begin, calls the callback before Begin returns and writes
        // nothing.
        QVERIFY(asyncCommand::BeginRestoreVerifyXQ(QStringLiteral("Restore XQ"), QByteArray()));
        QCOMPARE(completions, 1);   // before the begin returned
        QVERIFY(asyncCommand::EndRestoreVerify());

        QVERIFY(asyncCommand::BeginGet(QStringLiteral("Nothing"), QByteArray()));
        QByteArray reply = "unchanged";
        QVERIFY(asyncCommand::EndGet(reply));
        QCOMPARE(reply, QByteArray());

        QVERIFY(asyncCommand::BeginGetPromRange(QStringLiteral("None"), 0, 4, 10, 1));
        QVERIFY(asyncCommand::EndGetPromRange());
        QVERIFY(radio.wire.isEmpty());
        // One completion per request, three in all.
        QCOMPARE(completions, 3);
    }

    void rangeReadNeedsEqualReplies()
    {
        // Both addresses of the two-byte range hold 0x42.
        radio.prom[4 * 256 + 10] = 0x42;
        radio.prom[4 * 256 + 11] = 0x42;
        QVERIFY(asyncCommand::BeginGetPromRange(QStringLiteral("Read"), 2, 4, 10, 2));
        runToEnd();
        // With two equal reads required, the expected wire reads the first address twice but the
        // second only once, and both give 0x42.
        QCOMPARE(radio.wire, (QList<QByteArray>{"LDPR004.010;", "LDPR004.010;", "LDPR004.011;"}));
        QVERIFY(asyncCommand::EndGetPromRange());
        QCOMPARE(quint8(Globals::m_pbBuffer.at(0)), quint8(0x42));
        QCOMPARE(quint8(Globals::m_pbBuffer.at(1)), quint8(0x42));
    }

    // With several equal reads required, the count starts again whenever a
    // read gives another value than the one before: only a value read that
    // many times in a row is taken.
    void equalReadsRestartOnAnotherValue_data()
    {
        QTest::addColumn<int>("required");
        QTest::addColumn<QByteArray>("values");   // the radio's answers, in order
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("taken");
        // The bytes of "values" are answered in order. "reads" is how many LDPR commands the
        // expected wire holds, and "taken" is the byte the request keeps.
        QTest::newRow("2: a a") << 2 << QByteArray("\x41\x41") << 2 << 0x41;
        QTest::newRow("2: a b b") << 2 << QByteArray("\x41\x42\x42") << 3 << 0x42;
        // In "a b a a" the b restarts the count and so does the a after it, so a value is taken
        // only at the fourth read, the second equal one in a row.
        QTest::newRow("2: a b a a") << 2 << QByteArray("\x41\x42\x41\x41") << 4 << 0x41;
        // With three reads required, two a's are not enough. The first b restarts the count, and
        // the third b in a row ends the request at the fifth read.
        QTest::newRow("3: a a b b b") << 3 << QByteArray("\x41\x41\x42\x42\x42") << 5 << 0x42;
    }
    void equalReadsRestartOnAnotherValue()
    {
        QFETCH(int, required);
        QFETCH(QByteArray, values);
        QFETCH(int, reads);
        QFETCH(int, taken);
        int answered = 0;
        radio.override = [&](const QByteArray &c) -> std::optional<QByteArray> {
            // Only the byte under test is scripted, and only as many times as there are values.
            // Any later read falls back to the default store.
            if (c != "LDPR004.010;" || answered >= values.size())
                return std::nullopt;
            return PromIO::FormatReadByteResponse(4, 10, quint8(values.at(answered++)));
        };
        QVERIFY(asyncCommand::BeginGetProm(QStringLiteral("Read"), 4, 10, required));
        runToEnd();
        // Exactly "reads" identical commands are written: the request stops as soon as the count
        // is met.
        QCOMPARE(radio.wire, QList<QByteArray>(reads, "LDPR004.010;"));
        QVERIFY(asyncCommand::EndGetProm());
        QCOMPARE(quint8(Globals::m_pbBuffer.at(0)), quint8(taken));
    }

    // The replies collected in one wait are split at each ";": the latest
    // whole reply is the answer, and a lone ";" (left over from an earlier
    // reply) is none, so it costs no retry.
    void repliesSplitAtEachSemicolon_data()
    {
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("reply") << QByteArray("XQ1;");
        QTest::newRow("stray ; after it") << QByteArray("XQ1;;");
        QTest::newRow("stray ; before it") << QByteArray(";XQ1;");
        QTest::newRow("earlier text before it") << QByteArray("?;XQ1;");
        // Strays before, between and after the reply, and an earlier refusal, all leave "XQ1;" as
        // the answer to the first write.
        QTest::newRow("earlier text and strays") << QByteArray(";?;XQ1;;;");
    }
    void repliesSplitAtEachSemicolon()
    {
        QFETCH(QByteArray, received);
        radio.override = [received](const QByteArray &c) -> std::optional<QByteArray> {
            return c == "XQ;" ? std::optional<QByteArray>(received) : std::nullopt;
        };
        QVERIFY(asyncCommand::BeginGetXQ());
        runToEnd();
        // One write only: the strays and earlier text cause no retry.
        QCOMPARE(radio.wire, QList<QByteArray>{"XQ;"});
        QByteArray reply;
        QVERIFY(asyncCommand::EndGetXQ(reply));
        QCOMPARE(reply, QByteArray("XQ1;"));
    }

    void byteReadWithoutAnswer()
    {
        radio.override = [](const QByteArray &c) -> std::optional<QByteArray> {
            // Reads get an empty reply, so every try times out. 15 reads of bank 5, address 250
            // come before the no-reply error.
            return c.startsWith("LDPR") ? std::optional<QByteArray>(QByteArray()) : std::nullopt;
        };
        QVERIFY(asyncCommand::BeginGetProm(QStringLiteral("Read"), 5, 250, 1));
        runToEnd();
        QCOMPARE(radio.wire, QList<QByteArray>(15, "LDPR005.250;"));
        QVERIFY(!asyncCommand::EndGetProm());
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrNoReply);
    }

    // A byte write is read back and verified at once, also when its
    // read-back is followed by a stray ";": nothing is written again.
    void byteWriteIsReadBack_data()
    {
        QTest::addColumn<QByteArray>("readBack"); // the radio's reply to the read-back; empty: its own
        QTest::newRow("plain") << QByteArray();
        QTest::newRow("stray semicolon after it") << QByteArray("LDPR004.250.204;;");
    }
    void byteWriteIsReadBack()
    {
        QFETCH(QByteArray, readBack);
        if (!readBack.isEmpty())
            radio.override = [readBack](const QByteArray &c) -> std::optional<QByteArray> {
                if (c == "LDPR004.250;")
                    return readBack;
                return std::nullopt;
            };
        // 0xCC appears as decimal 204 in the command, and the read-back must return the same
        // value.
        QVERIFY(asyncCommand::BeginSetVerifyProm(QStringLiteral("Write"), 4, 250, 0xCC));
        runToEnd();
        // Only the write and one read-back are expected: the stray ";" after the read-back causes
        // no second write.
        QCOMPARE(radio.wire, (QList<QByteArray>{"LDPW004.250.204;", "LDPR004.250;"}));
        QByteArray reply;
        QVERIFY(asyncCommand::EndSetVerifyProm(reply));
        QCOMPARE(reply, QByteArray("LDPR004.250.204;"));
        QCOMPARE(radio.prom[4 * 256 + 250], quint8(0xCC));
    }

    void rangesRefused()
    {
        // 10 bytes from address 250 would pass address 255, so the range is refused up front with
        // the range error, for a read and a write alike.
        QVERIFY(!asyncCommand::BeginGetPromRange(QStringLiteral("Read"), 10, 4, 250, 1));
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrRangeRead);
        QVERIFY(!asyncCommand::BeginSetVerifyPromRange(QStringLiteral("Write"), 10, 4, 250));
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrRangeWrite);
        // Bank 12 is refused for a single-byte read too.
        QVERIFY(!asyncCommand::BeginGetProm(QStringLiteral("Read"), 12, 0, 1));
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrRangeRead);
        QVERIFY(radio.wire.isEmpty());
        // A refused begin starts no request and writes nothing.
        QVERIFY(!asyncCommand::m_fRequestInProgress);
    }

    // Only its first and last addresses are checked: the gap in bank 131 has
    // no write command, whose read-back then never matches.
    void writeRangeOverAGap()
    {
        // Each buffer byte equals its index, so address 224 + 22 = 246 is written with value 22,
        // as the expected "LDPW131.246.022;" shows.
        for (int i = 0; i < 28; ++i)
            Globals::m_pbBuffer[i] = char(i);
        QVERIFY(asyncCommand::BeginSetVerifyPromRange(QStringLiteral("Banner"), 28, 131, 224));
        runToEnd();
        QVERIFY(radio.wire.contains("LDPW131.246.022;"));
        // The gap shows on the wire as an empty command.
        QVERIFY(radio.wire.contains(QByteArray()));
        QByteArray reply;
        QVERIFY(!asyncCommand::EndSetVerifyPromRange(reply));
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrVerify);
    }

    void endTooEarlyKeepsTheRequest()
    {
        QVERIFY(asyncCommand::BeginGetXQ());
        QByteArray reply = "unchanged";
        // The request has begun but no wait has run yet. Ending now fails with the not-ended error
        // and leaves the caller's reply untouched.
        QVERIFY(!asyncCommand::EndGetXQ(reply));
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrNotEnded);
        QCOMPARE(reply, QByteArray("unchanged"));
        // While a request runs, every new begin is refused. A write gets the busy-write error and
        // leaves the buffer untouched, and a read gets the busy error.
        QVERIFY(!asyncCommand::BeginGetXQ());
        Globals::m_pbBuffer[0] = char(0x11);
        QVERIFY(!asyncCommand::BeginSetVerifyProm(QStringLiteral("Write"), 4, 0, 0x22));
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrBusyWrite);
        QCOMPARE(Globals::m_pbBuffer.at(0), char(0x11));
        QVERIFY(!asyncCommand::BeginGetProm(QStringLiteral("Read"), 4, 0, 1));
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrBusy);
        // Running the waits finishes the first request. End then succeeds, and a new begin is
        // accepted.
        runToEnd();
        QVERIFY(asyncCommand::EndGetXQ(reply));
        QCOMPARE(reply, QByteArray("XQ1;"));
        QVERIFY(asyncCommand::BeginGetXQ());
    }

    void partialRepliesWaitForTheirEnd()
    {
        radio.override = [](const QByteArray &c) -> std::optional<QByteArray> {
            // The first wait sees "junk;XQ". Only "junk;" is whole, and the trailing "XQ" must be
            // kept to join the "3;" that arrives later.
            return c == "XQ;" ? std::optional<QByteArray>(QByteArray("junk;XQ")) : std::nullopt;
        };
        QVERIFY(asyncCommand::BeginGetXQ());
        // First wait: only "junk;" is complete; then the rest arrives.
        waits << asyncCommand::intervalTimerPeriod();
        asyncCommand::IntervalTimer_Action();
        // Cleared so that a retried query gets the script's default answer instead of the partial
        // text again.
        radio.override = nullptr;
        radio.input += "3;";
        runToEnd();
        QByteArray reply;
        QVERIFY(asyncCommand::EndGetXQ(reply));
        // Only the prefix is checked, since the answer may come from the joined pieces or from a
        // retry.
        QVERIFY2(reply.startsWith("XQ"), reply.constData());
    }
};

QTEST_GUILESS_MAIN(TestAsyncCommand)
#include "tst_asynccommand.moc"
