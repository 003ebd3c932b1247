#pragma once
// What a configuration save and a restore exchange with the radio, as plain
// data: the reads a save makes and how each reply becomes the chunk's bytes,
// and how a restore judges the reply to each write. The code that owns the
// radio link and the windows drives these; nothing here sends a byte.
//
// A save:
//   for each EepromRead r of SaveReads(), in order:
//     up to 1 + kReadRetries times: send FormatERCommand(r.bank, r.address, r.count);
//       data = ERReplyData(r, reply); stop trying as soon as it has a value;
//     no value after the last try: box UnableToReadText(r.bank, r.address), the save fails;
//     append *data to the EEPROM image;
//   BuildConfigFile(header, image) gives the file's bytes.
// A restore:
//   contents = ReadConfigFile(path); refuse unless contents.ok();
//   for each EepromChunk c of contents.writes, in order:
//     reply = SendCommandGetResponse(FormatEWCommand(c.bank, c.address, c.data.size(), c.data));
//     stop the restore with RestoreStoppedText(writes, i) unless EWReplyAnswered(reply).
#include "config/ConfigFile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace SaveRestoreZP4Config {

// One "ER" read of the save.
struct EepromRead {
    int bank = 0;
    int address = 0;
    int count = kChunkSize;
    bool operator==(const EepromRead &) const = default;
};

// Retries of one read after its first try: six exchanges in all.
inline constexpr int kReadRetries = 5;

// The 32 reads of a save in file order: banks 0 to 3, addresses 00, 20, ...
// E0 in each, 32 bytes each.
QList<EepromRead> SaveReads();

// The data bytes of a reply to the read, or nothing when the reply is not a
// valid answer to it: it must be "ER" + bank + address + count (letter case
// ignored), 2 x count data digits, a checksum byte and ";", every field two
// hexadecimal digits, with bank + address + count + data + checksum = 0
// modulo 256.
std::optional<QByteArray> ERReplyData(const EepromRead &read, QByteArrayView reply);

// A bank and an address as three decimal digits each: "003.224".
QString FormatBankAddress(int bank, int address);

// The box of a read that failed every try: "*Unable to read EEPROM address 003.224".
QString UnableToReadText(int bank, int address);

// Whether the radio answered a write: any reply that ends with ";" (its form
// is the radio's own: an echo, or ";" alone). An empty reply (no answer
// within the wait) or text without the closing ";" is no answer.
bool EWReplyAnswered(QByteArrayView reply);

// The reason logged when a write got no answer, naming the chunk's bank and
// address, e.g. "ZP4 did not answer the write to EEPROM address 001.128".
QString NoWriteReplyReason(const EepromChunk &chunk);

// What was written before a restore stopped at writes[stopped]: whole banks,
// and the bank of the stopped write as far as it got, e.g.
// "banks 0 and 1, bank 2 up to address 002.127". Empty when nothing was.
QString WrittenBeforeStopText(const QList<EepromChunk> &writes, qsizetype stopped);

// The write that got no answer, which the radio has most likely stored all
// the same (only its reply was lost): "bank 1 from 001.000 to 001.063".
QString PossiblyWrittenText(const EepromChunk &chunk);

// The box of a restore that stopped at writes[stopped]: the reason, what was
// written before, the unanswered write as possibly written, and that the
// radio must be switched off and on and the restore run again.
QString RestoreStoppedText(const QList<EepromChunk> &writes, qsizetype stopped);

// The same for the activity log, after "Configuration was not restored - ":
// the reason, then what was and what was possibly written in brackets.
QString RestoreStoppedReason(const QList<EepromChunk> &writes, qsizetype stopped);

// The reason a save gives when the radio now reports a serial number other
// than the one it reported when it was identified.
QString SerialNumbersDifferText(qint64 identified, qint64 read);

} // namespace SaveRestoreZP4Config
