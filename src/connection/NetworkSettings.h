#pragma once
// The serial server's settings as typed on the Port tab: the checks of the
// address and port fields. Pure functions.
#include <QString>
#include <QtGlobal>

namespace NetworkSettings {

// The number a text starts with (leading blanks skipped; sign, digits,
// fraction, exponent), 0 when it starts with none: "8899" 8899, "0.5" 0.5,
// "12ab" 12, "ab" 0.
double LeadingNumber(const QString &text);

// The port a text stands for: the integer part of its leading number (kept
// within the 64-bit range).
qint64 PortNumber(const QString &text);

// A dotted address: exactly four parts, none blank, each from 0 to 255 (a
// part that is no number counts 0).
bool IsValidAddress(const QString &text);

// A TCP port: a leading number above 0 and not above 65535.
bool IsValidPort(const QString &text);

} // namespace NetworkSettings
