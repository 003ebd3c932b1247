#include "config/ConfigFile.h"

#include "link/HexDigits.h"
#include "platform/RegularFile.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <zlib.h>

namespace SaveRestoreZP4Config {

using HexDigits::hex2;
using HexDigits::startsWithNoCase;

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");
constexpr QByteArrayView kSerialPrefix = "ZP4 Serial Number";
constexpr QByteArrayView kCrcPrefix = "CRC32 ";
constexpr QByteArrayView kMem2Prefix = "MEM2 ";
constexpr QByteArrayView kOldMemPrefix = "MEM ";
constexpr qsizetype kSerialValueColumn = 20;      // after "ZP4 Serial Number = "
constexpr qsizetype kCrcLineMinLength = 18;       // "CRC32 = 0x" + eight digits
constexpr qsizetype kMemDataColumn = 14;          // data digits start after "MEM2 bb aa cc "

quint32 foldBytes(quint32 running, QByteArrayView bytes)
{
    return quint32(crc32_z(running, reinterpret_cast<const Bytef *>(bytes.data()), size_t(bytes.size())));
}

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

QString upperHex(quint32 value) { return QString::number(value, 16).toUpper(); }

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// The reading of a number at the start of a text, as the serial-number line
// has always been read: blanks skipped, an optional sign, the decimal digits
// up to the first other character; no number gives 0.
qint64 leadingNumber(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    qint64 value = 0;
    constexpr qint64 limit = Q_INT64_C(999999999999999);
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(limit, value * 10 + (text[i] - '0'));
    return negative ? -value : value;
}

// The texts of the boxes a refused file shows.
const QString kCrcLineIncompleteText = QStringLiteral(
    "The configuration file is incomplete.\nCannot restore ZP4 from an incomplete \nconfiguration file.");
const QString kCrcLineModifiedText = QStringLiteral(
    "The configuration file has been modified since it\nwas written. Cannot restore ZP4 from a modified \n"
    "configuration file.");
const QString kNoCrcLineText = QStringLiteral(
    "The configuration file is incomplete.\n\nCannot restore ZP4 from an incomplete configuration file.");
const QString kDataAfterCrcText = QStringLiteral(
    "The configuration file has been modified since it was written.\n\n"
    "Cannot restore ZP4 from a modified configuration file.");

QString damagedText(const QString &reason)
{
    return QStringLiteral("The configuration file is damaged.\n\n%1.\n\n"
                          "Cannot restore ZP4 from a damaged configuration file.")
        .arg(capitalised(reason));
}

ConfigFileContents refused(ConfigFault fault, int line, const QString &reason, const QStringList &messages)
{
    ConfigFileContents out;
    out.fault = fault;
    out.line = line;
    out.reason = reason;
    out.messages = messages;
    return out;
}

ConfigFileContents damaged(ConfigFault fault, int line, const QString &reason)
{
    return refused(fault, line, reason, {damagedText(reason)});
}

struct DataLine {
    int number;
    QByteArrayView text;
};

// A data line exactly as the writer makes it: "MEM2 bb aa 20 " and 64
// hexadecimal digits, on a 32-byte boundary of banks 0 to 3. On success the
// bank, address and the 32 bytes are filled in; otherwise the reason.
std::optional<QString> parseDataLine(const DataLine &line, int *bank, int *address, QByteArray *data)
{
    const QByteArrayView text = line.text;
    const QString where = QStringLiteral("line %1").arg(line.number);
    if (!startsWithNoCase(text, kMem2Prefix))
        return QStringLiteral("%1 is an old-form \"MEM \" data line, which cannot be restored").arg(where);

    const bool fieldsOk = text.size() >= kMemDataColumn && text[7] == ' ' && text[10] == ' ' && text[13] == ' ';
    const int b = HexDigits::pair(text, 5);
    const int a = HexDigits::pair(text, 8);
    const int count = HexDigits::pair(text, 11);
    if (!fieldsOk || b < 0 || a < 0 || count < 0)
        return QStringLiteral("%1: the bank, address and count are not two hexadecimal digits each, "
                              "separated by blanks").arg(where);
    if (count != kChunkSize)
        return QStringLiteral("%1: the count is %2 (hexadecimal) instead of 20").arg(where, QString::fromLatin1(hex2(count)));

    const QByteArrayView digits = text.sliced(kMemDataColumn);
    QByteArray bytes(kChunkSize, '\0');
    bool dataOk = digits.size() == 2 * kChunkSize;
    for (int i = 0; dataOk && i < kChunkSize; ++i) {
        const int value = HexDigits::pair(digits, 2 * i);
        dataOk = value >= 0;
        bytes[i] = char(value);
    }
    if (!dataOk)
        return QStringLiteral("%1: the data is not 32 bytes of two hexadecimal digits each").arg(where);

    if (b >= kBankCount)
        return QStringLiteral("%1: bank %2 is outside banks 00 to 03").arg(where, QString::fromLatin1(hex2(b)));
    if (a % kChunkSize != 0)
        return QStringLiteral("%1: address %2 is not the start of a 32-byte chunk (00, 20, 40 ... E0)")
            .arg(where, QString::fromLatin1(hex2(a)));

    *bank = b;
    *address = a;
    *data = bytes;
    return std::nullopt;
}

} // namespace

