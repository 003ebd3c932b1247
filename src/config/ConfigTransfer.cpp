#include "config/ConfigTransfer.h"

#include "platform/Wording.h"

namespace SaveRestoreZP4Config {

QList<EepromRead> SaveReads()
{
    QList<EepromRead> reads;
    for (int bank = 0; bank < kBankCount; ++bank) {
        for (int address = 0; address < kBankSize; address += kChunkSize)
            reads.append({bank, address, kChunkSize});
    }
    return reads;
}

QString FormatBankAddress(int bank, int address)
{
    return QStringLiteral("%1.%2").arg(bank, 3, 10, QLatin1Char('0')).arg(address, 3, 10, QLatin1Char('0'));
}

QString UnableToReadText(int bank, int address)
{
    return QStringLiteral("*Unable to read EEPROM address ") + FormatBankAddress(bank, address);
}

qsizetype WrittenChunks(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks)
{
    qsizetype written = 0;
    while (written < writes.size() && written < readBacks.size()
           && readBacks.at(written).held == writes.at(written).data)
        ++written;
    return written;
}

QString ChunkText(const EepromChunk &chunk)
{
    const int end = chunk.address + int(chunk.data.size()) - 1;
    return QStringLiteral("bank %1 from ").arg(chunk.bank) + FormatBankAddress(chunk.bank, chunk.address)
        + QStringLiteral(" to ") + FormatBankAddress(chunk.bank, end);
}

QString StopReason(const EepromChunk &chunk, const ChunkReadBack &readBack)
{
    const QString address = FormatBankAddress(chunk.bank, chunk.address);
    const bool known = !readBack.held.isEmpty();
    if (readBack.answered)
        return known ? QStringLiteral("ZP4 did not store the write to EEPROM address ") + address
                     : QStringLiteral("ZP4 did not answer the read-back of EEPROM address ") + address;
    return QStringLiteral("ZP4 did not answer the write to EEPROM address ") + address
        + (known ? QString() : QStringLiteral(", nor its read-back"));
}

QString WrittenBeforeStopText(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks)
{
    const qsizetype written = WrittenChunks(writes, readBacks);
    if (written == 0)
        return {};
    const int stoppedBank = written < writes.size() ? writes.at(written).bank : -1;
    QStringList whole;
    for (qsizetype i = 0; i < written; ++i) {
        const QString bank = QString::number(writes.at(i).bank);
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

// What the radio holds at the chunk a restore stopped at, by its read-back:
// "Not written" or "Not known whether written" (first letter as given).
QString StoppedChunkState(const ChunkReadBack &readBack, bool capital)
{
    const QString state = readBack.held.isEmpty() ? QStringLiteral("not known whether written")
                                                  : QStringLiteral("not written");
    return capital ? state.at(0).toUpper() + state.mid(1) : state;
}

// The chunk a restore stopped at, and its read-back (none when it got no
// read-back entry: nothing is known of it).
struct Stop {
    const EepromChunk *chunk = nullptr;
    ChunkReadBack readBack{QByteArray(), false};
};

Stop stopOf(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks)
{
    Stop stop;
    const qsizetype at = WrittenChunks(writes, readBacks);
    if (at < writes.size()) {
        stop.chunk = &writes.at(at);
        if (at < readBacks.size())
            stop.readBack = readBacks.at(at);
    }
    return stop;
}

} // namespace

QString RestoreStoppedOutcome(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks)
{
    if (WrittenChunks(writes, readBacks) == 0)
        return QStringLiteral("Configuration was not restored");
    return QStringLiteral("Configuration was restored only in part");
}

QString RestoreStoppedText(const QList<EepromChunk> &writes, const QList<ChunkReadBack> &readBacks)
{
    const QString outcome = RestoreStoppedOutcome(writes, readBacks);
    const Stop stop = stopOf(writes, readBacks);
    if (!stop.chunk)
        return QStringLiteral("ZP4 did not answer.\n\n") + outcome + QLatin1Char('.');
    const QString written = WrittenBeforeStopText(writes, readBacks);
    const QString already = written.isEmpty() ? QString() : QStringLiteral(" Already written: ") + written + QLatin1Char('.');
    return StopReason(*stop.chunk, stop.readBack) + QStringLiteral(".\n\n") + outcome + QLatin1Char('.') + already
        + QLatin1Char('\n') + StoppedChunkState(stop.readBack, true) + QStringLiteral(": ") + ChunkText(*stop.chunk)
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
    parts.append(StoppedChunkState(stop.readBack, false) + QStringLiteral(": ") + ChunkText(*stop.chunk));
    return StopReason(*stop.chunk, stop.readBack) + QStringLiteral(" (") + parts.join(QStringLiteral("; "))
        + QLatin1Char(')');
}

QString SerialNumbersDifferText(qint64 identified, qint64 read)
{
    return QStringLiteral("ZP4 reported two different serial numbers (%1, then %2).")
        .arg(FormatSerialNumber(identified), FormatSerialNumber(read));
}

} // namespace SaveRestoreZP4Config
