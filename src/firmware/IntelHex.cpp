#include "firmware/IntelHex.h"

#include <QFile>

void IntelHexReader::report(Report kind, const QString &text)
{
    // Once is enough: the same fault found again (every further digit of a
    // record cut off at the end of the file) is not a new one.
    if (m_reported.contains(text))
        return;
    m_reported.append(text);
    if (m_reporter)
        m_reporter(kind, text);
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
    m_reported.clear();
    m_given.reset();
}

QString IntelHexReader::ReadChar()
{
    for (;;) {
        if (m_pos >= m_text.size()) {
            report(Report::StatusLine, EndFileNotFound);
            m_fIsReadOK = false;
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
    report(Report::MessageBox, BadCharacter);
    m_fIsReadOK = false;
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
            report(Report::StatusLine, StartNotFound);
            m_fIsReadOK = false;
            return false;
        }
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
        // A record that failed on the way (a bad digit, the end of the file)
        // has been reported: its sum and type say nothing more.
        if (!m_fIsReadOK)
            return false;
        if (m_wCheckSum % 256 != 0) {
            report(Report::StatusLine, ChecksumFailed);
            m_fIsReadOK = false;
            return false;
        }
        switch (type) {
        case 0:
            m_dwAddress = quint32(first);
            ++m_dataRecords;
            if (outside) {
                report(Report::StatusLine, DataAboveImage);
                m_fIsReadOK = false;
            }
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
            report(Report::StatusLine, UnknownRecordType);
            m_fIsReadOK = false;
            break;
        }
        if (!m_fIsReadOK || m_fIsEndOfFile || type == 0)
            return m_fIsReadOK;
    }
}

namespace IntelHex {

bool Verify(const QByteArray &text, McuImage *image, QStringList *messages)
{
    IntelHexReader reader(image);
    if (messages)
        reader.setReporter([messages](IntelHexReader::Report, const QString &line) { messages->append(line); });
    reader.begin(text);
    // Until an error or the end-of-file record: a file that stops after a
    // data record is cut off, not complete.
    bool result = true;
    do {
        result = reader.ReadNext();
    } while (result && !reader.m_fIsEndOfFile);
    return result;
}

bool ReadFile(const QString &path, McuImage *image, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    // A 64 KiB image written as HEX text is a few hundred kilobytes.
    constexpr qint64 kLargestFile = 16 * 1024 * 1024;
    if (file.size() > kLargestFile) {
        if (error)
            *error = QStringLiteral("\"%1\" is too large to be an MCU firmware file").arg(path);
        return false;
    }
    const QByteArray text = file.readAll();
    QStringList messages;
    const bool ok = Verify(text, image, &messages);
    if (!ok && error)
        *error = messages.isEmpty() ? QStringLiteral("Intel Hex file is not valid") : messages.join(QLatin1Char('\n'));
    return ok;
}

} // namespace IntelHex
