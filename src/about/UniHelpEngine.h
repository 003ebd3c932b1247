#pragma once
// The program's help engine: one object, made at start-up after
// Globals::appHelpFolder is set, that holds the help viewer's configuration
// and shows a help page on request.
#include <QIcon>
#include <QString>

class QObject;

class UniHelpEngine {
public:
    // Sets the configuration; reads Globals::appHelpFolder.
    UniHelpEngine();

    // Closes any open help window, then opens a new one on the page: a file
    // name in HelpFolder (e.g. "ZP4Utility.htm") or an absolute path of a
    // file in it. Failures are reported to the user in a message box with a
    // beep; a missing page opens the window without a page.
    void Run(const QString &page);
    // "UHScript:" entries of the help land here; the program has no scripts.
    void RunScript(const QString &script);

    // ---- configuration, in the order the constructor sets it ----
    bool AutoSet = true;
    QIcon IconCategory;
    QIcon IconCategoryOpen;
    QIcon IconPage;
    QString FontName;
    QString AltFont;
    int FontSize = 11;
    bool UseFullTextSearch = true;
    bool ShowSearchHighlights = true;
    bool ShowPrintButton = true;
    QObject *ScriptObject = nullptr;
    bool UseVirtualVolume = false;
    QString HelpFolder;   // absolute path, no final "/"
    QString HomePage;
    QString HelpTitle;
};

namespace UniHelpGlobals {
// The one help engine (made by the application's open event).
extern UniHelpEngine *UniHelp;
// Geometry of the last help window (written when a help window is
// deactivated or closed; applied to a new window only while AutoSet is off).
extern int UHelpWidth;
extern int UHelpHeight;
extern int UHelpTop;
extern int UHelpLeft;
} // namespace UniHelpGlobals
