#include "config/ConfigTransfer.h"

#include "link/HexDigits.h"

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

std::optional<QByteArray> ERReplyData(const EepromRead &read, QByteArrayView reply)
{
    if (read.bank < 0 || read.bank > 0xFF || read.address < 0 || read.address > 0xFF || read.count < 0
        || read.count > 0xFF)
        return std::nullopt;
    const QByteArray echo = QByteArrayLiteral("ER") + HexDigits::hex2(read.bank) + HexDigits::hex2(read.address)
        + HexDigits::hex2(read.count);
    if (reply.size() != 2 * read.count + 11 || reply.back() != ';'
        || !HexDigits::startsWithNoCase(reply, echo))
        return std::nullopt;

    QByteArray data(read.count, '\0');
    int sum = read.bank + read.address + read.count;
    for (int i = 0; i < read.count; ++i) {
        const int value = HexDigits::pair(reply, 8 + 2 * i);
        if (value < 0)
            return std::nullopt;
        data[i] = char(value);
        sum += value;
    }
    const int checksum = HexDigits::pair(reply, 8 + 2 * read.count);
    if (checksum < 0 || (sum + checksum) % 256 != 0)
        return std::nullopt;
    return data;
}

QString FormatBankAddress(int bank, int address)
{
    return QStringLiteral("%1.%2").arg(bank, 3, 10, QLatin1Char('0')).arg(address, 3, 10, QLatin1Char('0'));
}

QString UnableToReadText(int bank, int address)
{
    return QStringLiteral("*Unable to read EEPROM address ") + FormatBankAddress(bank, address);
}

bool EWReplyAnswered(QByteArrayView reply)
{
    return reply.size() >= 3 && HexDigits::startsWithNoCase(reply, "EW") && reply.back() == ';';
}

QString NoWriteReplyReason(const EepromChunk &chunk)
{
    return QStringLiteral("ZP4 did not answer the write to EEPROM address ")
        + FormatBankAddress(chunk.bank, chunk.address);
}

} // namespace SaveRestoreZP4Config
