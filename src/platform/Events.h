#pragma once
// Waiting without freezing the program.
//
// doEvents(ms) lets the event loop run for ms milliseconds, never less (a
// nested event loop ended by a timer); doEvents(-1) or doEvents(0) processes the pending
// events once. sleepCurrentThread(ms) pauses without running events, but still
// lets the radio link pull what the OS has received meanwhile (the link
// installs that "pump" here), so a reply is seen after the sleep.
//
// Under the virtual clock both advance the clock instead of waiting in real
// time (events are still processed once, and the pump still runs).
#include <functional>

namespace Events {

void doEvents(int ms);
void sleepCurrentThread(int ms);

// The same waits for a reply: they end early, as soon as done() is true.
// doEventsUntil asks done() each time the radio link reports received data
// (inputArrived), never from inside that report; sleepCurrentThreadUntil
// each time the pump has pulled data in. Without such data they last their
// full time, and under the virtual clock they are doEvents(ms) and
// sleepCurrentThread(ms).
void doEventsUntil(int ms, const std::function<bool()> &done);
void sleepCurrentThreadUntil(int ms, const std::function<bool()> &done);

// Called by the radio link whenever it has received data while events run:
// every doEventsUntil waiting right now asks its condition again.
void inputArrived();

// The pump pulls the OS receive buffer of the open radio link into the
// program, waiting at most ms milliseconds for data to arrive (0 = just look).
using Pump = std::function<void(int ms)>;
void setPump(Pump pump);

// How many doEvents() calls are running right now (nested event processing).
// The radio link uses it to tell a handler that runs inside an exchange's
// wait from the exchange's own code.
int depth();

// --- stopping ---
// stopAsked() is the one test of whether running work should stop: a close
// or quit waits for it to end (closeWaiting()), or the program has already
// ended (quitting()). While work runs the two come to the same, since a
// close waits for work on the stack. Work that can stop asks it at its safe
// points; work that a close waits for whole (a firmware load and its checks)
// asks nothing.
bool stopAsked();

// How a radio check ends once a stop is asked.
enum class Stop {
    AfterExchange,   // a radio check: the exchange in progress runs to its end, no further one starts
    Never,           // the checks of a firmware load: every try, as without a close
};
// stopAsked() for work that stops as told: always false for Stop::Never.
bool stopAsked(Stop stop);

// The two states behind stopAsked(), for what they mean besides "stop":
//
// quitting(): the program has ended (Modal::quit). The first quit decides
// the exit code, and the waits above return at once from then on, so an
// exchange's wait loop counted in time ends on it instead of spinning on a
// link that is gone.
bool quitting();
void setQuitting(bool on);

// closeWaiting(): a close or quit waits for the running radio work to end.
// No notice or question opens meanwhile (a firmware load, waited for whole,
// still reports how it went), and the main window's close tells by it that
// it waits already (it says so once).
bool closeWaiting();
void setCloseWaiting(bool on);

} // namespace Events
