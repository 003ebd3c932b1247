#include "firmware/IntelHex.h"

#include <QFile>

void IntelHexReader::report(const QString &text)
{
    // The first fault is the file's: what the reader meets after it (the
    // digits a cut-off record lacks, the start of a record that is not
    // there) follows from it and is not told.
    if (!m_fIsReadOK)
        return;
    m_fIsReadOK = false;
    if (m_reporter)
        m_reporter(text);
}

void IntelHexReader::begin(const QByteArray &text)
{
    m_text = text;
    m_pos = 0;
    m_fIsReadOK = true;
    m_fIsEndOfFile = false;
    m_dwOffset = 0;
    m_dwAddress = 0;
    m_dataRecords = 0;
    m_inRecord = false;
    m_given.reset();
}

QString IntelHexReader::ReadChar()
{
    for (;;) {
        if (m_pos >= m_text.size()) {
            report(m_inRecord ? QString(CutInsideRecord) : QString(EndFileNotFound));
            return QString();
        }
        const char byte = m_text.at(m_pos++);
        if (byte == '\r' || byte == '\n')
            continue;
        return QString(QChar(uchar(byte)));
    }
}

quint8 IntelHexReader::NibbleToBin(const QString &character)
{
    if (character.size() == 1) {
        const ushort code = character.at(0).unicode();
        if (code >= '0' && code <= '9')
            return quint8(code - '0');
        if (code >= 'a' && code <= 'f')
            return quint8(code - 'a' + 10);
        if (code >= 'A' && code <= 'F')
            return quint8(code - 'A' + 10);
    }
    report(BadCharacter);
    return 0;
}

quint8 IntelHexReader::ReadByte()
{
    const quint8 high = NibbleToBin(ReadChar());
    const quint8 low = NibbleToBin(ReadChar());
    const quint8 value = quint8(high * 16 + low);
    m_wCheckSum = quint16(m_wCheckSum + value);
    return value;
}

quint16 IntelHexReader::ReadWord()
{
    const quint16 high = ReadByte();
    return quint16(high * 256 + ReadByte());
}

bool IntelHexReader::ReadNext()
{
    for (;;) {
        if (!m_fIsReadOK)
            return false;
        if (ReadChar() != QLatin1String(":")) {
            report(StartNotFound);
            return false;
        }
        m_inRecord = true;
        m_wCheckSum = 0;
        m_bcb = ReadByte();
        const quint16 address = ReadWord();
        const quint8 type = ReadByte();
        const quint64 first = quint64(m_dwOffset) + address;
        bool outside = false;
        for (int position = 0; position < m_bcb; ++position) {
            const quint8 byte = ReadByte();
            m_abData[position] = byte;
            if (type != 0)
                continue;
            const quint64 where = first + quint64(position);
            if (where >= McuImage::Size) {
                outside = true; // never written: the image ends at 0xFFFF
                continue;
            }
            m_given.set(size_t(where));
            if (!m_loading && m_image)
                m_image->set(quint32(where), byte);
        }
        m_abData[m_bcb] = ReadByte();
        m_inRecord = false;
        // A record that failed on the way (a bad digit, the end of the file)
        // has been reported: its sum and type say nothing more.
        if (!m_fIsReadOK)
            return false;
        if (m_wCheckSum % 256 != 0) {
            report(ChecksumFailed);
            return false;
        }
        switch (type) {
        case 0:
            m_dwAddress = quint32(first);
            ++m_dataRecords;
            if (outside)
                report(DataAboveImage);
            break;
        case 1:
            m_fIsEndOfFile = true;
            break;
        case 2:
            m_dwOffset = quint32(m_abData[0] * 256 + m_abData[1]) * 16;
            break;
        case 4:
            m_dwOffset = quint32(m_abData[0] * 256 + m_abData[1]) * 65536;
            break;
        case 3:
        case 5:
            break;
        default:
            report(UnknownRecordType);
            break;
        }
        if (!m_fIsReadOK || m_fIsEndOfFile || type == 0)
            return m_fIsReadOK;
    }
}

namespace IntelHex {

namespace {

// Tells the reader's reporter, if it has one, a fault of the file as a whole.
void Tell(const IntelHexReader &reader, const QString &text)
{
    if (const IntelHexReader::Reporter &reporter = reader.reporter())
        reporter(text);
}

// Reads the text with reader up to an error or its end-of-file record: a
// file that stops after a data record is cut off, not complete.
bool ReadWhole(IntelHexReader &reader, const QByteArray &text)
{
    reader.begin(text);
    bool result = true;
    do {
        result = reader.ReadNext();
    } while (result && !reader.m_fIsEndOfFile);
    return result;
}

} // namespace

QString NoChecksumWord(quint32 address)
{
    return QStringLiteral("Intel Hex file has no data at address 0x%1, where the MCU image checksum word belongs")
        .arg(address, 4, 16, QLatin1Char('0'));
}

bool CheckFirmware(IntelHexReader &reader, const QByteArray &text)
{
    if (!ReadWhole(reader, text))
        return false;
    for (const quint32 address : {BootBlock::FirstAddress, BootBlock::FirstAddress + 1}) {
        if (!reader.gave(address)) {
            Tell(reader, NoChecksumWord(address));
            return false;
        }
    }
    return true;
}

bool CheckFirmwareFile(IntelHexReader &reader, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Tell(reader, Unreadable);
        return false;
    }
    if (file.size() > LargestFirmwareFile) {
        Tell(reader, TooLarge);
        return false;
    }
    // Read one byte past the bound: a file that grows while it is read is
    // judged by what was read.
    const QByteArray text = file.read(LargestFirmwareFile + 1);
    if (text.size() > LargestFirmwareFile) {
        Tell(reader, TooLarge);
        return false;
    }
    return CheckFirmware(reader, text);
}

bool CheckFirmwareFile(const QString &path, QString *fault)
{
    QStringList messages;
    IntelHexReader reader;
    reader.setReporter([&messages](const QString &line) { messages.append(line); });
    const bool ok = CheckFirmwareFile(reader, path);
    if (!ok && fault)
        *fault = messages.isEmpty() ? QStringLiteral("Intel Hex file is not valid") : messages.join(QLatin1Char('\n'));
    return ok;
}

} // namespace IntelHex
