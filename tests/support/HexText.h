#pragma once
// Intel HEX text written from an MCU image, for the firmware tests: records
// of a chosen length, in address order or shuffled, CRLF line ends.
#include "firmware/McuImage.h"

#include <QByteArray>
#include <QtGlobal>

namespace HexText {

// One record: ":" count address type data checksum, upper-case digits.
QByteArray Record(quint8 type, quint16 address, const QByteArray &data);
// The end-of-file record ":00000001FF".
QByteArray EndOfFile();

// Records of recordLength data bytes for image addresses from..to-1 (skipping
// runs that are all 0xFF when skipBlank), then the end-of-file record. With
// reversed the data records come in falling address order.
QByteArray FromImage(const McuImage &image, quint32 from = 0, quint32 to = McuImage::Size, int recordLength = 16,
                     bool skipBlank = true, bool reversed = false);

// A firmware image whose words from 0x0800 up sum to 0 (the word at 0x0800
// balances the rest), filled with a pattern that depends on seed. The bytes
// below 0x0800 stay 0xFF.
McuImage FirmwareImage(int seed = 1);

// The flash a boot loader holds after a complete load of image: the image
// from 0x0800 up (what the blocks carry), 0xFF below.
McuImage LoadedFlash(const McuImage &image);

} // namespace HexText
