#pragma once
// The text of the radio's EEPROM block commands and the tests of their
// replies, without any port I/O: the write plans of the editors and the
// configuration files use these alone.
//
// Block command fields are one byte each, written as two upper-case hex
// digits; the last field is a checksum that brings the sum of all byte fields
// after the mnemonic to 0 modulo 256:
//   "ER" bank address count checksum ";"                  (11 characters)
//   "EW" bank address count data... checksum ";"          (2 * count + 11)
//   reply to ER: "ER" bank address count data... checksum ";"
//
// Replies end in ";". A ";" standing alone (left over from an earlier reply
// that was read short) is no reply, except to "EW": the radio's answer to a
// write is its own and may be ";" alone.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace SaveRestoreZP4Config {

QByteArray FormatERCommand(quint8 bank, quint8 address, quint8 count);
// Uses data[0] .. data[count - 1]; empty when data holds fewer than count bytes.
QByteArray FormatEWCommand(quint8 bank, quint8 address, quint8 count, const QByteArray &data);
// data[0] .. data[count - 1] as two hex digits each; empty when data is shorter.
QByteArray ByteArrayToHex(const QByteArray &data, quint8 count);

// True when reply is a complete and correct answer to the "ER" command cmd
// for that bank, count and address (note: count before address). The echo is
// compared without regard to case; every digit pair must be hexadecimal.
bool ParseResponse(quint8 bank, quint8 count, quint8 address, const QByteArray &cmd,
                   const QByteArray &reply);

// The data bytes of a reply to the "ER" read of count bytes at bank/address,
// or nothing when it is not a complete and correct answer to that read: it
// must be "ER" + bank + address + count (letter case ignored), 2 x count data
// digits, a checksum byte and ";", every field two hexadecimal digits, with
// bank + address + count + data + checksum = 0 modulo 256. This is the one
// place where an "ER" reply becomes bytes.
std::optional<QByteArray> ERReplyData(quint8 bank, quint8 address, quint8 count, QByteArrayView reply);
// The same for a reply to cmd, which must be that read's "ER" command: the
// reply's echo is compared with cmd (letter case ignored).
std::optional<QByteArray> ERReplyData(quint8 bank, quint8 address, quint8 count, QByteArrayView cmd,
                                      QByteArrayView reply);

// Whether the radio answered an "EW" write: any reply that ends with ";" (its
// form is the radio's own: an echo, or ";" alone). An empty reply (no answer
// within the wait) or text without the closing ";" is no answer.
bool EWReplyAnswered(QByteArrayView reply);

// The serial number in a reply "SN" + five digits + ";", or -1 for any other text.
qint64 ParseSerialNumberReply(const QByteArray &reply);

// Whether piece (text up to and including a ";") can be the reply to cmd:
// anything but a lone ";", which only "EW" may get as its answer.
bool CanBeReply(QByteArrayView cmd, QByteArrayView piece);

// How many leading bytes of received text are left over from an earlier
// reply rather than the start of the reply to cmd: the lone ";" in front of
// any other text (none when cmd is "EW").
qsizetype StrayReplyLength(const QByteArray &cmd, const QByteArray &received);

// Whether received holds the whole reply to cmd: it ends in ";" and holds
// more than stray ";" (see StrayReplyLength).
bool ReplyComplete(const QByteArray &cmd, const QByteArray &received);

// Takes the complete replies to cmd off the front of input, in order, each
// with its final ";"; lone ";" that cannot be a reply to cmd are dropped.
// What follows the last ";" (a reply still arriving) stays in input.
QList<QByteArray> TakeReplies(const QByteArray &cmd, QByteArray &input);

} // namespace SaveRestoreZP4Config

namespace RtfModule {
// Upper-case hex text of value, at least two digits: 15 -> "0F", 256 -> "100".
QString Hex2(qint64 value);
} // namespace RtfModule
