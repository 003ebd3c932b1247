/*
 * Holds the encode table for " " to "_" and its inverse decode table, which initMorse builds
 * together from kCodes. Every lookup calls ensureBuilt first, so it works even before the main
 * window runs initMorse. GetMorse folds a to z to upper case and handles "~" and "|" apart from
 * the table. GetChar gives a space for every code without a character. The text routines build on
 * these two lookups.
 */
#include "editors/Morse.h"

namespace Morse {

std::array<quint8, 64> s_rgbCharToMorse{};
std::array<QChar, 120> s_rgcMorseToChar{};

namespace {

// Set only by initMorse; ensureBuilt reads it before each lookup.
bool g_built = false;

// " " (32) to "_" (95), in character order.
constexpr std::array<quint8, 64> kCodes = {
    0x80, // " "
    0x28, // "!"  VE
    0x00, // '"'
    0x00, // "#"
    0x00, // "$"
    0x22, // "%"  AS
    0x00, // "&"
    0x00, // "'"
    0x2D, // "("  KN
    0x00, // ")"
    0x68, // "*"  SK
    0x2A, // "+"  AR
    0x73, // ","
    0x61, // "-"
    0x6A, // "."
    0x29, // "/"
    0x3F, 0x3E, 0x3C, 0x38, 0x30, 0x20, 0x21, 0x23, 0x27, 0x2F, // "0" to "9"
    0x00, // ":"
    0x00, // ";"
    0x00, // "<"
    0x31, // "="  BT
    0x00, // ">"
    0x4C, // "?"
    0x56, // "@"
    0x06, 0x11, 0x15, 0x09, 0x02, 0x14, 0x0B, 0x10, 0x04, 0x1E, 0x0D, 0x12, 0x07, // "A" to "M"
    0x05, 0x0F, 0x16, 0x1B, 0x0A, 0x08, 0x03, 0x0C, 0x18, 0x0E, 0x19, 0x1D, 0x13, // "N" to "Z"
    0x00, // "["
    0x00, // "\"
    0x00, // "]"
    0x00, // "^"
    0x1A, // "_"  AA
};

void ensureBuilt()
{
    if (!g_built)
        initMorse();
}

// Only ASCII a to z are shifted down by 32; every other character is returned as it is.
QChar upperAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') ? QChar(char16_t(u - 32)) : c;
}

} // namespace

void initMorse()
{
    s_rgbCharToMorse = kCodes;
    std::array<QChar, 120> decode;
    decode.fill(QChar(0));
    for (int i = 0; i < 64; ++i) {
        const quint8 code = kCodes[size_t(i)];
        // Zero means no code, and codes of 120 or more (such as word space 0x80) lie past the
        // decode table. For example, "A" is entry 33 (65 - 32), so decode[kCodes[33]] becomes "A".
        if (code != 0 && code < decode.size())
            decode[code] = QChar(char16_t(32 + i));
    }
    s_rgcMorseToChar = decode;
    g_built = true;
}

quint8 GetMorse(QChar character)
{
    ensureBuilt();
    const QChar c = upperAscii(character);
    // "~" (126) and "|" (124) lie above "_", outside the table, so they are matched before the
    // range test.
    if (c == QLatin1Char('~'))
        return kHalfSpace;
    if (c == QLatin1Char('|'))
        return kBar;
    const char16_t u = c.unicode();
    if (u < 32 || u > 95)
        return 0;
    return s_rgbCharToMorse[size_t(u - 32)];
}

quint8 GetMorse(const QString &character)
{
    return character.isEmpty() ? 0 : GetMorse(character.at(0));
}

QString GetChar(quint8 code)
{
    ensureBuilt();
    if (code == kHalfSpace)
        return QStringLiteral("~");
    if (code == kBar)
        return QStringLiteral("|");
    if (code >= 0x78)   // word space, every code of 0x80 and above, and 0x78 to 0x7F
        return QStringLiteral(" ");
    // A code below 0x78 with no table entry holds NUL and also gives a space.
    const QChar c = s_rgcMorseToChar[code];
    return c.isNull() ? QStringLiteral(" ") : QString(c);
}

QString MorseToCString(const QByteArray &bytes, int lastIndex)
{
    QString text;
    // qMin keeps the loop inside bytes: with 10 bytes and lastIndex 250, it reads indexes 0 to 9.
    const int last = qMin(lastIndex, int(bytes.size()) - 1);
    for (int i = 0; i <= last; ++i) {
        const quint8 b = quint8(bytes.at(i));
        if (b == kTerminator || b == kErased)
            break;
        text += GetChar(b);
    }
    return text;
}

bool IsValidChar(QChar character) { return GetMorse(character) != 0; }

bool IsValidChar(const QString &character) { return GetMorse(character) != 0; }

QString CleanseText(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Folding before the test keeps lower-case letters, which are stored in upper case.
        const QChar upper = upperAscii(c);
        if (IsValidChar(upper))
            result += upper;
    }
    return result;
}

} // namespace Morse
