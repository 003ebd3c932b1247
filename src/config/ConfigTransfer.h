#pragma once
// What a configuration save and a restore exchange with the radio, as plain
// data: the reads a save makes, and what a restore tells when a write stays
// unanswered. The code that owns the radio link and the windows drives
// these; nothing here sends a byte.
//
// A save:
//   for each EepromRead r of SaveReads(), in order:
//     up to 1 + kReadRetries times: send command = FormatERCommand(r.bank, r.address, r.count);
//       data = ERReplyData(r.bank, r.address, r.count, command, reply) (link/EepromCommands.h);
//       stop trying as soon as it has a value;
//     no value after the last try: box UnableToReadText(r.bank, r.address), the save fails;
//     append *data to the EEPROM image;
//   BuildConfigFile(header, image) gives the file's bytes.
// A restore:
//   contents = ReadConfigFile(path); refuse unless contents.ok();
//   for each EepromChunk c of contents.writes, in order:
//     EepromWrite::Send(FormatEWCommand(c.bank, c.address, c.data.size(), c.data))
//       (link/EepromWrite.h: the write again until it is answered, a few tries);
//     stop the restore with RestoreStoppedText(writes, i) when it stays unanswered
//       (the log: RestoreStoppedOutcome(writes, i) + " - " + RestoreStoppedReason(writes, i)).
#include "config/ConfigFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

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

// A bank and an address as three decimal digits each: "003.224".
QString FormatBankAddress(int bank, int address);

// The box of a read that failed every try: "*Unable to read EEPROM address 003.224".
QString UnableToReadText(int bank, int address);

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

// How a restore that stopped at writes[stopped] ended, as the box and the
// activity log both say it: "Configuration was restored only in part" when
// writes before it were answered, else "Configuration was not restored".
QString RestoreStoppedOutcome(const QList<EepromChunk> &writes, qsizetype stopped);

// The same for the activity log, after the outcome and " - ": the reason,
// then what was and what was possibly written in brackets.
QString RestoreStoppedReason(const QList<EepromChunk> &writes, qsizetype stopped);

// The reason a save gives when the radio now reports a serial number other
// than the one it reported when it was identified.
QString SerialNumbersDifferText(qint64 identified, qint64 read);

} // namespace SaveRestoreZP4Config
