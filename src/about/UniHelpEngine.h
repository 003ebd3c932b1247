// placeholder until the real window lands
#pragma once
// The help engine: shows the program's help pages in the help window.
#include <QString>

class UniHelpEngine {
public:
    // Reads Globals::appHelpFolder, so that must be set first.
    UniHelpEngine() = default;
    // Shows a help page in the help window.
    void Run(const QString &page) { (void)page; }
};

namespace UniHelpGlobals {
// The one help engine, created at start-up.
inline UniHelpEngine *UniHelp = nullptr;
} // namespace UniHelpGlobals
