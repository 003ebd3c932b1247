/*
 * Sends the editor's commands through the shared exchange with the editor's poll plan.
 */
#include "macros/MacroTransfer.h"

namespace MacroTransfer {

QByteArray SendCommandGetResponse(const QByteArray &command)
{
    return SaveRestoreZP4Config::SendCommandGetResponse(command, kExchangePlan);
}

} // namespace MacroTransfer
