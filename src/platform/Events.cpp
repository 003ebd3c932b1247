#include "platform/Events.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {
Events::Pump g_pump;
bool g_quitting = false;
bool g_closeWaiting = false;
int g_depth = 0;

// A doEventsUntil that is waiting: its loop, and whether input arrived since
// it last asked its condition.
struct InputWait {
    QEventLoop *loop = nullptr;
    bool woken = false;
};
std::vector<InputWait *> g_inputWaits;

struct DepthScope {
    DepthScope() { ++g_depth; }
    ~DepthScope() { --g_depth; }
};
} // namespace

namespace Events {

void doEvents(int ms)
{
    DepthScope scope;
    if (ms <= 0 || Clock::isVirtual() || g_quitting) {
        QCoreApplication::processEvents();
        if (ms > 0)
            Clock::advance(ms);
        return;
    }
    // The full time, never less: a timer may end a wait a little early, so
    // what is left is waited again.
    QElapsedTimer elapsed;
    elapsed.start();
    for (qint64 left = ms; left > 0 && !g_quitting; left = ms - elapsed.elapsed()) {
        QEventLoop loop;
        QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

void doEventsUntil(int ms, const std::function<bool()> &done)
{
    if (ms <= 0 || Clock::isVirtual() || g_quitting || !done) {
        doEvents(ms);
        return;
    }
    DepthScope scope;
    QEventLoop loop;
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&timedOut, &loop] {
        timedOut = true;
        loop.quit();
    });
    timer.start(ms);
    InputWait wait{&loop, false};
    g_inputWaits.push_back(&wait);
    for (;;) {
        wait.woken = false;
        loop.exec();
        if (timedOut || g_quitting)
            break;
        if (wait.woken && done())
            break;
    }
    g_inputWaits.erase(std::find(g_inputWaits.begin(), g_inputWaits.end(), &wait));
}

void inputArrived()
{
    for (InputWait *wait : g_inputWaits) {
        wait->woken = true;
        wait->loop->quit();
    }
}

void sleepCurrentThread(int ms) { sleepCurrentThreadUntil(ms, nullptr); }

void sleepCurrentThreadUntil(int ms, const std::function<bool()> &done)
{
    if (ms < 0)
        ms = 0;
    if (Clock::isVirtual() || g_quitting) {
        if (g_pump)
            g_pump(0);
        Clock::advance(ms);
        return;
    }
    if (!g_pump) {
        QThread::msleep(static_cast<unsigned long>(ms));
        return;
    }
    // Let the link pull data while we wait; it returns early when data arrive,
    // so keep going until the full time has passed (or the reply is in).
    QElapsedTimer timer;
    timer.start();
    do {
        const qint64 left = ms - timer.elapsed();
        g_pump(static_cast<int>(left > 0 ? left : 0));
        if (left <= 0)
            break;
        if (done && done())
            break;
        if (timer.elapsed() < ms)
            QThread::msleep(1);
    } while (timer.elapsed() < ms);
}

void setPump(Pump pump) { g_pump = std::move(pump); }

int depth() { return g_depth; }

bool quitting() { return g_quitting; }
void setQuitting(bool on) { g_quitting = on; }

bool closeWaiting() { return g_closeWaiting; }
void setCloseWaiting(bool on) { g_closeWaiting = on; }

bool stopAsked() { return g_quitting || g_closeWaiting; }
bool stopAsked(Stop stop) { return stop != Stop::Never && stopAsked(); }

} // namespace Events
