#pragma once
// The radio's Morse code bytes and the conversions between text and them.
//
// One EEPROM byte per character of a CW memory:
//   0x01..0x7F  the elements, first to last in bits 0, 1, 2, ... (dot 0,
//               dash 1), then a 1 marker bit; all higher bits 0
//   0x80        word space " "      0x85  half space "~"
//   0x1C        "|"                 0xCC  terminator    0xFF  erased
//   0x00        no code (a character the radio cannot store)
// Readers of a memory stop at the first 0xCC or 0xFF; no character encodes to
// either.
//
// The two tables are built by initMorse(), which the main window runs once at
// start-up; every routine builds them itself should it run first.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

namespace Morse {

constexpr quint8 kWordSpace = 0x80;
constexpr quint8 kHalfSpace = 0x85;
constexpr quint8 kBar = 0x1C;
constexpr quint8 kTerminator = 0xCC;
constexpr quint8 kErased = 0xFF;

// Encode table: entry i is the code of the character 32 + i (" " to "_"),
// 0 where the character has none.
extern std::array<quint8, 64> s_rgbCharToMorse;
// Decode table: entry c is the character whose code is c (c below 0x78), or
// the NUL character.
extern std::array<QChar, 120> s_rgcMorseToChar;

// Builds both tables.
void initMorse();

// The code of a one-character text (a to z count as A to Z); 0 when it has none.
quint8 GetMorse(const QString &character);
quint8 GetMorse(QChar character);
// The character of a code; " " for every code without one.
QString GetChar(quint8 code);
// The text of bytes[0 .. lastIndex], ending early at the first 0xCC or 0xFF.
// A negative lastIndex gives the empty text; lastIndex is bounded by the bytes.
QString MorseToCString(const QByteArray &bytes, int lastIndex);
// Whether the one-character text has a code ("~", "|" and a to z do).
bool IsValidChar(const QString &character);
bool IsValidChar(QChar character);
// The text folded to upper case (a to z only) and stripped of every
// character without a code.
QString CleanseText(const QString &text);

} // namespace Morse
