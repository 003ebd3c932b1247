#pragma once
// The send-and-wait command exchange and the serial-number query. The command
// texts and reply tests they use are in link/EepromCommands.h.
#include "link/EepromCommands.h"

#include <QByteArray>

namespace SaveRestoreZP4Config {

// Flushes the radio link, sends the command and waits (letting events run,
// 10 ms per poll, 201 polls) for input that ends in ";". Returns all input
// received up to then, or empty on time-out (or when refused because another
// exchange is waiting right now). Stray ";" in front of the reply (see
// StrayReplyLength) neither end the wait nor come back with the reply. A poll
// whose wait sees the reply complete ends at once: the time-out is the same,
// but no time is lost after the reply is in.
QByteArray SendCommandGetResponse(const QByteArray &cmd);

// Reads the radio's serial number with "SN;" (up to 5 tries) into
// Globals::m_SerialNumber, and whether it was read into
// Globals::m_SerialNumberRead. False only when the radio is not in "Main".
bool GetSerialNumber();

} // namespace SaveRestoreZP4Config
