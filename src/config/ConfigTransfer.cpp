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

QString NoWriteReplyReason(const EepromChunk &chunk)
{
    return QStringLiteral("ZP4 did not answer the write to EEPROM address ")
        + FormatBankAddress(chunk.bank, chunk.address);
}

QString WrittenBeforeStopText(const QList<EepromChunk> &writes, qsizetype stopped)
{
    stopped = qBound<qsizetype>(0, stopped, writes.size());
    if (stopped == 0)
        return {};
    const int stoppedBank = stopped < writes.size() ? writes.at(stopped).bank : -1;
    QStringList whole;
    for (qsizetype i = 0; i < stopped; ++i) {
        const QString bank = QString::number(writes.at(i).bank);
        if (writes.at(i).bank != stoppedBank && !whole.contains(bank))
            whole.append(bank);
    }
    QStringList items;
    if (!whole.isEmpty())
        items.append((whole.size() == 1 ? QStringLiteral("bank ") : QStringLiteral("banks ")) + Wording::JoinedWithAnd(whole));
    const EepromChunk &last = writes.at(stopped - 1);
    if (last.bank == stoppedBank) {
        const int end = last.address + int(last.data.size()) - 1;
        items.append(QStringLiteral("bank %1 up to address ").arg(stoppedBank) + FormatBankAddress(stoppedBank, end));
    }
    return items.join(QStringLiteral(", "));
}

QString PossiblyWrittenText(const EepromChunk &chunk)
{
    const int end = chunk.address + int(chunk.data.size()) - 1;
    return QStringLiteral("bank %1 from ").arg(chunk.bank) + FormatBankAddress(chunk.bank, chunk.address)
        + QStringLiteral(" to ") + FormatBankAddress(chunk.bank, end);
}

QString RestoreStoppedOutcome(const QList<EepromChunk> &writes, qsizetype stopped)
{
    if (stopped < 0 || stopped >= writes.size() || WrittenBeforeStopText(writes, stopped).isEmpty())
        return QStringLiteral("Configuration was not restored");
    return QStringLiteral("Configuration was restored only in part");
}

QString RestoreStoppedText(const QList<EepromChunk> &writes, qsizetype stopped)
{
    const QString outcome = RestoreStoppedOutcome(writes, stopped);
    if (stopped < 0 || stopped >= writes.size())
        return QStringLiteral("ZP4 did not answer.\n\n") + outcome + QLatin1Char('.');
    const QString reason = NoWriteReplyReason(writes.at(stopped));
    const QString written = WrittenBeforeStopText(writes, stopped);
    const QString possibly = PossiblyWrittenText(writes.at(stopped));
    const QString already = written.isEmpty() ? QString() : QStringLiteral(" Already written: ") + written + QLatin1Char('.');
    return reason + QStringLiteral(".\n\n") + outcome + QLatin1Char('.') + already + QStringLiteral("\nPossibly written: ")
        + possibly + QStringLiteral(".\n\nSwitch the ZP4 off and back on, then run the restore again.");
}

QString RestoreStoppedReason(const QList<EepromChunk> &writes, qsizetype stopped)
{
    if (stopped < 0 || stopped >= writes.size())
        return QStringLiteral("ZP4 did not answer");
    QStringList parts;
    if (const QString written = WrittenBeforeStopText(writes, stopped); !written.isEmpty())
        parts.append(QStringLiteral("already written: ") + written);
    parts.append(QStringLiteral("possibly written: ") + PossiblyWrittenText(writes.at(stopped)));
    return NoWriteReplyReason(writes.at(stopped)) + QStringLiteral(" (") + parts.join(QStringLiteral("; "))
        + QLatin1Char(')');
}

QString SerialNumbersDifferText(qint64 identified, qint64 read)
{
    return QStringLiteral("ZP4 reported two different serial numbers (%1, then %2).")
        .arg(FormatSerialNumber(identified), FormatSerialNumber(read));
}

} // namespace SaveRestoreZP4Config
