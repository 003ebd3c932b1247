// The CW memories without a window: the read commands, decoding a reply, the
// text a field stores, unsaved changes and the plan of one-byte writes.
#include "editors/CWMemoryPlan.h"
#include "editors/Morse.h"
#include "link/CommandExchange.h"

#include <QtTest>

using namespace CWMemoryPlan;

namespace {

// A reply to the read of memory i whose bytes, in text order, are textBytes
// (the rest erased).
QByteArray replyFor(int memory, const QByteArray &textBytes)
{
    QByteArray block(40, char(0xFF));
    for (int k = 0; k < textBytes.size() && k < 40; ++k)
        block[39 - k] = textBytes.at(k);
    const QByteArray ew = SaveRestoreZP4Config::FormatEWCommand(3, quint8(40 * memory), 40, block);
    return "ER" + ew.mid(2);
}

Flags allRead() { return {true, true, true, true, true, true}; }

} // namespace

class TestCWMemoryPlan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Morse::initMorse(); }

    void readCommands()
    {
        const QList<QByteArray> expected = {"ER030028D5;", "ER032828AD;", "ER03502885;",
                                            "ER0378285D;", "ER03A02835;", "ER03C8280D;"};
        for (int i = 0; i < kMemories; ++i)
            QCOMPARE(ReadCommand(i), expected.at(i));
    }

    void decodeReply_data()
    {
        QTest::addColumn<int>("memory");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::newRow("HELLO in M1") << 0 << replyFor(0, QByteArray::fromHex("1002121 20FCC")) << true
                                     << QStringLiteral("HELLO");
        QTest::newRow("written reply") << 0
                                       << QByteArray("ER030028" + QByteArray(34 * 2, 'F') + "CC0F12120210E6;")
                                       << true << QStringLiteral("HELLO");
        QTest::newRow("erased M2") << 1 << replyFor(1, {}) << true << QString();
        QTest::newRow("terminator first") << 2 << replyFor(2, QByteArray::fromHex("CC10")) << true << QString();
        QTest::newRow("40 codes") << 3 << replyFor(3, QByteArray(40, char(0x03))) << true
                                  << QString(40, QLatin1Char('T'));
        QTest::newRow("bytes after the end play no part")
            << 4 << replyFor(4, QByteArray::fromHex("15 1B CC 02 02")) << true << QStringLiteral("CQ");
        QTest::newRow("other memory's reply") << 0 << replyFor(1, {}) << false << QString();
        QByteArray bad = replyFor(5, QByteArray::fromHex("02"));
        bad[bad.size() - 2] = bad.at(bad.size() - 2) == '0' ? '1' : '0';
        QTest::newRow("checksum off") << 5 << bad << false << QString();
        QTest::newRow("empty") << 0 << QByteArray() << false << QString();
        QByteArray lower = replyFor(0, QByteArray::fromHex("02"));
        lower.replace(0, 2, "er");
        QTest::newRow("lower-case echo") << 0 << lower << true << QStringLiteral("E");
    }
    void decodeReply()
    {
        QFETCH(int, memory);
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        MemoryBytes bytes{};
        bytes.fill(0x42);
        QCOMPARE(DecodeReply(memory, ReadCommand(memory), reply, &bytes), ok);
        if (ok)
            QCOMPARE(MemoryText(bytes), text);
        else
            QCOMPARE(bytes[0], quint8(0x42));   // untouched
    }

    void storedText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << QStringLiteral("CQ") << QStringLiteral("CQ");
        QTest::newRow("trailing blanks") << QStringLiteral("CQ  ") << QStringLiteral("CQ");
        QTest::newRow("leading blanks") << QStringLiteral("  CQ") << QStringLiteral("CQ");
        QTest::newRow("inner blanks kept") << QStringLiteral(" CQ DE ") << QStringLiteral("CQ DE");
        QTest::newRow("half space kept") << QStringLiteral("~CQ~") << QStringLiteral("~CQ~");
        QTest::newRow("blanks only") << QStringLiteral("   ") << QString();
    }
    void storedText()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        QCOMPARE(StoredText(field), stored);
    }

    // Each case: texts read and current texts of M1 and M2 (the others empty
    // and unchanged), which memories were read, and the exact commands.
    void plan_data()
    {
        QTest::addColumn<QStringList>("originals");
        QTest::addColumn<QStringList>("currents");
        QTest::addColumn<QList<bool>>("read");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<int>("changed");

        const QList<QByteArray> emptyTerminators = {"EW034F01CCE1;", "EW037701CCB9;", "EW039F01CC91;",
                                                    "EW03C701CC69;", "EW03EF01CC41;"};
        const QList<bool> all = {true, true, true, true, true, true};
        QTest::newRow("no change: terminators only")
            << QStringList{QString(), QString()} << QStringList{QString(), QString()} << all
            << (QList<QByteArray>{"EW032701CC09;"} + emptyTerminators) << 0;
        QTest::newRow("CQ to CQ DE")
            << QStringList{QStringLiteral("CQ"), QString()} << QStringList{QStringLiteral("CQ DE"), QString()} << all
            << (QList<QByteArray>{"EW0325018057;", "EW03240109CF;", "EW03230102D7;", "EW032201CC0E;"}
                + emptyTerminators)
            << 3;
        QTest::newRow("TEST to TE in M2")
            << QStringList{QString(), QStringLiteral("TEST")} << QStringList{QString(), QStringLiteral("TE")} << all
            << QList<QByteArray>{"EW032701CC09;", "EW034D01CCE3;", "EW037701CCB9;", "EW039F01CC91;",
                                 "EW03C701CC69;", "EW03EF01CC41;"}
            << 0;
        QTest::newRow("case only is no change")
            << QStringList{QStringLiteral("cq"), QString()} << QStringList{QStringLiteral("CQ"), QString()} << all
            << (QList<QByteArray>{"EW032501CC0B;"} + emptyTerminators) << 0;
        QTest::newRow("trailing blanks are not stored")
            << QStringList{QStringLiteral("CQ"), QString()} << QStringList{QStringLiteral("CQ  "), QString()} << all
            << (QList<QByteArray>{"EW032501CC0B;"} + emptyTerminators) << 0;
        // Leading blanks: the stored text "CQ" starts at the first address,
        // where "XX" was read: both characters are written.
        QTest::newRow("leading blanks")
            << QStringList{QStringLiteral("XX"), QString()} << QStringList{QStringLiteral("  CQ"), QString()} << all
            << (QList<QByteArray>{"EW03270115C0;", "EW0326011BBB;", "EW032501CC0B;"} + emptyTerminators) << 2;
        QTest::newRow("unread memories are never written")
            << QStringList{QStringLiteral("CQ"), QString()} << QStringList{QStringLiteral("CQ DE"), QString()}
            << QList<bool>{true, false, false, false, false, false}
            << QList<QByteArray>{"EW0325018057;", "EW03240109CF;", "EW03230102D7;", "EW032201CC0E;"} << 3;
        QTest::newRow("nothing read: nothing written")
            << QStringList{QString(), QString()} << QStringList{QString(), QString()}
            << QList<bool>{false, false, false, false, false, false} << QList<QByteArray>{} << 0;
        const QString forty(40, QLatin1Char('E'));
        QTest::newRow("40 characters: no terminator")
            << QStringList{forty, QString()} << QStringList{forty, QString()} << all << emptyTerminators << 0;
    }
    void plan()
    {
        QFETCH(QStringList, originals);
        QFETCH(QStringList, currents);
        QFETCH(QList<bool>, read);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(int, changed);
        Texts o, c;
        Flags r{};
        for (int i = 0; i < kMemories; ++i) {
            o[size_t(i)] = originals.value(i);
            c[size_t(i)] = currents.value(i);
            r[size_t(i)] = read.at(i);
        }
        const WritePlan p = PlanWrites(o, c, r);
        QCOMPARE(p.tooLong, -1);
        QList<QByteArray> sent;
        for (const ByteWrite &w : p.writes)
            sent << w.command();
        QCOMPARE(sent, commands);
        QCOMPARE(p.changed, changed);
    }

    void tooLongWritesNothing()
    {
        Texts o, c;
        c[3] = QString(41, QLatin1Char('E'));
        c[0] = QStringLiteral("CQ");
        WritePlan p = PlanWrites(o, c, allRead());
        QCOMPARE(p.tooLong, 3);
        QVERIFY(p.writes.isEmpty());
        // Blanks at either end do not count.
        c[3] = QStringLiteral(" ") + QString(40, QLatin1Char('E')) + QStringLiteral(" ");
        p = PlanWrites(o, c, allRead());
        QCOMPARE(p.tooLong, -1);
        QCOMPARE(p.writes.size(), 2 + 5 + 40);   // M1's two characters, five terminators, M4's forty characters
    }

    void unsavedChanges()
    {
        Texts o, c;
        QVERIFY(!HasUnsavedChanges(o, c, allRead()));
        o[1] = QStringLiteral("cq");
        c[1] = QStringLiteral("CQ");
        QVERIFY(!HasUnsavedChanges(o, c, allRead()));
        c[5] = QStringLiteral("K");
        QVERIFY(HasUnsavedChanges(o, c, allRead()));
        Flags onlyM2{};
        onlyM2[1] = true;
        QVERIFY(!HasUnsavedChanges(o, c, onlyM2));
        c[1] = QStringLiteral("C");
        QVERIFY(HasUnsavedChanges(o, c, onlyM2));
    }

    void addresses()
    {
        QCOMPARE(Address(0, 0), 39);
        QCOMPARE(Address(0, 39), 0);
        QCOMPARE(Address(5, 0), 239);
        QCOMPARE(Address(1, 2), 77);
    }
};

QTEST_APPLESS_MAIN(TestCWMemoryPlan)
#include "tst_cwmemoryplan.moc"
