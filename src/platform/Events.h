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

// Set once the program is quitting: waits return at once from then on.
bool quitting();
void setQuitting(bool on);

// Set while a close or quit waits for the running radio work to end: work
// that can stop (a transfer, a read) stops at its next safe point, and no
// notice or question opens.
bool closeWaiting();
void setCloseWaiting(bool on);

// Work that can stop asks this at its safe points: the program is quitting,
// or a close waits for it.
bool stopAsked();

} // namespace Events
