/*
 * Retries one EW command until SaveRestoreZP4Config::EWReplyAnswered accepts the reply, with each
 * try's reply passed back to the caller.
 */
#include "editors/EepromWrite.h"

#include "config/ConfigTransfer.h"
#include "link/CommandExchange.h"

namespace EepromWrite {

bool Send(const QByteArray &command, QByteArray *reply, const std::function<bool()> &stop)
{
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const QByteArray answer = SaveRestoreZP4Config::SendCommandGetResponse(command);
        if (reply)
            *reply = answer;
        if (SaveRestoreZP4Config::EWReplyAnswered(answer))
            return true;
        // stop() is asked only after an unanswered try, so it never discards an answered one.
        if (stop && stop())
            break;
    }
    return false;
}

} // namespace EepromWrite
