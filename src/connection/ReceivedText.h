#pragma once
// What the command tester shows of the bytes the radio sends: printable
// ASCII as it is, every other byte as "\x" and its value in upper-case
// hexadecimal without leading zeros (0 -> "\x0", 27 -> "\x1B", 195 -> "\xC3").
//
// On the serial port the radio's line ends (CR and LF) are kept so that its
// replies break lines; on the network server they are escaped like the rest,
// so what the server passed on shows byte for byte on one line.
#include <QByteArrayView>
#include <QString>

namespace ReceivedText {

// "\x" + value in upper-case hexadecimal, no leading zeros.
QString Escape(quint8 byte);

// Serial display: CR and LF kept, each other byte outside 32..126 escaped.
// A character of several bytes shows every byte (é = C3 A9 -> "\xC3\xA9").
QString FormatSerial(const QByteArrayView bytes);

// Network display: every byte outside 32..126 escaped, CR and LF included.
QString FormatNetwork(const QByteArrayView bytes);

} // namespace ReceivedText
