// The byte-wise transfer of one CW memory over the request sequencer, against
// the test radio (one-byte commands taught by FakePromIO), in real time.
#include "editors/CWMemoryRequests.h"
#include "editors/Morse.h"
#include "link/AsyncCommand.h"
#include "link/CommandExchange.h"
#include "link/Globals.h"
#include "support/FakePromIO.h"
#include "support/LinkFixture.h"
#include "support/TestHooks.h"
#include "support/WhenHolds.h"

#include <QtTest>
#include <memory>

namespace {

// Stores text in memory n of the radio as the transfer expects it: index i
// at address 250 - i, then the terminator.
void storeMemory(FakeRadio &radio, int n, const QString &text)
{
    for (int i = 0; i < text.size(); ++i)
        radio.setEeprom(n + 4, 250 - i, Morse::GetMorse(text.at(i)));
    radio.setEeprom(n + 4, 250 - int(text.size()), Morse::kTerminator);
}

} // namespace

class TestCWMemoryRequests : public QObject {
    Q_OBJECT

    std::unique_ptr<LinkFixture> link;
    std::unique_ptr<FakePromIO> prom;
    std::unique_ptr<CWMemoryRequests> requests;
    QList<CWMemoryRequests::Result> results;
    QList<QPair<int, QString>> stored;

    bool finished(int count = 1) { return results.size() >= count; }

private slots:
    void initTestCase() { Morse::initMorse(); }

    void init()
    {
        LinkFixture::resetState();
        Globals::TimeIntervalNoResponse = 50;
        Globals::TimeIntervalNormal = 200;
        Globals::TimeIntervalRetry = 100;
        link = std::make_unique<LinkFixture>(LinkFixture::Pty);
        QVERIFY(link->ok());
        prom = std::make_unique<FakePromIO>(link->radio);
        requests = std::make_unique<CWMemoryRequests>();
        requests->Idle();
        asyncCommand::Reset();
        results.clear();
        stored.clear();
        requests->onDone = [this](const CWMemoryRequests::Result &r) { results << r; };
        requests->storeText = [this](int n, const QString &text) { stored << qMakePair(n, text); };
    }
    void cleanup()
    {
        requests.reset();
        prom.reset();
        link.reset();
        asyncCommand::Reset();
    }

    void readThenWriteAMemory()
    {
        storeMemory(link->radio, 0, QStringLiteral("TEST"));
        QVERIFY(requests->BeginReadMemory(0));
        QVERIFY(!requests->BeginReadMemory(1));   // one at a time
        QTRY_VERIFY_WITH_TIMEOUT(finished(), 10000);
        QVERIFY(results.at(0).ok);
        QCOMPARE(results.at(0).text, QStringLiteral("TEST"));
        QCOMPARE(stored, (QList<QPair<int, QString>>{{0, QStringLiteral("TEST")}}));
        QCOMPARE(link->radio.commands(),
                 (QList<QByteArray>{"TT0;", "AI;", "AI0;", "AI;", "XQ;", "XQH;", "LDPR004.250;", "LDPR004.249;",
                                    "LDPR004.248;", "LDPR004.247;", "LDPR004.246;", "XQ1;", "XQ;"}));
        QCOMPARE(prom->xq(), QByteArray("1"));   // put back

        // "TE": both characters already hold their codes; only the terminator.
        link->radio.clearLog();
        QVERIFY(requests->BeginWriteMemory(0, QStringLiteral("TE")));
        QTRY_VERIFY_WITH_TIMEOUT(finished(2), 10000);
        QVERIFY(results.at(1).ok);
        QCOMPARE(link->radio.commands(),
                 (QList<QByteArray>{"TT0;", "AI;", "XQ;", "XQH;", "LDPW004.248.204;", "LDPR004.248;", "XQ1;",
                                    "XQ;"}));
        QCOMPARE(link->radio.eeprom(4, 248), quint8(0xCC));
        QCOMPARE(link->radio.eeprom(4, 247), quint8(0x03));   // untouched behind the terminator
        QVERIFY(!requests->m_fRequestInProgress);
    }

