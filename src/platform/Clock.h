#pragma once
// The program's one clock: ticks of 1/60 s, milliseconds, microseconds and the
// time of day. Tests switch it to a virtual clock that only moves when the
// program sleeps or lets events run, so waits that are not the point of a test
// cost no real time.
#include <QDateTime>
#include <QtGlobal>

namespace Clock {

// Milliseconds since the program started (monotonic).
qint64 msecs();
// Ticks of 1/60 s since the program started.
qint64 ticks();
// Microseconds since the program started.
qint64 microseconds();
// The current local date and time.
QDateTime currentDateTime();
// The current local date and time as "YYYY-MM-DD HH:MM:SS".
QString currentDateTimeText();

// --- for tests ---
// Virtual time: msecs() only moves through advance() (and through the
// program's sleeps and event waits, which advance it instead of waiting).
void setVirtual(bool on);
bool isVirtual();
void advance(qint64 ms);
// Fix the time of day that currentDateTime() reports (invalid = real time).
void setFixedDateTime(const QDateTime &when);

} // namespace Clock
