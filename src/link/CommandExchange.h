#pragma once
// The send-and-wait command exchange, the codec of the EEPROM block commands
// "ER" (read a block) and "EW" (write a block), and the serial-number query.
//
// Block command fields are one byte each, written as two upper-case hex
// digits; the last field is a checksum that brings the sum of all byte fields
// after the mnemonic to 0 modulo 256:
//   "ER" bank address count checksum ";"                  (11 characters)
//   "EW" bank address count data... checksum ";"          (2 * count + 11)
//   reply to ER: "ER" bank address count data... checksum ";"
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace SaveRestoreZP4Config {

// Flushes the radio link, sends the command and waits (letting events run,
// 10 ms per poll, 201 polls) for input that ends in ";". Returns all input
// received up to then, or empty on time-out (or when refused because another
// exchange is waiting right now). Stray ";" in front of the reply (see
// StrayReplyLength) neither end the wait nor come back with the reply.
QByteArray SendCommandGetResponse(const QByteArray &cmd);

// How many leading bytes of received text are left over from an earlier
// reply rather than the start of the reply to cmd: the ";" in front of any
// other text. A reply that was read short (a read that stops at its minimum
// length) leaves its ";" behind, and on a line that delivers byte by byte it
// can arrive after the next command went out. The reply to every command but
// "EW" carries text before its ";" (it echoes the mnemonic), so such a ";"
// cannot be it; the reply to "EW" is the radio's own and may be ";" alone.
qsizetype StrayReplyLength(const QByteArray &cmd, const QByteArray &received);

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

// Reads the radio's serial number with "SN;" (up to 5 tries) into
// Globals::m_SerialNumber, and whether it was read into
// Globals::m_SerialNumberRead. False only when the radio is not in "Main".
bool GetSerialNumber();

// The serial number in a reply "SN" + five digits + ";", or -1 for any other text.
qint64 ParseSerialNumberReply(const QByteArray &reply);

} // namespace SaveRestoreZP4Config

namespace RtfModule {
// Upper-case hex text of value, at least two digits: 15 -> "0F", 256 -> "100".
QString Hex2(qint64 value);
} // namespace RtfModule
