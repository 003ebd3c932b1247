/*
 * Holds the help configuration and opens help windows. The constructor sets defaults, icons and
 * the folder taken from Globals. Run copies this configuration into HelpViewer::Settings, builds a
 * new window and shows the page. The UniHelpGlobals geometry is read into the settings, and the
 * viewer writes it back through storeGeometry.
 */
#include "about/UniHelpEngine.h"

#include "app/App.h"
#include "app/Window1.h"
#include "link/Globals.h"
#include "platform/HelpViewer.h"
#include "platform/Modal.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStyle>
#include <QTabWidget>

namespace UniHelpGlobals {
UniHelpEngine *UniHelp = nullptr;
int UHelpWidth = 0;
int UHelpHeight = 0;
int UHelpTop = 0;
int UHelpLeft = 0;
} // namespace UniHelpGlobals

namespace {

// A modal box or dialog would hold a running radio action (a firmware load
// between two blocks) until it is closed: while one runs, it is refused with
// a beep.
bool ModalRefused()
{
    const Window1Class *main = Window1Class::instance();
    return main && main->BoxRefusedWhileWorkRuns();
}

// A picture installed beside the program, or the desktop style's own.
QIcon pictureResource(const QString &name, QStyle::StandardPixmap fallback)
{
    // Looks for the picture in the program's own folder. A file that exists but yields a null icon
    // falls through to the style's icon.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(name);
    if (QFileInfo::exists(beside)) {
        const QIcon icon(beside);
        if (!icon.isNull())
            return icon;
    }
    return QApplication::style()->standardIcon(fallback);
}

} // namespace

UniHelpEngine::UniHelpEngine()
{
    AutoSet = true;
    UniHelpGlobals::UHelpWidth = 900;
    UniHelpGlobals::UHelpHeight = 600;
    UniHelpGlobals::UHelpTop = 80;
    UniHelpGlobals::UHelpLeft = 80;
    IconCategory = pictureResource(QStringLiteral("bookblue.bmp"), QStyle::SP_DirClosedIcon);
    IconCategoryOpen = pictureResource(QStringLiteral("bookblueopen.bmp"), QStyle::SP_DirOpenIcon);
    IconPage = pictureResource(QStringLiteral("docwhite.bmp"), QStyle::SP_FileIcon);
    FontName = QStringLiteral("Arial");
    AltFont = QStringLiteral("Helvetica");
    FontSize = 11;
    UseFullTextSearch = true;
    ShowSearchHighlights = true;
    ShowPrintButton = true;
    ScriptObject = App();
    UseVirtualVolume = false;
    HelpFolder = Globals::appHelpFolder;
    HomePage = QStringLiteral("ZP4Utility.html");
    HelpTitle = QStringLiteral("ZP4 Utility Help");
}

void UniHelpEngine::RunScript(const QString &) {}

void UniHelpEngine::Run(const QString &page)
{
    // Only one help window is kept: any earlier ones are closed before the new one is built.
    HelpViewer::closeAll();

    HelpViewer::Settings settings;
    settings.folder = HelpFolder;
    settings.homePage = HomePage;
    settings.title = HelpTitle;
    settings.fontName = FontName;
    settings.altFont = AltFont;
    settings.fontSize = FontSize;
    settings.iconCategory = IconCategory;
    settings.iconCategoryOpen = IconCategoryOpen;
    settings.iconPage = IconPage;
    settings.fullTextSearch = UseFullTextSearch;
    settings.searchHighlights = ShowSearchHighlights;
    settings.showPrintButton = ShowPrintButton;
    settings.autoSet = AutoSet;
    settings.storedGeometry = QRect(UniHelpGlobals::UHelpLeft, UniHelpGlobals::UHelpTop,
                                    UniHelpGlobals::UHelpWidth, UniHelpGlobals::UHelpHeight);
    // The viewer calls this to save its geometry into the shared globals. The next Run reads them
    // back into storedGeometry.
    settings.storeGeometry = [](const QRect &r) {
        UniHelpGlobals::UHelpLeft = r.left();
        UniHelpGlobals::UHelpTop = r.top();
        UniHelpGlobals::UHelpWidth = r.width();
        UniHelpGlobals::UHelpHeight = r.height();
    };
    settings.runScript = [this](const QString &script) { RunScript(script); };
    settings.refusesModal = ModalRefused;

    auto *window = new HelpViewer::HelpWindow(settings);
    QStringList errors;
    // When preparation fails the window is discarded. Each collected error then gets its own beep
    // and warning box, unless a running radio action refuses boxes, in which case nothing is
    // shown.
    if (!window->prepare(&errors)) {
        delete window;
        if (ModalRefused())
            return;
        for (const QString &error : std::as_const(errors)) {
            Modal::beep();
            Modal::messageBox(nullptr, HelpTitle, error, QMessageBox::Warning);
        }
        return;
    }
    window->show();
    window->tabs()->setCurrentIndex(0);
    // A relative page name is resolved inside HelpFolder, so "ZP4Utility.html" becomes HelpFolder
    // followed by "/ZP4Utility.html".
    const QString path = QFileInfo(page).isAbsolute() ? page : QDir(HelpFolder).filePath(page);
    window->showPage(path);
    // With AutoSet on, the viewer keeps its own placement. Otherwise the saved geometry is applied
    // after show().
    if (!AutoSet)
        window->setGeometry(settings.storedGeometry);
    window->raise();
    window->activateWindow();
}
