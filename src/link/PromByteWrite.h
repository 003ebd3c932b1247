#pragma once
// One "LDPW" write on its own: the radio's one-byte EEPROM write command for
// any location (PromIO::WriteByteCommandUnchecked, no range check), written
// to the radio I/O endpoint and waited for until it has gone out. No reply is
// read.
#include <QtGlobal>

namespace PromByteWrite {

// Sends the write; always true. Without an endpoint nothing is sent.
bool Send(qint64 bank, qint64 address, qint64 value);

} // namespace PromByteWrite
