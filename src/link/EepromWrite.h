#pragma once
// One "EW" write with a few tries, for the editors and the configuration
// restore. Writing the same bytes to the same place again is harmless, so a
// reply lost on the line costs one more try of that write instead of the
// whole save or restore.
#include <QByteArray>

#include <functional>

namespace EepromWrite {

// Tries of one write before the save or restore that sends it stops.
constexpr int kTries = 3;

// One exchange of a command and its reply (empty: no answer).
using Exchange = std::function<QByteArray(const QByteArray &command)>;

// Sends the "EW" command until the radio answers it (EWReplyAnswered: the
// late answer to an earlier write does not count), at most kTries times,
// through exchange (the shared exchange when none is given); *reply (when
// given) gets the last reply. No further try goes out once stop() says so.
// True when it was answered.
bool Send(const QByteArray &command, QByteArray *reply = nullptr, const std::function<bool()> &stop = {},
          const Exchange &exchange = {});

} // namespace EepromWrite
