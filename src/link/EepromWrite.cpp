#include "link/EepromWrite.h"

#include "link/CommandExchange.h"
#include "link/EepromCommands.h"

namespace EepromWrite {

bool Send(const QByteArray &command, QByteArray *reply, const std::function<bool()> &stop, const Exchange &exchange)
{
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const QByteArray answer =
            exchange ? exchange(command) : SaveRestoreZP4Config::SendCommandGetResponse(command);
        if (reply)
            *reply = answer;
        if (SaveRestoreZP4Config::EWReplyAnswered(command, answer))
            return true;
        if (stop && stop())
            break;
    }
    return false;
}

} // namespace EepromWrite
