#pragma once
// Answers every modal box, dialog, beep, browser launch and quit of the
// program during a test, and records what was asked.
#include "platform/Modal.h"

#include <QStringList>

namespace TestHooks {

struct Recorder {
    QStringList boxes;       // "<title>|<text>"
    int beeps = 0;
    QList<int> quits;        // exit codes asked for
    QStringList urls;
};

// Installs hooks that press the default answer (OK / the first button) of
// every box, reject every dialog, cancel every file dialog, and record.
// Returns the recorder, which lives until the next install().
Recorder &install();

} // namespace TestHooks