// --- CRC-32 ---

quint32 CalcCrc32(quint32 running, QByteArrayView line)
{
    const bool ascii = std::all_of(line.begin(), line.end(), [](char c) { return uchar(c) < 0x80; });
    if (ascii)
        return foldBytes(running, line);
    // Characters 0 to 255 fold as their code; others as their UTF-8 bytes.
    QByteArray folded;
    for (const char32_t ch : QString::fromUtf8(line).toUcs4()) {
        if (ch <= 0xFF)
            folded.append(char(ch));
        else
            folded.append(QString::fromUcs4(&ch, 1).toUtf8());
    }
    return foldBytes(running, folded);
}

bool isDigit(QStringView ch)
{
    return ch.size() == 1 && QStringView(u"0123456789ABCDEFabcdef").contains(ch[0]);
}

// --- lines and names ---

QString FormatSerialNumber(qint64 serial)
{
    return QStringLiteral("%1").arg(serial, 5, 10, QLatin1Char('0'));
}

QByteArray FormatMemLine(int bank, int address, QByteArrayView data)
{
    return QByteArrayView(kMem2Prefix).toByteArray() + hex2(bank) + ' ' + hex2(address) + ' '
        + hex2(int(data.size())) + ' ' + data.toByteArray().toHex().toUpper();
}

QByteArray FormatCrcLine(quint32 running)
{
    return QByteArrayLiteral("CRC32 = 0x") + QByteArray::number(~running, 16).toUpper().rightJustified(8, '0');
}

QString TimeStampedFilename(const QDateTime &now, std::optional<qint64> serial)
{
    const QDate d = now.date();
    const QTime t = now.time();
    QString name;
    if (serial)
        name = QStringLiteral("SN") + FormatSerialNumber(*serial) + QLatin1Char('.');
    name += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + twoDigits(d.month()) + twoDigits(d.day())
        + QLatin1Char('T') + twoDigits(t.hour()) + twoDigits(t.minute()) + twoDigits(t.second())
        + QStringLiteral(".ZP4Config");
    return name;
}

QString WithConfigExtension(const QString &fileName)
{
    const QString extension = QStringLiteral(".ZP4Config");
    if (fileName.right(extension.size()).compare(extension, Qt::CaseInsensitive) == 0)
        return fileName;
    return fileName + extension;
}

bool IsConfigFileName(const QString &fileName)
{
    return fileName.right(9).compare(QStringLiteral("ZP4Config"), Qt::CaseInsensitive) == 0;
}

// --- writer ---

QByteArray BuildConfigFile(const ConfigFileHeader &header, const QByteArray &eeprom, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    if (eeprom.size() != kEepromSize)
        return fail(QStringLiteral("the EEPROM data is %1 bytes instead of %2").arg(eeprom.size()).arg(kEepromSize));
    if (!header.savedAt.isValid())
        return fail(QStringLiteral("the creation time is missing"));
    if (header.serialNumber < 0)
        return fail(QStringLiteral("the serial number %1 is not valid").arg(header.serialNumber));
    for (const QString *text : {&header.utilityVersion, &header.firmwareRevision}) {
        if (text->contains(QLatin1Char('\r')) || text->contains(QLatin1Char('\n')))
            return fail(QStringLiteral("a header text holds a line break"));
    }

    QByteArray file;
    file.reserve(4096);
    quint32 crc = 0;
    auto writeLine = [&](const QByteArray &line) {
        crc = CalcCrc32(crc, line);
        file += line;
        file += kCrLf;
    };

    const QDate d = header.savedAt.date();
    const QTime t = header.savedAt.time();
    writeLine(QStringLiteral("*Configuration saved on %1-%2-%3 at %4:%5:%6")
                  .arg(d.year(), 4, 10, QLatin1Char('0'))
                  .arg(twoDigits(d.month()), twoDigits(d.day()), twoDigits(t.hour()), twoDigits(t.minute()),
                       twoDigits(t.second()))
                  .toUtf8());
    writeLine(QByteArrayLiteral("*Do not edit this file!"));
    writeLine(QByteArrayLiteral(
        "*Make configuration changes using the ZP4 front panel and save the resulting configuration"));
    writeLine("ZP4 Utility Version = Halvex ZP4 Utility Version " + header.utilityVersion.toUtf8());
    writeLine("ZP4 Firmware Version = " + header.firmwareRevision.toUtf8());
    writeLine("ZP4 Serial Number = " + FormatSerialNumber(header.serialNumber).toUtf8());
    for (int offset = 0; offset < kEepromSize; offset += kChunkSize)
        writeLine(FormatMemLine(offset / kBankSize, offset % kBankSize,
                                QByteArrayView(eeprom).sliced(offset, kChunkSize)));
    // The CRC line closes the file; nothing is folded after it.
    file += FormatCrcLine(crc);
    file += kCrLf;
    return file;
}

