// The Morse code bytes: the encode table for every character from " " to
// "_", the special codes, decoding, memory texts and the cleansing of text.
#include "editors/Morse.h"

#include <QtTest>

class TestMorse : public QObject {
    Q_OBJECT
private slots:
    // Qt runs initTestCase once before the first test, so Morse::initMorse has run before any
    // lookup or table read below.
    void initTestCase() { Morse::initMorse(); }

    // Every character from code 32 to 95 and its code (0: none).
    void encodeTable_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<int>("code");
        const QList<QPair<char, int>> table = {
            {' ', 0x80}, {'!', 0x28}, {'"', 0}, {'#', 0}, {'$', 0}, {'%', 0x22}, {'&', 0}, {'\'', 0},
            {'(', 0x2D}, {')', 0}, {'*', 0x68}, {'+', 0x2A}, {',', 0x73}, {'-', 0x61}, {'.', 0x6A}, {'/', 0x29},
            {'0', 0x3F}, {'1', 0x3E}, {'2', 0x3C}, {'3', 0x38}, {'4', 0x30}, {'5', 0x20}, {'6', 0x21}, {'7', 0x23},
            {'8', 0x27}, {'9', 0x2F}, {':', 0}, {';', 0}, {'<', 0}, {'=', 0x31}, {'>', 0}, {'?', 0x4C},
            {'@', 0x56}, {'A', 0x06}, {'B', 0x11}, {'C', 0x15}, {'D', 0x09}, {'E', 0x02}, {'F', 0x14}, {'G', 0x0B},
            {'H', 0x10}, {'I', 0x04}, {'J', 0x1E}, {'K', 0x0D}, {'L', 0x12}, {'M', 0x07}, {'N', 0x05}, {'O', 0x0F},
            {'P', 0x16}, {'Q', 0x1B}, {'R', 0x0A}, {'S', 0x08}, {'T', 0x03}, {'U', 0x0C}, {'V', 0x18}, {'W', 0x0E},
            {'X', 0x19}, {'Y', 0x1D}, {'Z', 0x13}, {'[', 0}, {'\\', 0}, {']', 0}, {'^', 0}, {'_', 0x1A},
        };
        // The rows must cover exactly the 64 codes from 32 (' ') to 95 ('_'), so that code minus
        // 32 in encodeTable stays within 0 to 63.
        QCOMPARE(table.size(), 64);
        // Each row is named by its number and its character, e.g. "65 'A'".
        for (const auto &[c, code] : table)
            QTest::addRow("%d '%c'", int(c), c) << QString(QLatin1Char(c)) << code;
    }
    void encodeTable()
    {
        QFETCH(QString, character);
        QFETCH(int, code);
        QCOMPARE(int(Morse::GetMorse(character)), code);
        // Reads the raw encode table as well as GetMorse: 'A' (65) sits at index 33.
        QCOMPARE(int(Morse::s_rgbCharToMorse[size_t(character.at(0).unicode() - 32)]), code);
        QCOMPARE(Morse::IsValidChar(character), code != 0);
        if (code == 0)
            return;
        // Back again: the same character (the word space decodes to a blank).
        QCOMPARE(Morse::GetChar(quint8(code)), character);
        // Element codes follow the rule: a marker bit above 1 to 6 elements.
        if (code < 0x80) {
            // The highest set bit marks the end of the code, and the bits below it are the
            // elements. 0x06 (binary 110) gives marker 2, so 'A' has two elements. 0x4C ('?')
            // gives marker 6, so it has six. The loop always stops, because code 0 returned early.
            int marker = 7;
            while (!(code & (1 << marker)))
                --marker;
            QVERIFY(marker >= 1 && marker <= 6);
        }
    }

    // Counts the filled entries of both tables, so a stray or lost entry shows even where the
    // per-character rows would pass.
    void tableCounts()
    {
        int coded = 0;
        for (quint8 code : Morse::s_rgbCharToMorse)
            coded += code != 0;
        // 14 of the 64 rows in encodeTable_data are 0, leaving 50 coded characters.
        QCOMPARE(coded, 50);
        int decoded = 0;
        for (QChar c : Morse::s_rgcMorseToChar)
            decoded += !c.isNull();
        QCOMPARE(decoded, 49);
        // Codes 0 and 1 have no element below a marker bit, so no character may sit there.
        QVERIFY(Morse::s_rgcMorseToChar[0].isNull());
        QVERIFY(Morse::s_rgcMorseToChar[1].isNull());
    }

    // Lowercase letters take their capitals' codes. '~' and '|' lie beyond 95 yet still have
    // codes. Everything else outside the table gives 0, including a character wider than one byte
    // and an empty string.
    void specialAndOutsideCharacters_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<int>("code");
        QTest::newRow("e") << QStringLiteral("e") << 0x02;
        QTest::newRow("z") << QStringLiteral("z") << 0x13;
        QTest::newRow("~") << QStringLiteral("~") << 0x85;
        QTest::newRow("|") << QStringLiteral("|") << 0x1C;
        QTest::newRow("backquote") << QStringLiteral("`") << 0;
        QTest::newRow("{") << QStringLiteral("{") << 0;
        QTest::newRow("DEL") << QStringLiteral("\x7f") << 0;
        QTest::newRow("tab") << QStringLiteral("\t") << 0;
        QTest::newRow("accented") << QStringLiteral("\u00e9") << 0;
        QTest::newRow("beyond one byte") << QStringLiteral("\u20ac") << 0;
        QTest::newRow("empty") << QString() << 0;
    }
    void specialAndOutsideCharacters()
    {
        QFETCH(QString, character);
        QFETCH(int, code);
        QCOMPARE(int(Morse::GetMorse(character)), code);
        QCOMPARE(Morse::IsValidChar(character), code != 0);
    }

    // Every code without a character decodes to a blank, whether unused below 0x80 or any of 0x80
    // and above other than 0x85.
    void decode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("character");
        QTest::newRow("E") << 0x02 << QStringLiteral("E");
        QTest::newRow("? ") << 0x4C << QStringLiteral("?");
        QTest::newRow("word space") << 0x80 << QStringLiteral(" ");
        QTest::newRow("0x81") << 0x81 << QStringLiteral(" ");
        QTest::newRow("0xFE") << 0xFE << QStringLiteral(" ");
        QTest::newRow("terminator") << 0xCC << QStringLiteral(" ");
        QTest::newRow("half space") << 0x85 << QStringLiteral("~");
        QTest::newRow("bar") << 0x1C << QStringLiteral("|");
        QTest::newRow("no code 0") << 0x00 << QStringLiteral(" ");
        QTest::newRow("no code 1") << 0x01 << QStringLiteral(" ");
        QTest::newRow("no code 0x17") << 0x17 << QStringLiteral(" ");
        QTest::newRow("0x78") << 0x78 << QStringLiteral(" ");
        QTest::newRow("0x7F") << 0x7F << QStringLiteral(" ");
    }
    void decode()
    {
        QFETCH(int, code);
        QFETCH(QString, character);
        QCOMPARE(Morse::GetChar(quint8(code)), character);
    }

    // "last" is the index of the last byte read, inclusive. With 10 02 12 12 0F CC 02 and last 2,
    // three bytes give "HEL". With last 6, reading stops at the 0xCC terminator (or 0xFF) after
    // "HELLO". A negative last gives an empty text, and a last past the end stops at the end of
    // the bytes.
    void memoryText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("text");
        QTest::newRow("terminator") << QByteArray::fromHex("10021212 0FCC02") << 6 << QStringLiteral("HELLO");
        QTest::newRow("erased") << QByteArray::fromHex("10021212 0FFF02") << 6 << QStringLiteral("HELLO");
        QTest::newRow("last index 2") << QByteArray::fromHex("10021212 0FCC02") << 2 << QStringLiteral("HEL");
        QTest::newRow("negative last") << QByteArray::fromHex("1002") << -1 << QString();
        QTest::newRow("terminator first") << QByteArray::fromHex("CC10") << 1 << QString();
        QTest::newRow("40 codes") << QByteArray(40, char(0x02)) << 39 << QString(40, QLatin1Char('E'));
        QTest::newRow("last beyond bytes") << QByteArray::fromHex("0203") << 9 << QStringLiteral("ET");
    }
    void memoryText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, last);
        QFETCH(QString, text);
        QCOMPARE(Morse::MorseToCString(bytes, last), text);
    }

    // Characters without a code are dropped, letters are raised to capitals, and the line break is
    // dropped: "cq de #1\r\nk" becomes "CQ DE 1K".
    void cleanse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleansed");
        QTest::newRow("apostrophe and colon") << QStringLiteral("it's 5:30 pm") << QStringLiteral("ITS 530 PM");
        QTest::newRow("half space and bar") << QStringLiteral("a~b|c") << QStringLiteral("A~B|C");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("lines") << QStringLiteral("cq de #1\r\nk") << QStringLiteral("CQ DE 1K");
        QTest::newRow("prosigns kept") << QStringLiteral("_+%=(*!") << QStringLiteral("_+%=(*!");
        QTest::newRow("no codes") << QStringLiteral("#$^{}\u00e9") << QString();
    }
    void cleanse()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleansed);
        QCOMPARE(Morse::CleanseText(text), cleansed);
    }

    // No character in the first 0x3000 code points may encode to the bytes that end a memory text,
    // so stored text is never cut short by its own characters.
    void nothingEncodesToTheTerminatorOrErased()
    {
        for (int c = 0; c < 0x3000; ++c) {
            const quint8 code = Morse::GetMorse(QChar(char16_t(c)));
            QVERIFY(code != Morse::kTerminator && code != Morse::kErased);
        }
    }
};

// No application object is created, since these tests touch only strings and the static tables.
QTEST_APPLESS_MAIN(TestMorse)
#include "tst_morse.moc"
