#include "link/CommandExchange.h"

#include "link/DataIO.h"
#include "link/Globals.h"
#include "link/HexDigits.h"
#include "platform/Events.h"

namespace {

constexpr int kSerialTries = 5;
constexpr int kSerialRetryMs = 10;

// The block command ("ER" or "EW") of the last exchange when its wait ended
// with no reply; empty after any other exchange.
QByteArray g_unanswered;

bool isBlockCommand(const QByteArray &cmd)
{
    return HexDigits::startsWithNoCase(cmd, "ER") || HexDigits::startsWithNoCase(cmd, "EW");
}

} // namespace

namespace SaveRestoreZP4Config {

QByteArray SendCommandGetResponse(const QByteArray &cmd, const PollPlan &plan)
{
    DataIO *io = DataIO::endpoint();
    DataIO::Exchange exchange(io);
    if (!exchange.held())
        return {};
    // Another try of a block command that got no reply keeps what came in
    // since: the late answer to the try before is an answer all the same.
    const bool retry = !g_unanswered.isEmpty() && g_unanswered == cmd;
    g_unanswered.clear();
    if (!retry)
        io->Flush();
    io->Write(cmd);
    const auto complete = [io, &cmd] { return ReplyComplete(cmd, io->LookAhead()); };
    // Once the program has ended (quitting) no reply can come: the exchange
    // gives up. A close that waits lets it run to its end.
    if (plan.firstMs > 0 && !complete() && !Events::quitting())
        Events::doEventsUntil(plan.firstMs, complete);
    for (int poll = 0; poll < plan.polls; ++poll) {
        if (complete())
            return ReplyIn(cmd, io->ReadAll());
        if (Events::quitting())
            break;
        Events::doEventsUntil(plan.stepMs, complete);
    }
    if (isBlockCommand(cmd))
        g_unanswered = cmd;
    return {};
}

bool GetSerialNumber(Events::Stop stop)
{
    DataIO *io = DataIO::endpoint();
    DataIO::Exchange exchange(io);
    if (!exchange.held())
        return false;
    Globals::m_SerialNumber = 0;
    Globals::m_SerialNumberRead = false;
    if (!Globals::FirmwareStatusIs("Main"))
        return false;
    QByteArray reply;
    for (int attempt = 0; attempt < kSerialTries; ++attempt) {
        reply = SendCommandGetResponse(QByteArrayLiteral("SN;"));
        // A stop asked meanwhile gets no further try (a load's check asks on).
        if (!reply.isEmpty() || Events::stopAsked(stop))
            break;
        Events::sleepCurrentThread(kSerialRetryMs);
    }
    // Only a well-formed answer counts: anything else (a stray or garbled
    // text) leaves the number at 0 and marks it as not read, so that nothing
    // is ever filed under a wrong serial number.
    const qint64 number = ParseSerialNumberReply(reply);
    if (number >= 0) {
        Globals::m_SerialNumber = number;
        Globals::m_SerialNumberRead = true;
    }
    return true;
}

} // namespace SaveRestoreZP4Config
