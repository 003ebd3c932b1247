// The power-on banner without a window: the read command, decoding a reply,
// the writes a banner needs and the characters it admits.
#include "editors/BannerCodec.h"
#include "link/CommandExchange.h"

#include <QtTest>

using namespace BannerCodec;

namespace {

// A reply to the banner read holding the 16 bytes.
QByteArray replyWith(const QByteArray &bytes)
{
    // A reply to the banner read has the form of a write to the same bank, address and count, with
    // "ER" in place of "EW". So this builds the write and swaps its first two letters, keeping the
    // rest as FormatEWCommand formed it.
    const QByteArray ew = SaveRestoreZP4Config::FormatEWCommand(3, 240, 16, bytes);
    return "ER" + ew.mid(2);
}

} // namespace

class TestBannerCodec : public QObject {
    Q_OBJECT
private slots:
    // In the read, 03 is the bank, F0 is the address 240 and 10 is the count of 16 bytes.
    void readCommand() { QCOMPARE(ReadCommand(), QByteArray("ER03F010FD;")); }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        // Decoding stops at the 00 after the seventh character, and the FF padding behind it never
        // reaches the text.
        QTest::newRow("CQ TEST") << QByteArray("ER03F0104351205445535400FFFFFFFFFFFFFFFF11;") << true
                                 << QStringLiteral("CQ TEST");
        // A banner whose first byte ends it decodes as an empty text, yet the read still counts as
        // good.
        QTest::newRow("first byte 0x00") << replyWith(QByteArray(16, '\0')) << true << QString();
        QTest::newRow("first byte 0xFF") << replyWith(QByteArray(16, char(0xFF))) << true << QString();
        QTest::newRow("16 characters") << replyWith("ZP4 ZP4 ZP4 ZP4!") << true << QStringLiteral("ZP4 ZP4 ZP4 ZP4!");
        // The echo's letters may come back in lower case and still match the command.
        QTest::newRow("lower-case echo") << QByteArray("er03f0104351205445535400FFFFFFFFFFFFFFFF11;") << true
                                         << QStringLiteral("CQ TEST");
        // Only the checksum differs from the good reply, and that alone is enough to refuse it.
        QTest::newRow("checksum one off") << QByteArray("ER03F0104351205445535400FFFFFFFFFFFFFFFF12;") << false
                                          << QString();
        // A reply without its closing ';' is refused.
        QTest::newRow("one character short") << QByteArray("ER03F0104351205445535400FFFFFFFFFFFFFFFF11") << false
                                             << QString();
        QTest::newRow("no reply") << QByteArray() << false << QString();
        // A reply that names address E0 rather than the F0 that was asked for is refused, whatever
        // its checksum.
        QTest::newRow("other address") << QByteArray("ER03E0104351205445535400FFFFFFFFFFFFFFFF21;") << false
                                       << QString();
    }
    void decode()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        // The reply is checked against the command that was sent, so its bank, address and count
        // must echo it. TextOf runs only on bytes that were accepted.
        const std::optional<QByteArray> bytes = ReplyBytes(ReadCommand(), reply);
        QCOMPARE(bytes.has_value(), ok);
        if (ok)
            QCOMPARE(TextOf(*bytes), text);
    }

    void writes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<QByteArray>>("commands");
        // The terminator goes to F2 (242) before the two characters go to F0.
        QTest::newRow("CQ: terminator first") << QStringLiteral("CQ")
                                              << QList<QByteArray>{"EW03F201000A;", "EW03F002435177;"};
        // An empty banner is a single FF at 240.
        QTest::newRow("empty") << QString() << QList<QByteArray>{"EW03F001FF0D;"};
        QTest::newRow("16 characters: no terminator")
            << QStringLiteral("ZP4 ZP4 ZP4 ZP4!")
            << QList<QByteArray>{"EW03F0105A5034205A5034205A5034205A50342104;"};
        // More than 16 characters, or a character that does not fit in one byte, yields no command
        // at all.
        QTest::newRow("17 characters: refused") << QString(17, QLatin1Char('A')) << QList<QByteArray>{};
        QTest::newRow("beyond one byte: refused") << QStringLiteral("\u20ac") << QList<QByteArray>{};
    }
    void writes()
    {
        QFETCH(QString, text);
        QFETCH(QList<QByteArray>, commands);
        QCOMPARE(WriteCommands(text), commands);
    }

    // The 16 bytes a save expects to read back: the new characters and
    // terminator over what the radio held, the bytes behind the terminator
    // as they were; the same bytes the banner's writes leave there.
    void stored_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray held("OLD BANNER TEXT!");
        // The text and its terminator overlay the held bytes. For "CQ", indexes 0 to 2 become
        // "CQ\0", and " BANNER TEXT!" from index 3 on is left as it was.
        QTest::newRow("CQ") << QStringLiteral("CQ") << QByteArray("CQ\0 BANNER TEXT!", 16);
        QTest::newRow("empty") << QString() << QByteArray("\xFF" "LD BANNER TEXT!", 16);
        QTest::newRow("15 characters") << QStringLiteral("ZP4 ZP4 ZP4 ZP4") << QByteArray("ZP4 ZP4 ZP4 ZP4\0", 16);
        QTest::newRow("16 characters") << QStringLiteral("ZP4 ZP4 ZP4 ZP4!") << QByteArray("ZP4 ZP4 ZP4 ZP4!");
        QTest::newRow("17 characters: refused") << QString(17, QLatin1Char('A')) << QByteArray();
    }
    void stored()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        const QByteArray held("OLD BANNER TEXT!");
        QCOMPARE(Stored(held, text), expected);
        // Held bytes that are not exactly 16 long give an empty result.
        QCOMPARE(Stored(held.left(15), text), QByteArray());   // not the 16 banner bytes
        if (expected.isEmpty())
            return;
        // The writes put the same bytes there: "EW" bank address count data.
        QByteArray written = held;
        // Replays each write on the held bytes. For "EW03F201000A;", chars 4 to 5 give address
        // 0xF2 = 242 and chars 6 to 7 give count 1, so the data "00" replaces index 2.
        for (const QByteArray &command : WriteCommands(text)) {
            const int address = command.mid(4, 2).toInt(nullptr, 16);
            const int count = command.mid(6, 2).toInt(nullptr, 16);
            written.replace(address - 240, count, QByteArray::fromHex(command.mid(8, 2 * count)));
        }
        QCOMPARE(written, expected);
    }

    void admittedCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("letters to capitals") << QStringLiteral("abc xyz") << QStringLiteral("ABC XYZ");
        QTest::newRow("digits and signs") << QStringLiteral("73 de ~{}!") << QStringLiteral("73 DE ~{}!");
        // Tab, newline and DEL are dropped rather than replaced.
        QTest::newRow("control characters") << QStringLiteral("a\tb\nc\x7f") << QStringLiteral("ABC");
        // ß, ÿ and € are dropped, and ß does not become "SS".
        QTest::newRow("no other letters change") << QStringLiteral("stra\u00dfe \u00ff\u20ac")
                                                 << QStringLiteral("STRAE ");
    }
    void admittedCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(BannerText(typed), kept);
    }
};

// No application object is created, since nothing here shows a widget.
QTEST_APPLESS_MAIN(TestBannerCodec)
#include "tst_bannercodec.moc"
