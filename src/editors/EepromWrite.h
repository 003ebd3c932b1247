#pragma once
// One "EW" write of the editors with a few tries. Writing the same bytes to
// the same place again is harmless, so a reply lost on the line costs one
// more try of that write instead of the whole save.
#include <QByteArray>

#include <functional>

namespace EepromWrite {

// Tries of one write before the save that sends it stops.
constexpr int kTries = 3;

// Sends the "EW" command through the shared exchange until the radio
// answers it, at most kTries times; *reply (when given) gets the last reply.
// No further try goes out once stop() says so. True when it was answered.
bool Send(const QByteArray &command, QByteArray *reply = nullptr, const std::function<bool()> &stop = {});

} // namespace EepromWrite
