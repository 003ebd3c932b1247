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
// that was read short) is no reply, except to "EW". The radio's answer to a
// write has no fixed form: it only paces the writes, and what a write stored
// is known by reading it back. Any reply answers a write but "?;" (refused)
// and the echo of another block command, above all the late answer to an
// earlier write. The reply to a read begins with the read's own echo; other
// text that reaches a read's wait is passed over.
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

// The data bytes of reply, the answer to cmd, which is the "ER" command of
// the read of count bytes at bank/address (as FormatERCommand builds it); or
// nothing when it is not a complete and correct answer to that read: it must
// be cmd's echo "ER" + bank + address + count (letter case ignored), 2 x count
// data digits, a checksum byte and ";", every field two hexadecimal digits,
// with bank + address + count + data + checksum = 0 modulo 256. This is the
// one place where an "ER" reply becomes bytes.
std::optional<QByteArray> ERReplyData(quint8 bank, quint8 address, quint8 count, QByteArrayView cmd,
                                      QByteArrayView reply);

// Whether reply holds the radio's answer to the "EW" command cmd: a piece of
// it up to and including a ";" that is any text but "?;" (refused) and the
// echo of another block command ("ER" or "EW" with bank, address and count
// as three hexadecimal fields): any read's, or a write's to another bank,
// address or count, such as the late answer to an earlier write. The write's
// own echo, short or whole, ";" alone or a form never seen ("EW;") all
// answer it. An empty reply (no answer within the wait) or text without a
// closing ";" answers nothing, and a cmd that is not an "EW" command gets no
// answer.
bool EWReplyAnswered(QByteArrayView cmd, QByteArrayView reply);

// The serial number in a reply "SN" + five digits + ";", or -1 for any other text.
qint64 ParseSerialNumberReply(const QByteArray &reply);

// Whether piece (text up to and including a ";") can be the reply to cmd:
// to "EW" only its answer (see EWReplyAnswered) or "?;" (refused: it ends the
// wait, but answers nothing), to "ER" only a piece that
// begins with its own echo (letter case ignored) or "?;", to any other
// command anything but a lone ";".
bool CanBeReply(QByteArrayView cmd, QByteArrayView piece);

// How many leading bytes of received text are left over from earlier replies
// rather than the start of the reply to cmd: the pieces up to a ";" in front
// of it that cannot be its reply (see CanBeReply). For most commands these
// are lone ";"; for "EW" and "ER" also the late echo of an earlier block
// command.
qsizetype StrayReplyLength(const QByteArray &cmd, const QByteArray &received);

// Whether received holds the whole reply to cmd: it ends in ";" and holds
// more than the stray text in front (see StrayReplyLength). For "ER" a piece
// up to a ";" that can be its reply is enough, whatever follows it.
bool ReplyComplete(const QByteArray &cmd, const QByteArray &received);

// The reply to cmd in received (where ReplyComplete holds), as an exchange
// returns it: the text behind the stray pieces in front. A read ("ER") takes
// one reply alone: the first that begins with its own echo and is whole (its
// data read correctly, see ERReplyData), else the first piece that can be its
// reply; the text around it (a second answer behind it, such as the late
// answer to an earlier try of the same read) is dropped.
QByteArray ReplyIn(const QByteArray &cmd, const QByteArray &received);

// Takes the complete replies to cmd off the front of input, in order, each
// with its final ";"; pieces that cannot be a reply to cmd are dropped.
// What follows the last ";" (a reply still arriving) stays in input.
QList<QByteArray> TakeReplies(const QByteArray &cmd, QByteArray &input);

} // namespace SaveRestoreZP4Config

namespace RtfModule {
// Upper-case hex text of value, at least two digits: 15 -> "0F", 256 -> "100".
QString Hex2(qint64 value);
} // namespace RtfModule