    // Behind a 9600-baud line, each reply byte arriving on its own.
    void pacedRead()
    {
        link->radio.setLineRate(true);
        storeMemory(link->radio, 3, QStringLiteral("73"));
        QVERIFY(requests->BeginReadMemory(3));
        QTRY_VERIFY_WITH_TIMEOUT(finished(), 10000);
        QVERIFY(results.at(0).ok);
        QCOMPARE(results.at(0).text, QStringLiteral("73"));
        QCOMPARE(prom->xq(), QByteArray("1"));
    }

    // A byte that never answers fails the whole transfer, although the
    // settings are put back successfully afterwards.
    void failedByteIsAFailure()
    {
        storeMemory(link->radio, 1, QStringLiteral("CQ"));
        prom->failReadsOf(5, 249);
        QVERIFY(requests->BeginReadMemory(1));
        QTRY_VERIFY_WITH_TIMEOUT(finished(), 15000);
        QVERIFY(!results.at(0).ok);
        QCOMPARE(results.at(0).error, asyncCommand::kErrNoReply);
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrNoReply);
        QVERIFY(stored.isEmpty());
        QCOMPARE(link->radio.commands().count("LDPR005.249;"), 15);
        QCOMPARE(link->radio.commands().mid(link->radio.commands().size() - 2),
                 (QList<QByteArray>{"XQ1;", "XQ;"}));
        QVERIFY(!requests->m_fRequestInProgress);
    }

    void writeFailureIsAFailure()
    {
        storeMemory(link->radio, 0, QStringLiteral("E"));
        QVERIFY(requests->BeginReadMemory(0));
        QTRY_VERIFY_WITH_TIMEOUT(finished(), 10000);
        prom->failWritesOf(4, 250);
        QVERIFY(requests->BeginWriteMemory(0, QStringLiteral("T")));
        QTRY_VERIFY_WITH_TIMEOUT(finished(2), 20000);
        QVERIFY(!results.at(1).ok);
        QCOMPARE(results.at(1).error, asyncCommand::kErrVerify);
        QCOMPARE(link->radio.commands().count("LDPW004.250.003;"), 15);
    }

    // A byte that never answers stops the read; when putting the XQ setting
    // back then fails as well, with an error of its own, the run still
    // reports the error that stopped it.
    void theFirstErrorIsReported()
    {
        storeMemory(link->radio, 1, QStringLiteral("CQ"));
        prom->failReadsOf(5, 249);
        // Once the byte has had all its tries, every reply comes garbled.
        WhenHolds garble([&] { return link->radio.commands().count("LDPR005.249;") == 15; },
                         [&] { link->radio.setGarble(true); });
        QVERIFY(requests->BeginReadMemory(1));
        QTRY_VERIFY_WITH_TIMEOUT(finished(), 30000);
        QVERIFY(garble.done());
        QVERIFY(!results.at(0).ok);
        // Putting XQ back was tried, and failed.
        const QList<QByteArray> after =
            link->radio.commands().mid(link->radio.commands().lastIndexOf("LDPR005.249;"));
        QVERIFY(after.count("XQ1;") > 1);
        QCOMPARE(results.at(0).error, asyncCommand::kErrNoReply);
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrNoReply);
        QVERIFY(stored.isEmpty());
        QVERIFY(!requests->m_fRequestInProgress);
    }

    // The step that goes on at once, to one state or, after an error, to
    // another.
    void setStateAndRepeat2()
    {
        requests->m_fErrorStop = false;
        requests->m_fRepeat = false;
        requests->SetStateAndRepeat2(CWMemoryRequests::StateWriteFirst, CWMemoryRequests::StateCancel);
        QVERIFY(requests->m_fRepeat);
        QCOMPARE(requests->m_stateCurrent, CWMemoryRequests::StateWriteFirst);
        requests->m_fErrorStop = true;
        requests->m_fRepeat = false;
        requests->SetStateAndRepeat2(CWMemoryRequests::StateWriteFirst, CWMemoryRequests::StateCancel);
        QVERIFY(requests->m_fRepeat);
        QCOMPARE(requests->m_stateCurrent, CWMemoryRequests::StateCancel);
    }

    // Ending a read or a write: refused before the last state, and then the
    // outcome of the run.
    void endReadAndWrite_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::newRow("read") << false;
        QTest::newRow("write") << true;
    }
    void endReadAndWrite()
    {
        QFETCH(bool, writing);
        const auto end = [&] { return writing ? requests->EndWriteMemory() : requests->EndReadMemory(); };
        requests->m_fRequestInProgress = true;
        requests->m_stateCurrent = CWMemoryRequests::StateRestoreXQ;
        Globals::m_LastError = 0;
        QVERIFY(!end());
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrNotEnded);
        QVERIFY(requests->m_fRequestInProgress);   // the run goes on

        requests->m_stateCurrent = CWMemoryRequests::StateDone;
        QVERIFY(end());
        QCOMPARE(Globals::m_LastError, qint64(0));
        QVERIFY(!requests->m_fRequestInProgress);

        requests->m_fRequestInProgress = true;
        requests->m_firstError = asyncCommand::kErrNoReply;
        QVERIFY(!end());
        QCOMPARE(Globals::m_LastError, asyncCommand::kErrNoReply);
        QVERIFY(!requests->m_fRequestInProgress);
    }

    void tooLongSendsNothing()
    {
        QVERIFY(requests->BeginWriteMemory(2, QString(251, QLatin1Char('E'))));
        QCOMPARE(results.size(), 1);
        QVERIFY(!results.at(0).ok);
        QCOMPARE(results.at(0).error, CWMemoryRequests::kErrTextTooLong);
        QVERIFY(requests->m_fErrorStop);
        QTest::qWait(100);
        QVERIFY(link->radio.commands().isEmpty());
    }

    void memoriesBeyondTheFields()
    {
        QVERIFY(!requests->BeginReadMemory(8));
        // Memory 8 (index 7) lies in bank 11; an erased memory is one byte.
        QVERIFY(requests->BeginReadMemory(7));
        QTRY_VERIFY_WITH_TIMEOUT(finished(), 10000);
        QVERIFY(results.at(0).ok);
        QCOMPARE(results.at(0).memory, 7);
        QCOMPARE(results.at(0).text, QString());
        QVERIFY(stored.isEmpty());   // no field to show it in
        QVERIFY(link->radio.commands().contains("LDPR011.250;"));
        QVERIFY(!link->radio.commands().contains("LDPR011.249;"));
        QCOMPARE(requests->m_rgbMorse[7][0], quint8(0xFF));
    }

    // Asked for by a handler that runs while another exchange waits for its
    // reply, the transfer is refused with a beep and sends nothing: the
    // replies belong to that exchange.
    void refusedInsideAnotherExchange()
    {
        TestHooks::Recorder &rec = TestHooks::install();
        link->radio.setDelay(300);
        bool begun = true;
        WhenHolds inside([&] { return link->radio.commands().contains("I;"); },
                         [&] { begun = requests->BeginReadMemory(0); });
        QCOMPARE(SaveRestoreZP4Config::SendCommandGetResponse("I;"), QByteArray("ZP4;"));
        QVERIFY(inside.done());
        QVERIFY(!begun);
        QCOMPARE(rec.beeps, 1);
        QCOMPARE(link->radio.commands(), QList<QByteArray>{"I;"});
        QVERIFY(!requests->m_fRequestInProgress);
    }

    void writeByteCommand()
    {
        QVERIFY(CWMemoryRequests::writeByte(4, 250, 204));
        QVERIFY(link->radio.waitForCommands(1, 2000));
        QCOMPARE(link->radio.commands(), QList<QByteArray>{"LDPW004.250.204;"});
        QCOMPARE(link->radio.eeprom(4, 250), quint8(204));
    }
};

QTEST_MAIN(TestCWMemoryRequests)
#include "tst_cwmemoryrequests.moc"
