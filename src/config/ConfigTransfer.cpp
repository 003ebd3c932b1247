/*
 * Plans the save's EEPROM reads and turns a stopped restore into messages. The writes and their
 * read-backs are parallel lists matched by index, so read-back i is checked against write i.
 * WrittenChunks counts the leading chunks whose read-back equals the data written, and the first
 * chunk after them is where the restore stopped. StopReason, StoppedChunkText and
 * WrittenBeforeStopText describe that stop, and RestoreStoppedText and RestoreStoppedReason join
 * them into the long box text and the one-line reason.
 */
#include "config/ConfigTransfer.h"

#include "platform/Wording.h"

namespace SaveRestoreZP4Config {

QList<EepromRead> SaveReads()
{
    QList<EepromRead> reads;
    // Bank by bank, then address by address: 4 banks of 8 chunks each make 32 reads, bank 0
    // address 0 first.
    for (int bank = 0; bank < kBankCount; ++bank) {
        for (int address = 0; address < kBankSize; address += kChunkSize)
            reads.append({bank, address, kChunkSize});
    }
    return reads;
}

QString FormatBankAddress(int bank, int address)
{
    // Three decimal digits each, zero-padded: bank 2 address 64 gives "002.064".
    return QStringLiteral("%1.%2").arg(bank, 3, 10, QLatin1Char('0')).arg(address, 3, 10, QLatin1Char('0'));
}

QString UnableToReadText(int bank, int address)
{
    return QStringLiteral("*Unable to read EEPROM address ") + FormatBankAddress(bank, address);
}

qsizetype WrittenChunks(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks)
{
    qsizetype written = 0;
    // Stops at the first chunk whose read-back differs, or when either list runs out, so a match
    // after a mismatch is never counted.
    while (written < writes.size() && written < readBacks.size()
           && readBacks.at(written).held == writes.at(written).data)
        ++written;
    return written;
}

QString ChunkText(const EepromChunk &chunk)
{
    // The last address the chunk covers: 64 bytes at 64 end at 127, giving "bank 1 from 001.064 to
    // 001.127".
    const int end = chunk.address + int(chunk.data.size()) - 1;
    return QStringLiteral("bank %1 from ").arg(chunk.bank) + FormatBankAddress(chunk.bank, chunk.address)
        + QStringLiteral(" to ") + FormatBankAddress(chunk.bank, end);
}

namespace {

// The runs of addresses (first, last) where held differs from the chunk's
// data; a byte held does not reach counts as different.
QList<QPair<int, int>> differingRuns(const EepromChunk &chunk, const QByteArray &held)
{
    QList<QPair<int, int>> runs;
    for (qsizetype i = 0; i < chunk.data.size(); ++i) {
        // Bytes past the end of held fall through to the differing case, so a short read-back
        // marks its missing tail as different.
        if (i < held.size() && held.at(i) == chunk.data.at(i))
            continue;
        const int address = chunk.address + int(i);
        // Neighbouring differing addresses extend the last run: differences at 64, 65 and 70 give
        // the runs (64,65) and (70,70).
        if (!runs.isEmpty() && runs.last().second == address - 1)
            runs.last().second = address;
        else
            runs.append({address, address});
    }
    return runs;
}

// Whether the differing runs (differingRuns) leave none of the chunk's
// bytes in their places.
bool holdsNone(const EepromChunk &chunk, const QList<QPair<int, int>> &runs)
{
    // Only a single run from the chunk's first address to its last means that no byte matched.
    return runs.size() == 1 && runs.first().first == chunk.address
        && runs.first().second == chunk.address + int(chunk.data.size()) - 1;
}

} // namespace

QString StopReason(const EepromChunk &chunk, const ChunkReadBack &readBack)
{
    // An empty held means there is nothing to compare, so the runs stay empty and the message
    // names the chunk's start address.
    const bool known = !readBack.held.isEmpty();
    const QList<QPair<int, int>> runs = known ? differingRuns(chunk, readBack.held) : QList<QPair<int, int>>{};
    // The first differing address is named when one is known: for example 001.066 when bytes 64
    // and 65 matched.
    const QString address = FormatBankAddress(chunk.bank, runs.isEmpty() ? chunk.address : runs.first().first);
    if (readBack.refused)
        return QStringLiteral("ZP4 refused the write to EEPROM address ") + address
            + (known ? QString() : QStringLiteral(" and did not answer its read-back"));
    if (readBack.answered)
        return known ? QStringLiteral("ZP4 did not store the write to EEPROM address ") + address
                     : QStringLiteral("ZP4 did not answer the read-back of EEPROM address ") + address;
    return QStringLiteral("ZP4 did not answer the write to EEPROM address ") + address
        + (known ? QString() : QStringLiteral(", nor its read-back"));
}

QString StoppedChunkText(const EepromChunk &chunk, const ChunkReadBack &readBack)
{
    // Without a read-back, no claim is made either way.
    if (readBack.held.isEmpty())
        return QStringLiteral("not known whether written: ") + ChunkText(chunk);
    const QList<QPair<int, int>> runs = differingRuns(chunk, readBack.held);
    // When only some bytes differ, each run is listed so that the bytes already in place are not
    // reported as unwritten.
    if (holdsNone(chunk, runs))
        return QStringLiteral("not written: ") + ChunkText(chunk);
    QStringList places;
    for (const auto &[first, last] : runs)
        places.append(first == last ? QStringLiteral("at ") + FormatBankAddress(chunk.bank, first)
                                    : QStringLiteral("from ") + FormatBankAddress(chunk.bank, first)
                          + QStringLiteral(" to ") + FormatBankAddress(chunk.bank, last));
    return QStringLiteral("not written: bank %1 ").arg(chunk.bank) + Wording::JoinedWithAnd(places)
        + QStringLiteral("; the rest of ") + ChunkText(chunk) + QStringLiteral(" holds the file's bytes");
}

QString WrittenBeforeStopText(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks)
{
    const qsizetype written = WrittenChunks(writes, readBacks);
    if (written == 0)
        return {};
    // -1 when every chunk matched: then no bank is partly written and every written bank counts as
    // whole.
    const int stoppedBank = written < writes.size() ? writes.at(written).bank : -1;
    QStringList whole;
    for (qsizetype i = 0; i < written; ++i) {
        const QString bank = QString::number(writes.at(i).bank);
        // Depends on the writes being grouped bank by bank. Example: with 64-byte chunks and 6
        // written, bank 0 is whole and bank 1 stopped, giving "bank 0, bank 1 up to address
        // 001.127".
        if (writes.at(i).bank != stoppedBank && !whole.contains(bank))
            whole.append(bank);
    }
    QStringList items;
    if (!whole.isEmpty())
        items.append((whole.size() == 1 ? QStringLiteral("bank ") : QStringLiteral("banks ")) + Wording::JoinedWithAnd(whole));
    const EepromChunk &last = writes.at(written - 1);
    if (last.bank == stoppedBank) {
        const int end = last.address + int(last.data.size()) - 1;
        items.append(QStringLiteral("bank %1 up to address ").arg(stoppedBank) + FormatBankAddress(stoppedBank, end));
    }
    return items.join(QStringLiteral(", "));
}

namespace {

// The chunk a restore stopped at, and its read-back (none when it got no
// read-back entry: nothing is known of it).
struct Stop {
    // Points into the writes list passed to stopOf, so a Stop must not be used after that list is
    // gone.
    const EepromChunk *chunk = nullptr;
    ChunkReadBack readBack{QByteArray(), false};
};

QString capitalized(const QString &text) { return text.left(1).toUpper() + text.mid(1); }

Stop stopOf(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks)
{
    Stop stop;
    const qsizetype at = WrittenChunks(writes, readBacks);
    if (at < writes.size()) {
        // Index at is the first chunk not confirmed. A read-back entry for it exists only when the
        // lists reach that far, and otherwise the empty default stays.
        stop.chunk = &writes.at(at);
        if (at < readBacks.size())
            stop.readBack = readBacks.at(at);
    }
    return stop;
}

} // namespace

QString RestoreStoppedOutcome(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks)
{
    // Any confirmed chunk means the radio already holds part of the file.
    if (WrittenChunks(writes, readBacks) > 0)
        return QStringLiteral("Configuration was restored only in part");
    // Nothing before the chunk it stopped at is written: what that chunk
    // holds decides.
    const Stop stop = stopOf(writes, readBacks);
    // No stop chunk with nothing written happens only when the writes list is empty.
    if (!stop.chunk)
        return QStringLiteral("Configuration was not restored");
    if (stop.readBack.held.isEmpty())
        return QStringLiteral("Configuration may have been restored in part");
    // Some of the stopped chunk's bytes are in place even though its read-back did not match as a
    // whole.
    if (!holdsNone(*stop.chunk, differingRuns(*stop.chunk, stop.readBack.held)))
        return QStringLiteral("Configuration was restored only in part");
    return QStringLiteral("Configuration was not restored");
}

QString RestoreStoppedText(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks)
{
    const QString outcome = RestoreStoppedOutcome(writes, readBacks);
    const Stop stop = stopOf(writes, readBacks);
    // Without a stop chunk, only the outcome is shown.
    if (!stop.chunk)
        return QStringLiteral("ZP4 did not answer.\n\n") + outcome + QLatin1Char('.');
    const QString written = WrittenBeforeStopText(writes, readBacks);
    const QString already = written.isEmpty() ? QString() : QStringLiteral(" Already written: ") + written + QLatin1Char('.');
    // The outcome and the stopped-chunk text both come from the same stop, so the box and the
    // one-line reason agree.
    return StopReason(*stop.chunk, stop.readBack) + QStringLiteral(".\n\n") + outcome + QLatin1Char('.') + already
        + QLatin1Char('\n') + capitalized(StoppedChunkText(*stop.chunk, stop.readBack))
        + QStringLiteral(".\n\nSwitch the ZP4 off and back on, then run the restore again.");
}

QString RestoreStoppedReason(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks)
{
    const Stop stop = stopOf(writes, readBacks);
    if (!stop.chunk)
        return QStringLiteral("ZP4 did not answer");
    QStringList parts;
    if (const QString written = WrittenBeforeStopText(writes, readBacks); !written.isEmpty())
        parts.append(QStringLiteral("already written: ") + written);
    parts.append(StoppedChunkText(*stop.chunk, stop.readBack));
    return StopReason(*stop.chunk, stop.readBack) + QStringLiteral(" (") + parts.join(QStringLiteral("; "))
        + QLatin1Char(')');
}

QString SerialNumbersDifferText(qint64 identified, qint64 read)
{
    // Both serial numbers are zero-padded to five digits, the same form the configuration file
    // uses.
    return QStringLiteral("ZP4 reported two different serial numbers (%1, then %2).")
        .arg(FormatSerialNumber(identified), FormatSerialNumber(read));
}

} // namespace SaveRestoreZP4Config
