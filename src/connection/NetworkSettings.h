#pragma once
// The serial server's settings as typed on the Port tab: the checks of the
// address and port fields. Pure functions.
#include <QString>
#include <QtGlobal>

namespace NetworkSettings {

// A field's leading number is the number its text starts with, exponent
// included (LeadingNumber::Of): "8899" 8899, "0.5" 0.5, "12ab" 12, "1e3"
// 1000, "ab" 0.

// The port a text stands for: the integer part of its leading number (kept
// within the 64-bit range).
qint64 PortNumber(const QString &text);

// A dotted address: exactly four parts, none blank, each from 0 to 255 (a
// part that is no number counts 0).
bool IsValidAddress(const QString &text);

// A TCP port: a leading number above 0 and not above 65535.
bool IsValidPort(const QString &text);

} // namespace NetworkSettings