// --- reader ---

bool ConfigFileContents::SerialNumberMatches(qint64 radioSerial) const
{
    return std::all_of(serialNumbers.begin(), serialNumbers.end(),
                       [radioSerial](qint64 serial) { return serial == radioSerial; });
}

ConfigFileContents VerifyConfigFile(QByteArrayView file)
{
    // Carriage returns are no part of any line, wherever they stand.
    QByteArray text = file.toByteArray();
    text.removeIf([](char c) { return c == '\r'; });
    const QList<QByteArrayView> lines = [&text] {
        QList<QByteArrayView> out;
        qsizetype start = 0;
        for (qsizetype end; (end = text.indexOf('\n', start)) >= 0; start = end + 1)
            out.append(QByteArrayView(text).sliced(start, end - start));
        out.append(QByteArrayView(text).sliced(start)); // after the last line feed: not a complete line
        return out;
    }();

    // One pass over the lines, everything starting clean: the running CRC,
    // the CRC-line state and the list of data lines to check afterwards.
    quint32 crc = 0;
    bool crcLineFound = false;
    int dataAfterCrcLine = 0; // first data line after the last CRC line
    QList<qint64> serials;
    QList<DataLine> dataLines;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const int number = int(i + 1);
        const bool isCrcLine = startsWithNoCase(line, kCrcPrefix);
        if (i + 1 == lines.size()) {
            // A last line without its line end is folded but not taken: a
            // file cut off inside a line never counts as complete.
            if (!isCrcLine)
                crc = CalcCrc32(crc, line);
            break;
        }
        if (startsWithNoCase(line, kSerialPrefix)) {
            crc = CalcCrc32(crc, line);
            serials.append(leadingNumber(line.size() > kSerialValueColumn ? line.sliced(kSerialValueColumn)
                                                                         : QByteArrayView()));
        } else if (isCrcLine) {
            bool wellFormed = line.size() >= kCrcLineMinLength
                && line.sliced(6, 4).compare(QByteArrayView("= 0x"), Qt::CaseInsensitive) == 0;
            quint32 value = 0;
            for (int pair = 0; wellFormed && pair < 4; ++pair) {
                const int byte = HexDigits::pair(line, 10 + 2 * pair);
                wellFormed = byte >= 0;
                value = (value << 8) | quint32(byte & 0xFF);
            }
            if (!wellFormed)
                return refused(ConfigFault::CrcLineMalformed, number,
                               QStringLiteral("line %1: the CRC line is not \"CRC32 = 0x\" followed by eight "
                                              "hexadecimal digits").arg(number),
                               {kCrcLineIncompleteText});
            if (value != ~crc) {
                const QString compare = QStringLiteral("CRC compare failure, expected 0x%1, computed 0x%2")
                                            .arg(upperHex(value), upperHex(~crc));
                return refused(ConfigFault::CrcMismatch, number,
                               QStringLiteral("line %1: the CRC does not match the file (expected 0x%2, computed 0x%3)")
                                   .arg(number)
                                   .arg(upperHex(value), upperHex(~crc)),
                               {compare, kCrcLineModifiedText});
            }
            crcLineFound = true;
            dataAfterCrcLine = 0;
        } else if (startsWithNoCase(line, kMem2Prefix) || startsWithNoCase(line, kOldMemPrefix)) {
            crc = CalcCrc32(crc, line);
            dataLines.append({number, line});
            if (crcLineFound && dataAfterCrcLine == 0)
                dataAfterCrcLine = number;
        } else {
            crc = CalcCrc32(crc, line); // comments, version lines, empty lines
        }
    }

    if (!crcLineFound)
        return refused(ConfigFault::NoCrcLine, 0, QStringLiteral("the file has no complete CRC line"),
                       {kNoCrcLineText});
    if (dataAfterCrcLine != 0)
        return refused(ConfigFault::DataAfterCrcLine, dataAfterCrcLine,
                       QStringLiteral("line %1: a data line follows the CRC line").arg(dataAfterCrcLine),
                       {kDataAfterCrcText});

    // The CRC holds; now every data line must be exactly what the writer
    // makes, and together they must cover whole banks, each byte once.
    std::array<QByteArray, kBankCount> banks;
    std::array<std::array<int, kBankSize / kChunkSize>, kBankCount> coveredBy{}; // line numbers, 0 = none
    for (const DataLine &line : std::as_const(dataLines)) {
        int bank = 0, address = 0;
        QByteArray data;
        if (const auto why = parseDataLine(line, &bank, &address, &data))
            return damaged(ConfigFault::BadDataLine, line.number, *why);
        int &owner = coveredBy[bank][address / kChunkSize];
        if (owner != 0)
            return damaged(ConfigFault::BadDataLine, line.number,
                           QStringLiteral("line %1: bank %2 address %3 is already given on line %4")
                               .arg(line.number)
                               .arg(QString::fromLatin1(hex2(bank)), QString::fromLatin1(hex2(address)))
                               .arg(owner));
        owner = line.number;
        if (banks[bank].isEmpty())
            banks[bank] = QByteArray(kBankSize, '\0');
        banks[bank].replace(address, kChunkSize, data);
    }
    if (dataLines.isEmpty())
        return damaged(ConfigFault::NoData, 0, QStringLiteral("the file holds no EEPROM data"));
    for (int bank = 0; bank < kBankCount; ++bank) {
        if (banks[bank].isEmpty())
            continue; // a bank the file does not name is left as it is
        for (int chunk = 0; chunk < kBankSize / kChunkSize; ++chunk) {
            if (coveredBy[bank][chunk] == 0)
                return damaged(ConfigFault::BankIncomplete, 0,
                               QStringLiteral("bank %1 has no data for address %2")
                                   .arg(QString::fromLatin1(hex2(bank)), QString::fromLatin1(hex2(chunk * kChunkSize))));
        }
    }

    ConfigFileContents out;
    out.serialNumbers = serials;
    for (int bank = 0; bank < kBankCount; ++bank) {
        if (banks[bank].isEmpty())
            continue;
        for (int address = 0; address < kBankSize; address += kWriteChunkSize)
            out.writes.append({bank, address, banks[bank].mid(address, kWriteChunkSize)});
    }
    return out;
}

