#pragma once
// The power-on banner in bank 3 of the radio's EEPROM, without any window.
//
// Addresses 240 to 255 hold up to 16 characters, one byte each; a banner of
// 1 to 15 characters is followed by 0x00; the empty banner is 0xFF at 240.
// Bytes behind the terminator are never written.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace BannerCodec {

constexpr quint8 kBank = 3;
constexpr quint8 kAddress = 240;
constexpr int kLength = 16;

// Whether a character may be typed into the banner: printable ASCII.
bool IsBannerChar(QChar c);
// The text kept to printable ASCII, a to z upper-cased (no other letter
// changes, so lengths and bytes stay as typed).
QString BannerText(const QString &text);
// Upper-cases a to z only.
QString UpperAscii(const QString &text);

// "ER03F010FD;": the read of the 16 banner bytes.
QByteArray ReadCommand();
// The 16 banner bytes in a reply to ReadCommand(). Nothing when the reply
// does not check out (length, echo, digits or checksum).
std::optional<QByteArray> ReplyBytes(const QByteArray &command, const QByteArray &reply);
// The banner the bytes from address 240 on hold: up to the first 0x00 or
// 0xFF, at most 16, one character per byte.
QString TextOf(const QByteArray &bytes);

// The "EW" commands that store text as the banner, in sending order: the
// terminator first (1 to 15 characters), then the characters; for the empty
// text 0xFF at 240. Empty when the text cannot be stored (more than 16
// characters, or a character beyond one byte).
QList<QByteArray> WriteCommands(const QString &text);

// The 16 bytes at 240 to 255 once WriteCommands(text) are stored over held
// (the 16 bytes there before): the characters, the terminator, and behind
// it what held has. Empty when the text cannot be stored or held is not 16
// bytes.
QByteArray Stored(const QByteArray &held, const QString &text);

} // namespace BannerCodec
