#pragma once
// The operating system's version as three numbers (major, minor, patch).
// Only the main window's GetOSVersion asks for it, and nothing calls that.
#include <QtGlobal>

struct OSVersionInfo {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;
};

namespace OSXVersionInfo {

// The three parts of the dotted version of the macOS the program runs on;
// all three are 0 on any other system, this one included.
OSVersionInfo OSVersion();

} // namespace OSXVersionInfo