ConfigFileContents ReadConfigFile(const QString &path)
{
    QFile file(path);
    QString why;   // a FIFO or a device would block here for good: regular files only
    if (!RegularFile::openForReading(file, &why)) {
        const QString reason = QStringLiteral("the file cannot be opened: %1").arg(why);
        return refused(ConfigFault::Unreadable, 0, reason,
                       {QStringLiteral("The configuration file could not be read.\n\n%1.").arg(capitalised(reason))});
    }
    const QByteArray bytes = file.read(kMaxConfigFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        const QString reason = QStringLiteral("the file cannot be read: %1").arg(file.errorString());
        return refused(ConfigFault::Unreadable, 0, reason,
                       {QStringLiteral("The configuration file could not be read.\n\n%1.").arg(capitalised(reason))});
    }
    if (bytes.size() > kMaxConfigFileSize) {
        const QString reason = QStringLiteral("the file is far too large to be a configuration file");
        return refused(ConfigFault::Unreadable, 0, reason,
                       {QStringLiteral("The configuration file could not be read.\n\n%1.").arg(capitalised(reason))});
    }
    return VerifyConfigFile(bytes);
}

// --- texts ---

QString NotAConfigFileText()
{
    return QStringLiteral("This is not a valid ZP4Config file!\nRestore canceled.");
}

QString SerialMismatchText()
{
    return QStringLiteral(
        "The Serial Number within the restore file does not match the Serial Number of your ZP4.\n\n"
        "You really shouldn't restore this radio from this file. It very probably won't help.\n\n"
        "If you continue anyway, all calibration and configuration steps may need to be redone, "
        "including those normally done only at the factory.\n\n");
}

QString SerialMismatchExplanation()
{
    return QStringLiteral("Press No to abandon restore\nPress Yes to continue anyway.");
}

} // namespace SaveRestoreZP4Config
