#pragma once
// Opening a file for reading only when it is a plain file on disk. A FIFO, a
// device or a socket chosen by mistake (or planted under a known name) would
// otherwise block the window's thread in open() or read() for good.
#include <QString>

class QFile;

namespace RegularFile {

// Opens file (by its fileName()) read-only when it names a regular file,
// following symbolic links: a FIFO or a device is refused before it is
// opened, so the call never blocks on one.
// On failure returns false and, when reason is given, sets it to a short
// lower-case reason ("it is not a regular file", "it does not exist", ...).
bool openForReading(QFile &file, QString *reason = nullptr);

} // namespace RegularFile
