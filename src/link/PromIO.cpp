/*
 * Keeps one table of named EEPROM ranges that answers both read and write lookups, and builds and
 * checks the one-byte LDPR and LDPW text. The range checks gate FormatReadByteCommand and
 * FormatWriteByteCommand, while WriteByteCommandUnchecked and FormatReadByteResponse skip them.
 * ParseReadResponse matches a reply against its own read command through StartsWith.
 */
#include "link/PromIO.h"

#include <array>
#include <cstring>

namespace PromIO {

namespace {

// first and last are both inclusive addresses within bank.
struct Row {
    qint64 bank;
    quint8 first;
    quint8 last;
    const char *name;
};

// Rows are not in bank order, and bank 131 has two rows; holds() scans every row, so a gap such as
// bank 131, address 248 matches none and is refused.
constexpr std::array<Row, kRangeRows> kRanges = {{
    {0, 0, 251, "GP config"},
    {1, 0, 255, "HF-6M working memories"},
    {2, 0, 255, "Transverter band working memories & config"},
    {3, 0, 253, "Filter config"},
    {4, 0, 255, "CW Memory 1"},
    {5, 0, 255, "CW Memory 2"},
    {6, 0, 255, "CW Memory 3"},
    {7, 0, 255, "CW Memory 4"},
    {8, 0, 255, "CW Memory 5"},
    {9, 0, 255, "CW Memory 6"},
    {10, 0, 255, "CW Memory 7"},
    {11, 0, 255, "CW Memory 8"},
    {131, 224, 246, "Power On Banner"},
    {131, 250, 251, "Serial Number"},
    {77, 0, 255, "RF Gain Calibration"},
    {117, 0, 255, "Macros1-2"},
    {118, 0, 255, "Macros3-4"},
    {119, 0, 255, "Macros5-6"},
    {120, 0, 255, "Macros7-8"},
}};

// The read and the write table hold the same rows.
const std::array<Row, kRangeRows> &readTable() { return kRanges; }
const std::array<Row, kRangeRows> &writeTable() { return kRanges; }

bool holds(const std::array<Row, kRangeRows> &table, qint64 bank, quint8 address)
{
    for (const Row &row : table)
        if (row.bank == bank && row.first <= address && address <= row.last)
            return true;
    return false;
}

ADDRESSRANGE copyRow(const std::array<Row, kRangeRows> &table, qint64 row)
{
    ADDRESSRANGE range;
    if (row < 0 || row >= kRangeRows)
        return range;
    const Row &r = table[size_t(row)];
    range.eBank = r.bank;
    range.bFirst = r.first;
    range.bLast = r.last;
    // Copies at most 49 characters; the last byte keeps its zero from the initializer, so pszName
    // stays terminated.
    std::strncpy(range.pszName, r.name, sizeof range.pszName - 1);
    return range;
}

QByteArray three(qint64 number)
{
    // Pads to three digits but never cuts: 7 gives "007", and 1234 stays "1234".
    return QByteArray::number(number).rightJustified(3, '0');
}

// "LDPR" or "LDPW" with bank, address and value.
QByteArray byteWithValue(const char *command, qint64 bank, qint64 address, qint64 value)
{
    // Bank 1, address 20 and value 255 give "LDPW001.020.255;", which is 16 characters.
    return command + three(bank) + '.' + three(address) + '.' + three(value) + ';';
}

} // namespace

bool IsValidAddressRead(qint64 bank, quint8 address) { return holds(readTable(), bank, address); }

bool IsValidAddressWrite(qint64 bank, quint8 address) { return holds(writeTable(), bank, address); }

ADDRESSRANGE GetAddressRangeRead(qint64 row) { return copyRow(readTable(), row); }

ADDRESSRANGE GetAddressRangeWrite(qint64 row) { return copyRow(writeTable(), row); }

QByteArray FormatReadByteCommand(qint64 bank, quint8 address)
{
    if (!IsValidAddressRead(bank, address))
        return {};
    // A valid bank is at most 131 and an address at most 255, so the command is always 12
    // characters.
    return "LDPR" + three(bank) + '.' + three(address) + ';';
}

QByteArray FormatWriteByteCommand(qint64 bank, quint8 address, quint8 value)
{
    if (!IsValidAddressWrite(bank, address))
        return {};
    return WriteByteCommandUnchecked(bank, address, value);
}

QByteArray WriteByteCommandUnchecked(qint64 bank, qint64 address, qint64 value)
{
    return byteWithValue("LDPW", bank, address, value);
}

QByteArray FormatReadByteResponse(qint64 bank, quint8 address, quint8 value)
{
    return byteWithValue("LDPR", bank, address, value);
}

bool StartsWith(const QByteArray &text, const QByteArray &prefix)
{
    qsizetype n = prefix.size();
    // Dropping the final ";" lets the read command "LDPR001.020;" match the first 11 characters of
    // its reply "LDPR001.020.255;"; an empty prefix matches any text.
    if (n > 0 && prefix.endsWith(';'))
        --n;
    if (text.size() < n)
        return false;
    return text.left(n).toLower() == prefix.left(n).toLower();
}

bool ParseReadResponse(const QByteArray &command, const QByteArray &reply, quint8 *value)
{
    if (command.size() != 12 || reply.size() != 16)
        return false;
    if (!StartsWith(reply, command))
        return false;
    // Positions 12 to 14 hold the value; positions 0 to 10 were already matched against the
    // command.
    if (reply.at(11) != '.' || reply.at(15) != ';')
        return false;
    int number = 0;
    for (int i = 12; i < 15; ++i) {
        const char c = reply.at(i);
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + (c - '0');
    }
    // Three digits can reach 999, so a value such as "300" is refused here.
    if (number > 255)
        return false;
    if (value)
        *value = quint8(number);
    return true;
}

QByteArray GetXQHCommand() { return QByteArrayLiteral("XQH;"); }

} // namespace PromIO
