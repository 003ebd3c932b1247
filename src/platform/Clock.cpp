/*
 * Supplies the program's time: a monotonic timer that can switch to a virtual reading moved only
 * by advance, and a wall clock that can be pinned to a fixed moment.
 */
#include "platform/Clock.h"

#include <QElapsedTimer>

namespace {
QElapsedTimer &realTimer()
{
    // The timer starts on its first use, so every reading counts from there.
    static QElapsedTimer timer = [] { QElapsedTimer t; t.start(); return t; }();
    return timer;
}
bool g_virtual = false;
qint64 g_virtualNs = 0;
QDateTime g_fixedDateTime;
} // namespace

namespace Clock {

static qint64 nsecs()
{
    return g_virtual ? g_virtualNs : realTimer().nsecsElapsed();
}

qint64 msecs() { return nsecs() / 1000000; }
// Sixtieths of a second.
qint64 ticks() { return nsecs() * 60 / 1000000000; }
qint64 microseconds() { return nsecs() / 1000; }

QDateTime currentDateTime()
{
    if (g_fixedDateTime.isValid())
        return g_fixedDateTime.addMSecs(g_virtual ? g_virtualNs / 1000000 : 0);
    return QDateTime::currentDateTime();
}

QString currentDateTimeText()
{
    return currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void setVirtual(bool on)
{
    // Freezing at the current real reading keeps time from jumping back; turning virtual mode off
    // resumes the real timer.
    if (on && !g_virtual)
        g_virtualNs = realTimer().nsecsElapsed();
    g_virtual = on;
}

bool isVirtual() { return g_virtual; }

void advance(qint64 ms)
{
    if (g_virtual && ms > 0)
        g_virtualNs += ms * 1000000;
}

void setFixedDateTime(const QDateTime &when) { g_fixedDateTime = when; }

} // namespace Clock
