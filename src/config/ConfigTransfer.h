#pragma once
// What a configuration save and a restore exchange with the radio, as plain
// data: the reads a save makes, and what a restore tells when it stops. The
// code that owns the radio link and the windows drives these; nothing here
// sends a byte.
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
//   for each EepromChunk c of contents.writes, in order, as one block:
//     outcome = EepromWrite::WriteBlock({FormatEWCommand(c.bank, c.address, c.data.size(), c.data)},
//                                       {{c.bank, c.address, c.data}})
//       (link/EepromWrite.h: the write, its read-back, and again what differs);
//     append {outcome.held[0], outcome.answered, outcome.refused} to the read-backs;
//     stop unless outcome.written (the read-back shows the chunk's bytes);
//   when WrittenChunks(writes, readBacks) < writes.size(): box RestoreStoppedText(writes, readBacks)
//     (the log: RestoreStoppedOutcome(writes, readBacks) + " - " + RestoreStoppedReason(writes, readBacks)).
// What the box and the log say was written comes from the read-backs alone,
// never from the radio's answers to the writes.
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

// What the read-back after a restore chunk's writes found.
struct ChunkReadBack {
    QByteArray held;      // the bytes the radio holds there; empty when they could not be read
    bool answered = true; // the radio answered every write of the chunk
    bool refused = false; // the radio refused a write of the chunk ("?;")
    bool operator==(const ChunkReadBack &) const = default;
};

// How many chunks, from the first on, the read-backs show written: each
// readBacks[i] holds writes[i].data. A chunk without a read-back counts as
// not written.
qsizetype WrittenChunks(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks);

// A chunk's place: "bank 1 from 001.064 to 001.127".
QString ChunkText(const EepromChunk &chunk);

// Why a restore stopped at chunk, whose read-back does not show it written.
// Where it was read back, the address is the first one that does not hold
// the file's byte (here 001.070); where it was not, the chunk's first:
//   "ZP4 did not store the write to EEPROM address 001.070"   (answered)
//   "ZP4 did not answer the write to EEPROM address 001.070"  (unanswered)
//   "ZP4 refused the write to EEPROM address 001.070"         (answered "?;")
//   "ZP4 did not answer the read-back of EEPROM address 001.064"
//   "ZP4 did not answer the write to EEPROM address 001.064, nor its read-back"
//   "ZP4 refused the write to EEPROM address 001.064 and did not answer its read-back"
QString StopReason(const EepromChunk &chunk, const ChunkReadBack &readBack);

// What the radio holds at the chunk a restore stopped at, by its read-back:
//   "not known whether written: bank 1 from 001.064 to 001.127"  (not read back)
//   "not written: bank 1 from 001.064 to 001.127"                (no byte holds the file's)
//   "not written: bank 1 at 001.070 and from 001.100 to 001.102; the rest of
//    bank 1 from 001.064 to 001.127 holds the file's bytes"      (some do)
QString StoppedChunkText(const EepromChunk &chunk, const ChunkReadBack &readBack);

// What the read-backs show written before the restore stopped: whole banks,
// and the bank of the chunk it stopped at as far as it got, e.g.
// "banks 0 and 1, bank 2 up to address 002.127". Empty when nothing was.
QString WrittenBeforeStopText(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks);

// The box of a restore stopped at the chunk after those written: the
// reason, what is written, what the radio holds at that chunk
// (StoppedChunkText, first letter capital), and that the radio must be
// switched off and on and the restore run again.
QString RestoreStoppedText(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks);

// How a stopped restore ended, as the box and the activity log both say it:
// "Configuration was restored only in part" when a chunk, or a byte of the
// chunk it stopped at, was read back holding the file's bytes;
// "Configuration may have been restored in part" when the first chunk could
// not be read back; else "Configuration was not restored".
QString RestoreStoppedOutcome(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks);

// The same for the activity log, after the outcome and " - ": the reason,
// then what is written and what the radio holds at the chunk it stopped at,
// in brackets.
QString RestoreStoppedReason(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks);

// The reason a save gives when the radio now reports a serial number other
// than the one it reported when it was identified.
QString SerialNumbersDifferText(qint64 identified, qint64 read);

} // namespace SaveRestoreZP4Config
