#pragma once
// The send-and-wait command exchange and the serial-number query. The command
// texts and reply tests they use are in link/EepromCommands.h.
#include "link/EepromCommands.h"
#include "platform/Events.h"

#include <QByteArray>

namespace SaveRestoreZP4Config {

// How an exchange waits for its reply: events run for firstMs after the
// command is written, then the input is looked at up to polls times, with
// stepMs of events after each look that finds no complete reply. With no
// reply the exchange gives up after firstMs + polls x stepMs.
struct PollPlan {
    int firstMs = 0;
    int stepMs = 10;
    int polls = 201;
    constexpr int timeoutMs() const { return firstMs + polls * stepMs; }
};

// The plan of every exchange but the radio macro editor's: 201 polls 10 ms
// apart, about 2 s.
inline constexpr PollPlan kSharedPollPlan{};

// Flushes the radio link, sends the command and waits (letting events run)
// as the plan says for input that ends in ";". Returns all input received up
// to then (a read: its one reply, see ReplyIn), or empty on time-out (or when
// refused because another exchange is waiting right now). Stray text in
// front of the reply (a lone ";", and in the wait of an "EW" whatever is not
// its answer, such as the late echo of the write before it: see
// StrayReplyLength) neither ends the wait nor comes back with the reply, so
// the right reply arriving later in the same wait is still taken. A wait that
// sees the reply complete ends at once: the time-out is the same, but no
// time is lost after the reply is in.
//
// When the exchange before was of the same block command ("ER" or "EW") and
// got no reply, this one is another try of it: the input is not flushed, so
// an answer to the earlier try that came in since (or is still coming in) is
// taken as the reply.
QByteArray SendCommandGetResponse(const QByteArray &cmd, const PollPlan &plan = kSharedPollPlan);

// Reads the radio's serial number with "SN;" (up to 5 tries) into
// Globals::m_SerialNumber, and whether it was read into
// Globals::m_SerialNumberRead. False only when the radio is not in "Main".
// With Stop::AfterExchange no try follows the one in progress once a stop
// is asked (Events::stopAsked()); with Stop::Never (the check of a firmware
// load) every try runs.
bool GetSerialNumber(Events::Stop stop = Events::Stop::AfterExchange);

} // namespace SaveRestoreZP4Config
