/*
 * Builds Intel HEX text and matching MCU images for the firmware tests. Record frames one record
 * and appends its checksum. FromImage cuts an image into such records and ends with the
 * end-of-file record. FirmwareImage makes a seeded image whose words from BootBlock::FirstAddress
 * balance to zero. LoadedFlash shows what that image leaves in flash.
 */
#include "support/HexText.h"

#include <algorithm>
#include <vector>

namespace HexText {

QByteArray Record(quint8 type, quint16 address, const QByteArray &data)
{
    QByteArray bytes;
    bytes += char(data.size());
    bytes += char(address >> 8);
    bytes += char(address & 0xFF);
    bytes += char(type);
    bytes += data;
    // The checksum is the two's complement of the byte sum, kept to 8 bits. For ":00000001" the
    // sum is 1, so the checksum is 256 - 1 = 0xFF. A sum of 0 gives quint8(256) = 0.
    quint8 sum = 0;
    for (char byte : bytes)
        sum = quint8(sum + quint8(byte));
    bytes += char(quint8(256 - sum));
    return ':' + bytes.toHex().toUpper() + "\r\n";
}

QByteArray EndOfFile() { return ":00000001FF\r\n"; }

QByteArray FromImage(const McuImage &image, quint32 from, quint32 to, int recordLength, bool skipBlank,
                     bool reversed)
{
    std::vector<QByteArray> records;
    for (quint32 address = from; address < to; address += quint32(recordLength)) {
        QByteArray data;
        bool blank = true;
        // The last record is shorter when to - from is not a multiple of recordLength. With from
        // 0, to 20 and length 16, the records hold 16 and 4 bytes.
        for (quint32 a = address; a < to && a < address + quint32(recordLength); ++a) {
            data += char(image.at(a));
            blank = blank && image.at(a) == 0xFF;
        }
        if (skipBlank && blank)
            continue;
        records.push_back(Record(0, quint16(address), data));
    }
    // Only the data records are reversed, so the end-of-file record always stays last.
    if (reversed)
        std::reverse(records.begin(), records.end());
    QByteArray text;
    for (const QByteArray &record : records)
        text += record;
    return text + EndOfFile();
}

McuImage FirmwareImage(int seed)
{
    McuImage image;
    image.fill(0xFF);
    quint32 state = quint32(seed) * 2654435761u + 12345u;
    // Addresses from 0xF000 up keep the 0xFF fill.
    for (quint32 address = BootBlock::FirstAddress; address < 0xF000; ++address) {
        state = state * 1103515245u + 12345u;
        image.set(address, quint8(state >> 16));
    }
    // The balancing word is cleared first, so ImageWordSum counts only the other words. The result
    // is then stored high byte first, so a sum of 0x1234 gives 0xEDCC. A sum of 0 gives
    // quint16(0x10000) = 0.
    image.set(BootBlock::FirstAddress, 0);
    image.set(BootBlock::FirstAddress + 1, 0);
    const quint16 word = quint16(0x10000 - BootBlock::ImageWordSum(image));
    image.set(BootBlock::FirstAddress, quint8(word >> 8));
    image.set(BootBlock::FirstAddress + 1, quint8(word));
    return image;
}

McuImage LoadedFlash(const McuImage &image)
{
    McuImage flash;
    flash.fill(0xFF);
    // Copies only from BootBlock::FirstAddress up, so the bytes below keep the 0xFF fill.
    for (quint32 a = BootBlock::FirstAddress; a < McuImage::Size; ++a)
        flash.set(a, image.at(a));
    return flash;
}

} // namespace HexText
