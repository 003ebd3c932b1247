#pragma once
// Two-digit hexadecimal fields of the EEPROM commands and of the
// configuration file.
#include <QByteArray>
#include <QByteArrayView>

namespace HexDigits {

// 0 to 15 for a hexadecimal digit of either case, -1 for any other character.
inline int nibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The byte of two hexadecimal digits at text[at], text[at + 1]; -1 when either
// is missing or is not a digit.
inline int pair(QByteArrayView text, qsizetype at)
{
    if (at < 0 || at + 2 > text.size())
        return -1;
    const int high = nibble(text[at]);
    const int low = nibble(text[at + 1]);
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// A byte as two upper-case hexadecimal digits.
inline QByteArray hex2(int value)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out(2, '0');
    out[0] = digits[(value >> 4) & 0xF];
    out[1] = digits[value & 0xF];
    return out;
}

// Whether text begins with prefix, ASCII letter case ignored.
inline bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size()
        && text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

} // namespace HexDigits
