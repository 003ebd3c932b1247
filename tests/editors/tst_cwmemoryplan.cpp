// The CW memories without a window: the read commands, the bytes of a reply,
// the text a field stores, unsaved changes and the plan of one-byte writes.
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

// The codes of a text followed by its terminator, in text order.
QByteArray codes(const QByteArray &text)
{
    QByteArray out;
    for (const char c : text)
        out += char(Morse::GetMorse(QChar::fromLatin1(c)));
    if (out.size() < 40)
        out += char(Morse::kTerminator);
    return out;
}

// Bytes read in text order, zeros after them (as a read leaves them).
MemoryBytes memoryBytes(const QByteArray &textOrder)
{
    MemoryBytes bytes{};
    for (int k = 0; k < textOrder.size() && k < 40; ++k)
        bytes[size_t(k)] = quint8(textOrder.at(k));
    return bytes;
}

// The bytes a memory holding text returns to a read.
MemoryBytes encoded(const QString &text) { return memoryBytes(codes(text.toLatin1())); }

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
        const std::optional<QByteArray> data = ReplyData(memory, ReadCommand(memory), reply);
        QCOMPARE(data.has_value(), ok);
        if (ok)
            QCOMPARE(MemoryText(FromData(*data)), text);
    }

    void storedText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << QStringLiteral("CQ") << QStringLiteral("CQ");
        QTest::newRow("trailing blanks") << QStringLiteral("CQ  ") << QStringLiteral("CQ");
        QTest::newRow("leading blanks kept: a pause") << QStringLiteral("  CQ") << QStringLiteral("  CQ");
        QTest::newRow("inner blanks kept") << QStringLiteral(" CQ DE ") << QStringLiteral(" CQ DE");
        QTest::newRow("half space kept") << QStringLiteral("~CQ~") << QStringLiteral("~CQ~");
        QTest::newRow("blanks only") << QStringLiteral("   ") << QString();
    }
    void storedText()
    {
        QFETCH(QString, field);
        QFETCH(QString, stored);
        // Typed into an erased M1: what the save stores there.
        std::array<MemoryBytes, kMemories> bytes{};
        bytes.fill(memoryBytes(QByteArray(1, char(Morse::kErased))));
        Texts currents;
        currents[0] = field;
        const WritePlan p = PlanWrites(bytes, currents, allRead());
        QCOMPARE(Morse::MorseToCString(p.memories[0], 39), stored);
        QCOMPARE(quint8(p.memories[0].back()), Morse::kTerminator);
    }

    // Each case: the bytes read for M1 and M2 in text order (the others
    // empty and unchanged), their current texts, which memories were read,
    // the exact commands, and what M1 and M2 then hold (in text order, up to
    // and including the terminator or the first erased byte).
    void plan_data()
    {
        QTest::addColumn<QList<QByteArray>>("bytesRead");
        QTest::addColumn<QStringList>("currents");
        QTest::addColumn<QList<bool>>("read");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<int>("changed");
        QTest::addColumn<QList<QByteArray>>("holds");

        const QList<bool> all = {true, true, true, true, true, true};
        const QByteArray erased("\xFF", 1);
        QTest::newRow("no change: nothing written")
            << QList<QByteArray>{codes("CQ"), codes("TEST")} << QStringList{QStringLiteral("CQ"), QStringLiteral("TEST")}
            << all << QList<QByteArray>{} << 0
            << QList<QByteArray>{codes("CQ"), codes("TEST")};
        QTest::newRow("CQ to CQ DE")
            << QList<QByteArray>{codes("CQ"), erased} << QStringList{QStringLiteral("CQ DE"), QString()} << all
            << QList<QByteArray>{"EW0325018057;", "EW03240109CF;", "EW03230102D7;", "EW032201CC0E;"} << 3
            << QList<QByteArray>{codes("CQ DE"), erased};
        QTest::newRow("TEST to TE in M2")
            << QList<QByteArray>{erased, codes("TEST")} << QStringList{QString(), QStringLiteral("TE")} << all
            << QList<QByteArray>{"EW034D01CCE3;"} << 0
            << QList<QByteArray>{erased, codes("TE")};
        QTest::newRow("erased memory emptied is no change")
            << QList<QByteArray>{erased, erased} << QStringList{QString(), QString()} << all << QList<QByteArray>{}
            << 0
            << QList<QByteArray>{erased, erased};
        QTest::newRow("case only is no change")
            << QList<QByteArray>{codes("CQ"), erased} << QStringList{QStringLiteral("cq"), QString()} << all
            << QList<QByteArray>{} << 0
            << QList<QByteArray>{codes("CQ"), erased};
        QTest::newRow("trailing blanks typed store nothing new")
            << QList<QByteArray>{codes("CQ"), erased} << QStringList{QStringLiteral("CQ  "), QString()} << all
            << QList<QByteArray>{} << 0
            << QList<QByteArray>{codes("CQ"), erased};
        QTest::newRow("blank read at the start, unedited")
            << QList<QByteArray>{codes(" CQ"), erased} << QStringList{QStringLiteral(" CQ"), QString()} << all
            << QList<QByteArray>{} << 0
            << QList<QByteArray>{codes(" CQ"), erased};
        QTest::newRow("blank read at the start stays when the end changes")
            << QList<QByteArray>{codes(" CQ"), erased} << QStringList{QStringLiteral(" CQ K"), QString()} << all
            << QList<QByteArray>{"EW0324018058;", "EW0323010DCC;", "EW032201CC0E;"} << 2
            << QList<QByteArray>{codes(" CQ K"), erased};
        QTest::newRow("blank read at the start removed")
            << QList<QByteArray>{codes(" CQ"), erased} << QStringList{QStringLiteral("CQ"), QString()} << all
            << QList<QByteArray>{"EW03270115C0;", "EW0326011BBB;", "EW032501CC0B;"} << 2
            << QList<QByteArray>{codes("CQ"), erased};
        QTest::newRow("leading blanks typed are stored")
            << QList<QByteArray>{codes("XX"), erased} << QStringList{QStringLiteral("  CQ"), QString()} << all
            << QList<QByteArray>{"EW0327018055;", "EW0326018056;", "EW03250115C2;", "EW0324011BBD;",
                                 "EW032301CC0D;"}
            << 4
            << QList<QByteArray>{codes("  CQ"), erased};
        QTest::newRow("terminator in place is not rewritten")
            << QList<QByteArray>{codes("CQ"), erased} << QStringList{QStringLiteral("CX"), QString()} << all
            << QList<QByteArray>{"EW03260119BD;"} << 1
            << QList<QByteArray>{codes("CX"), erased};
        // A code without a character shows as a blank; a blank left in its
        // place keeps the code, also where the text around it changes.
        QTest::newRow("blank shown for a code without a character")
            << QList<QByteArray>{QByteArray::fromHex("15001BCC"), erased} << QStringList{QStringLiteral("C QK"), QString()}
            << all << QList<QByteArray>{"EW0324010DCB;", "EW032301CC0D;"} << 1
            << QList<QByteArray>{QByteArray::fromHex("15001B0DCC"), erased};
        QByteArray withCode17 = codes("CQ CQ DE ZP4 K");
        withCode17[2] = char(0x17);   // address 37
        QByteArray withCode17AndR = codes("CQ CQ DE ZP4 R");
        withCode17AndR[2] = char(0x17);
        QTest::newRow("code 0x17 kept when the last K becomes R")
            << QList<QByteArray>{withCode17, erased} << QStringList{QStringLiteral("CQ CQ DE ZP4 R"), QString()} << all
            << QList<QByteArray>{"EW031A010AD8;"} << 1
            << QList<QByteArray>{withCode17AndR, erased};
        QTest::newRow("code 0x17 replaced by a typed character")
            << QList<QByteArray>{withCode17, erased} << QStringList{QStringLiteral("CQECQ DE ZP4 K"), QString()} << all
            << QList<QByteArray>{"EW03250102D5;"} << 1
            << QList<QByteArray>{codes("CQECQ DE ZP4 K"), erased};
        // At the end of the text too: the blank it shows is no trailing
        // blank the owner typed, but the code in its place.
        QByteArray code17AtTheEnd = codes("CQ CQ DE ZP4 K");
        code17AtTheEnd.insert(14, char(0x17));   // address 25, the terminator behind it
        QByteArray code17AtTheEndAndR = codes("CQ CQ DE ZP4 R");
        code17AtTheEndAndR.insert(14, char(0x17));
        QTest::newRow("code 0x17 after the last character kept when the K becomes R")
            << QList<QByteArray>{code17AtTheEnd, erased} << QStringList{QStringLiteral("CQ CQ DE ZP4 R "), QString()}
            << all << QList<QByteArray>{"EW031A010AD8;"} << 1
            << QList<QByteArray>{code17AtTheEndAndR, erased};
        // A 0x00 the radio holds is such a code too: it keeps its place.
        QByteArray withCode00 = withCode17;
        withCode00[2] = char(0x00);
        QByteArray withCode00AndR = withCode17AndR;
        withCode00AndR[2] = char(0x00);
        QTest::newRow("code 0x00 kept when the last K becomes R")
            << QList<QByteArray>{withCode00, erased} << QStringList{QStringLiteral("CQ CQ DE ZP4 R"), QString()} << all
            << QList<QByteArray>{"EW031A010AD8;"} << 1
            << QList<QByteArray>{withCode00AndR, erased};
        QByteArray code00AtTheEnd = code17AtTheEnd;
        code00AtTheEnd[14] = char(0x00);
        QByteArray code00AtTheEndAndR = code17AtTheEndAndR;
        code00AtTheEndAndR[14] = char(0x00);
        QTest::newRow("code 0x00 after the last character kept when the K becomes R")
            << QList<QByteArray>{code00AtTheEnd, erased} << QStringList{QStringLiteral("CQ CQ DE ZP4 R "), QString()}
            << all << QList<QByteArray>{"EW031A010AD8;"} << 1
            << QList<QByteArray>{code00AtTheEndAndR, erased};
        QTest::newRow("code 0x17 after the last character deleted")
            << QList<QByteArray>{code17AtTheEnd, erased} << QStringList{QStringLiteral("CQ CQ DE ZP4 K"), QString()}
            << all << QList<QByteArray>{"EW031901CC17;"} << 0
            << QList<QByteArray>{codes("CQ CQ DE ZP4 K"), erased};
        QTest::newRow("word space behind a code at the end still goes")
            << QList<QByteArray>{QByteArray::fromHex("0D1780CC"), erased} << QStringList{QStringLiteral("R  "), QString()}
            << all << QList<QByteArray>{"EW0327010ACB;", "EW032501CC0B;"} << 1
            << QList<QByteArray>{QByteArray::fromHex("0A17CC"), erased};
        // An edit in front of such a code moves it with its place: the text
        // around the edit keeps the radio's bytes, shifted by the change of
        // length. M2 "TEST" with 0x17 in place of its S shows "TE T".
        QByteArray te17t = codes("TEST");
        te17t[2] = char(0x17);
        QTest::newRow("character typed in front of a code")
            << QList<QByteArray>{erased, te17t} << QStringList{QString(), QStringLiteral("XTE T")} << all
            << QList<QByteArray>{"EW034F011994;", "EW034E0103AB;", "EW034D0102AD;", "EW034C011799;",
                                 "EW034B0103AE;", "EW034A01CCE6;"}
            << 5 << QList<QByteArray>{erased, QByteArray::fromHex("1903021703CC")};
        QTest::newRow("character deleted in front of a code")
            << QList<QByteArray>{erased, te17t} << QStringList{QString(), QStringLiteral("T T")} << all
            << QList<QByteArray>{"EW034E011797;", "EW034D0103AC;", "EW034C01CCE4;"} << 2
            << QList<QByteArray>{erased, QByteArray::fromHex("031703CC")};
        const QByteArray cq17 = QByteArray::fromHex("151B17CC");   // "CQ " with the code at the end
        QTest::newRow("character typed in front of a code at the end")
            << QList<QByteArray>{cq17, erased} << QStringList{QStringLiteral("XCQ "), QString()} << all
            << QList<QByteArray>{"EW03270119BC;", "EW03260115C1;", "EW0325011BBC;", "EW03240117C1;",
                                 "EW032301CC0D;"}
            << 4 << QList<QByteArray>{QByteArray::fromHex("19151B17CC"), erased};
        QTest::newRow("character deleted in front of a code at the end")
            << QList<QByteArray>{cq17, erased} << QStringList{QStringLiteral("Q "), QString()} << all
            << QList<QByteArray>{"EW0327011BBA;", "EW03260117BF;", "EW032501CC0B;"} << 2
            << QList<QByteArray>{QByteArray::fromHex("1B17CC"), erased};
        // A blank the radio holds at the end is a pause: deleting it is a
        // change, stored by the terminator in its place.
        QTest::newRow("trailing word space read and deleted")
            << QList<QByteArray>{erased, codes("TEST ")} << QStringList{QString(), QStringLiteral("TEST")} << all
            << QList<QByteArray>{"EW034B01CCE5;"} << 0
            << QList<QByteArray>{erased, codes("TEST")};
        QTest::newRow("trailing word space read, unedited")
            << QList<QByteArray>{erased, codes("TEST ")} << QStringList{QString(), QStringLiteral("TEST ")} << all
            << QList<QByteArray>{} << 0
            << QList<QByteArray>{erased, codes("TEST ")};
        QTest::newRow("unread memories are never written")
            << QList<QByteArray>{codes("CQ"), QByteArray()} << QStringList{QStringLiteral("CQ DE"), QStringLiteral("K")}
            << QList<bool>{true, false, false, false, false, false}
            << QList<QByteArray>{"EW0325018057;", "EW03240109CF;", "EW03230102D7;", "EW032201CC0E;"} << 3
            << QList<QByteArray>{codes("CQ DE"), erased};
        QTest::newRow("nothing read: nothing written")
            << QList<QByteArray>{QByteArray(), QByteArray()} << QStringList{QStringLiteral("K"), QStringLiteral("K")}
            << QList<bool>{false, false, false, false, false, false} << QList<QByteArray>{} << 0
            << QList<QByteArray>{erased, erased};
        const QString forty(40, QLatin1Char('E'));
        QTest::newRow("40 characters unedited")
            << QList<QByteArray>{codes(forty.toLatin1()), erased} << QStringList{forty, QString()} << all
            << QList<QByteArray>{} << 0
            << QList<QByteArray>{codes(forty.toLatin1()), erased};
        QTest::newRow("40 characters: no terminator")
            << QList<QByteArray>{codes(forty.toLatin1()), erased}
            << QStringList{QString(39, QLatin1Char('E')) + QLatin1Char('T'), QString()} << all
            << QList<QByteArray>{"EW03000103F9;"} << 1
            << QList<QByteArray>{codes((QString(39, QLatin1Char('E')) + QLatin1Char('T')).toLatin1()), erased};
    }
    void plan()
    {
        QFETCH(QList<QByteArray>, bytesRead);
        QFETCH(QStringList, currents);
        QFETCH(QList<bool>, read);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(int, changed);
        QFETCH(QList<QByteArray>, holds);
        std::array<MemoryBytes, kMemories> bytes{};
        Texts c;
        Flags r{};
        // The radio's bank 3: the bytes read, erased behind them.
        QByteArray radio(240, char(Morse::kErased));
        for (int i = 0; i < kMemories; ++i) {
            const QByteArray textOrder = bytesRead.value(i, QByteArray("\xFF", 1));
            bytes[size_t(i)] = memoryBytes(textOrder);
            for (int k = 0; k < textOrder.size() && k < 40; ++k)
                radio[Address(i, k)] = textOrder.at(k);
            c[size_t(i)] = currents.value(i);
            r[size_t(i)] = read.at(i);
        }
        const WritePlan p = PlanWrites(bytes, c, r);
        QCOMPARE(p.tooLong, -1);
        QList<QByteArray> sent;
        for (const ByteWrite &w : p.writes) {
            sent << w.command();
            radio[w.address] = char(w.value);
        }
        QCOMPARE(sent, commands);
        QCOMPARE(p.changed, changed);
        for (int i = 0; i < holds.size(); ++i) {
            QByteArray held;
            for (int k = 0; k < 40; ++k) {
                held += radio.at(Address(i, k));
                if (quint8(held.back()) == Morse::kTerminator || quint8(held.back()) == Morse::kErased)
                    break;
            }
            QCOMPARE(held.toHex(' '), holds.at(i).toHex(' '));
        }
    }

    // The question on leaving and the save judge a change alike: whatever
    // the save would write, leaving asks about; and after the save the radio
    // holds what the field shows (an edited text without its trailing
    // blanks, an unedited one as it was read).
    void oneRuleForChangesAndWrites()
    {
        const QStringList texts = {QString(), QStringLiteral(" "), QStringLiteral("CQ"), QStringLiteral("cq"),
                                   QStringLiteral("CQ "), QStringLiteral("CQ  "), QStringLiteral(" CQ"),
                                   QStringLiteral("  CQ"), QStringLiteral("C Q"), QStringLiteral("CQ~"),
                                   QString(40, QLatin1Char('5'))};
        for (const QString &stored : texts) {
            for (const QString &current : texts) {
                const QString which = QStringLiteral("\"%1\" -> \"%2\"").arg(stored, current);
                std::array<MemoryBytes, kMemories> bytes{};
                bytes.fill(encoded(QString()));
                bytes[2] = encoded(stored);
                Texts originals, currents;
                for (int i = 0; i < kMemories; ++i)
                    originals[size_t(i)] = MemoryText(bytes[size_t(i)]);
                currents = originals;
                currents[2] = current;
                const bool asks = HasUnsavedChanges(originals, currents, allRead());
                const WritePlan p = PlanWrites(bytes, currents, allRead());
                QVERIFY2(asks || p.writes.isEmpty(), qPrintable(which));
                QCOMPARE(asks, current.compare(stored, Qt::CaseInsensitive) != 0);
                MemoryBytes after = bytes[2];
                for (const ByteWrite &w : p.writes)
                    after[size_t(39 - (w.address - 80))] = w.value;
                // An edited text is stored without its trailing blanks.
                QString expected = current;
                while (asks && expected.endsWith(QLatin1Char(' ')))
                    expected.chop(1);
                QVERIFY2(MemoryText(after).compare(expected, Qt::CaseInsensitive) == 0,
                         qPrintable(which + QStringLiteral(": the radio holds \"%1\"").arg(MemoryText(after))));
            }
        }
    }

    // A save that stops part way leaves the window with what the radio now
    // holds, as read back: a later save of the text first read stores it
    // again, and a memory that could not be read back (unknown) is written
    // whole.
    void answeredWritesAreWhatTheRadioHolds()
    {
        const QString old = QStringLiteral("CQ CQ DE ZP4 K");
        std::array<MemoryBytes, kMemories> bytes{};
        bytes.fill(encoded(QString()));
        // The radio's M1, all 40 bytes in text order (behind the terminator:
        // erased).
        QByteArray radio(40, char(Morse::kErased));
        const QByteArray oldCodes = codes(old.toLatin1());
        radio.replace(0, oldCodes.size(), oldCodes);
        bytes[0] = encoded(old);
        // Saves text over M1: the first `stored` writes reach the radio, then
        // the save stops. When readBack is set the window keeps what the
        // radio then holds (the read-back); otherwise it keeps its record.
        const auto save = [&](const QString &text, const Flags &unknown, qsizetype stored, bool readBack) {
            Texts currents;
            for (int i = 0; i < kMemories; ++i)
                currents[size_t(i)] = MemoryText(bytes[size_t(i)]);
            currents[0] = text;
            const WritePlan p = PlanWrites(bytes, currents, allRead(), unknown);
            for (qsizetype k = 0; k < p.writes.size() && k < stored; ++k)
                radio[39 - p.writes.at(k).address] = char(p.writes.at(k).value);
            if (readBack) {
                QByteArray addressOrder;
                for (int a = 0; a < 40; ++a)
                    addressOrder += radio.at(39 - a);
                bytes[0] = FromData(addressOrder);
            }
            return p;
        };
        const auto radioText = [&] { return Morse::MorseToCString(radio, 39); };

        // Three writes stored, then the save stopped.
        save(QStringLiteral("VVV VVV"), {}, 3, true);
        QCOMPARE(radioText(), QStringLiteral("VVVCQ DE ZP4 K"));
        QCOMPARE(MemoryText(bytes[0]), QStringLiteral("VVVCQ DE ZP4 K"));
        // The old text saved again is written back.
        WritePlan p = save(old, {}, 100, true);
        QVERIFY(!p.writes.isEmpty());
        QCOMPARE(radioText(), old);
        QCOMPARE(MemoryText(bytes[0]), old);

        // Four writes stored, but M1 could not be read back: it is unknown,
        // and the next save writes it whole, also where the field shows the
        // text first read.
        save(QStringLiteral("VVV VVV"), {}, 4, false);
        QCOMPARE(radioText(), QStringLiteral("VVV Q DE ZP4 K"));
        Flags unknown{};
        unknown[0] = true;
        {
            Texts originals, currents;
            for (int i = 0; i < kMemories; ++i)
                originals[size_t(i)] = currents[size_t(i)] = MemoryText(bytes[size_t(i)]);
            QVERIFY(HasUnsavedChanges(originals, currents, allRead(), unknown));
        }
        p = save(old, unknown, 100, true);
        QCOMPARE(p.writes.size(), old.size() + 1);
        QCOMPARE(radioText(), old);
    }

    // A memory an unanswered write left unknown is written whole: a blank
    // over a code without a character (0x00 like any) writes that code
    // again, inside the text and at its end.
    void unknownMemoryKeepsItsCodes_data()
    {
        QTest::addColumn<QByteArray>("bytesRead");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::newRow("codes inside and at the end")
            << QByteArray::fromHex("0D170D17CC") << QStringLiteral("K K ")
            << QList<QByteArray>{"EW0327010DC8;", "EW03260117BF;", "EW0325010DCA;", "EW03240117C1;", "EW032301CC0D;"};
        QTest::newRow("the code at the end deleted")
            << QByteArray::fromHex("0D170D17CC") << QStringLiteral("K K")
            << QList<QByteArray>{"EW0327010DC8;", "EW03260117BF;", "EW0325010DCA;", "EW032401CC0C;"};
        QTest::newRow("a 0x00 code inside")
            << QByteArray::fromHex("0D000DCC") << QStringLiteral("K K")
            << QList<QByteArray>{"EW0327010DC8;", "EW03260100D6;", "EW0325010DCA;", "EW032401CC0C;"};
        QTest::newRow("a 0x00 code at the end")
            << QByteArray::fromHex("0D00CC") << QStringLiteral("K ")
            << QList<QByteArray>{"EW0327010DC8;", "EW03260100D6;", "EW032501CC0B;"};
    }
    void unknownMemoryKeepsItsCodes()
    {
        QFETCH(QByteArray, bytesRead);
        QFETCH(QString, current);
        QFETCH(QList<QByteArray>, commands);
        std::array<MemoryBytes, kMemories> bytes{};
        bytes.fill(encoded(QString()));
        bytes[0] = memoryBytes(bytesRead);
        Texts currents;
        for (int i = 0; i < kMemories; ++i)
            currents[size_t(i)] = MemoryText(bytes[size_t(i)]);
        currents[0] = current;
        Flags unknown{};
        unknown[0] = true;
        QList<QByteArray> sent;
        for (const ByteWrite &w : PlanWrites(bytes, currents, allRead(), unknown).writes)
            sent << w.command();
        QCOMPARE(sent, commands);
    }

    void tooLongWritesNothing()
    {
        std::array<MemoryBytes, kMemories> bytes{};
        bytes.fill(encoded(QString()));
        Texts c;
        c[3] = QString(41, QLatin1Char('E'));
        c[0] = QStringLiteral("CQ");
        WritePlan p = PlanWrites(bytes, c, allRead());
        QCOMPARE(p.tooLong, 3);
        QVERIFY(p.writes.isEmpty());
        // Trailing blanks do not count; a leading blank is a character.
        c[3] = QString(40, QLatin1Char('E')) + QStringLiteral("  ");
        p = PlanWrites(bytes, c, allRead());
        QCOMPARE(p.tooLong, -1);
        QCOMPARE(p.writes.size(), 3 + 40);   // M1's two characters and terminator, M4's forty characters
        c[3] = QStringLiteral(" ") + QString(40, QLatin1Char('E'));
        QCOMPARE(PlanWrites(bytes, c, allRead()).tooLong, 3);
    }

    void unsavedChanges()
    {
        Texts o, c;
        QVERIFY(!HasUnsavedChanges(o, c, allRead()));
        o[1] = QStringLiteral("cq");
        c[1] = QStringLiteral("CQ");
        QVERIFY(!HasUnsavedChanges(o, c, allRead()));
        // Blanks at the end count: typed, or read and deleted.
        c[1] = QStringLiteral("CQ  ");
        QVERIFY(HasUnsavedChanges(o, c, allRead()));
        o[1] = QStringLiteral("TEST ");
        c[1] = QStringLiteral("test");
        QVERIFY(HasUnsavedChanges(o, c, allRead()));
        c[1] = QStringLiteral("test ");
        QVERIFY(!HasUnsavedChanges(o, c, allRead()));
        // A memory an unanswered write left unknown is unsaved as shown.
        Flags unknownM2{};
        unknownM2[1] = true;
        QVERIFY(HasUnsavedChanges(o, c, allRead(), unknownM2));
        o[1] = QStringLiteral("cq");
        c[1] = QStringLiteral("CQ");
        c[5] = QStringLiteral("K");
        QVERIFY(HasUnsavedChanges(o, c, allRead()));
        Flags onlyM2{};
        onlyM2[1] = true;
        QVERIFY(!HasUnsavedChanges(o, c, onlyM2));
        c[1] = QStringLiteral(" CQ");   // a pause in front is a change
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
