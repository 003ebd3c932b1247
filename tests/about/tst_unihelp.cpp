/*
 * Tests the help engine and the help windows it opens. On construction the engine sets its
 * defaults and copies the help folder from the global. Each Run opens one window that replaces any
 * earlier one. Missing or broken contents and index files give one box and one beep each and leave
 * no window. Closing a window stores its geometry, and the shipped folder's entries and links all
 * lead to real pages. Each test starts from reset globals and fresh hooks and ends with every help
 * window closed and destroyed, so no window can be counted by the next test.
 */
#include "AboutFixture.h"

#include "about/UniHelpEngine.h"
#include "platform/HelpViewer.h"

#include <QAction>
#include <QListWidget>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>

using namespace AboutTest;
using HelpViewer::HelpWindow;

namespace {

// Returns the one help window only when the viewer's own list and the top-level widgets of that
// type each hold exactly one, and it is the same object; otherwise null, so a QVERIFY on the
// result fails for zero windows and for a leftover second one alike.
HelpWindow *onlyHelpWindow()
{
    // Windows closed earlier are deleted later, so deferred deletes must run first or a replaced
    // window would still be counted.
    flushDeletes();
    const QList<HelpWindow *> open = HelpViewer::openWindows();
    const QList<HelpWindow *> shown = openWindowsOf<HelpWindow>();
    // Checking the two lists against each other catches a window the viewer still tracks after it
    // left the screen, and the reverse.
    if (open.size() != 1 || shown.size() != 1 || open.first() != shown.first())
        return nullptr;
    return open.first();
}

// True only when both the viewer's list and the top-level widgets hold no help window after
// deferred deletes have run.
bool noHelpWindow()
{
    flushDeletes();
    return HelpViewer::openWindows().isEmpty() && openWindowsOf<HelpWindow>().isEmpty();
}

} // namespace

class TestUniHelp : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Globals::reset();
        installHooks();
    }
    // closeAll alone leaves windows waiting for deferred deletion; flushing here keeps them out of
    // the next test's counts.
    void cleanup()
    {
        HelpViewer::closeAll();
        flushDeletes();
    }

    void configuration()
    {
        Globals::appHelpFolder = QStringLiteral("/somewhere/Help");
        // The globals are set to 1 first so the checks below prove that the constructor itself
        // writes 900x600 at 80,80.
        UniHelpGlobals::UHelpWidth = UniHelpGlobals::UHelpHeight = UniHelpGlobals::UHelpTop =
            UniHelpGlobals::UHelpLeft = 1;
        UniHelpEngine engine;
        QVERIFY(engine.AutoSet);
        QCOMPARE(UniHelpGlobals::UHelpWidth, 900);
        QCOMPARE(UniHelpGlobals::UHelpHeight, 600);
        QCOMPARE(UniHelpGlobals::UHelpTop, 80);
        QCOMPARE(UniHelpGlobals::UHelpLeft, 80);
        QVERIFY(!engine.IconCategory.isNull());
        QVERIFY(!engine.IconCategoryOpen.isNull());
        QVERIFY(!engine.IconPage.isNull());
        QCOMPARE(engine.FontName, QStringLiteral("Arial"));
        QCOMPARE(engine.AltFont, QStringLiteral("Helvetica"));
        QCOMPARE(engine.FontSize, 11);
        QVERIFY(engine.UseFullTextSearch);
        QVERIFY(engine.ShowSearchHighlights);
        QVERIFY(engine.ShowPrintButton);
        QVERIFY(!engine.UseVirtualVolume);
        QCOMPARE(engine.HomePage, QStringLiteral("ZP4Utility.html"));
        QCOMPARE(engine.HelpTitle, QStringLiteral("ZP4 Utility Help"));
        // The folder is read once, when the engine is made.
        QCOMPARE(engine.HelpFolder, QStringLiteral("/somewhere/Help"));
        // Changing the global after construction must not reach the engine, whose copy was taken
        // when it was made.
        Globals::appHelpFolder = QStringLiteral("/elsewhere");
        QCOMPARE(engine.HelpFolder, QStringLiteral("/somewhere/Help"));
    }

    void helpMenuOpensOneWindow()
    {
        Globals::appHelpFolder = shippedHelp();
        UniHelpEngine engine;
        // Hooks are installed after the engine is built; the end of this test expects no box and
        // no beep from the runs and the Home action below.
        TestHooks::Recorder &rec = installHooks();
        // Here Run gets a full path, while later calls pass a bare page name; both must open a
        // page in the folder.
        engine.Run(QDir(engine.HelpFolder).filePath(QStringLiteral("ZP4Utility.htm")));
        HelpWindow *w = onlyHelpWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("ZP4 Utility Help"));
        // The window reports its page as a cleaned path, so the expected value is cleaned the same
        // way.
        QCOMPARE(w->currentPage(), QDir::cleanPath(shippedHelp() + "/ZP4Utility.htm"));
        QCOMPARE(w->tabs()->currentIndex(), 0);
        QCOMPARE(w->tabs()->tabText(0), QStringLiteral("Contents"));
        QCOMPARE(w->tabs()->tabText(1), QStringLiteral("Index"));
        QCOMPARE(w->tabs()->tabText(2), QStringLiteral("Search"));
        QVERIFY(w->printAction()->isVisible());

        // The contents tree and the index are those of the folder's files.
        std::vector<HelpViewer::ContentsEntry> toc;
        QList<HelpViewer::IndexEntry> index;
        QString error;
        // The contents and index are read through the viewer's own readers to get the expected
        // top-level count and index names, compared in order below.
        QVERIFY(HelpViewer::readContents(shippedHelp() + "/uhtoc.xml", &toc, &error));
        QVERIFY(HelpViewer::readIndex(shippedHelp() + "/uhindex.xml", &index, &error));
        QCOMPARE(w->contentsTree()->topLevelItemCount(), int(toc.size()));
        QCOMPARE(w->indexList()->count(), index.size());
        for (int k = 0; k < index.size(); ++k)
            QCOMPARE(w->indexList()->item(k)->text(), index[k].name);
        QVERIFY(w->contentsTree()->currentItem());
        QCOMPARE(w->contentsTree()->currentItem()->text(0), QStringLiteral("Welcome to the ZP4 Utility"));
        QVERIFY(w->browser()->toPlainText().contains(QStringLiteral("ZP4 Utility")));

        // The CW editor's request replaces the window.
        engine.Run(QStringLiteral("EditCWMemories.htm"));
        // A null result here would mean the first window was left open beside the new one.
        HelpWindow *second = onlyHelpWindow();
        QVERIFY(second);
        QVERIFY(second->currentPage().endsWith(QStringLiteral("/EditCWMemories.htm")));
        QCOMPARE(second->contentsTree()->currentItem()->text(0), QStringLiteral("CW memories"));
        // The chapter holding the selected entry is expanded, so the selection is in view.
        QVERIFY(second->contentsTree()->currentItem()->parent()->isExpanded());

        // Home is the configured home page.
        second->homeAction()->trigger();
        // Home leads to the .html page, a different file from the .htm start page opened first.
        QVERIFY(second->currentPage().endsWith(QStringLiteral("/ZP4Utility.html")));
        QVERIFY(rec.boxes.isEmpty());
        QCOMPARE(rec.beeps, 0);
    }

    // Each row names files removed from a copy of the help folder, optional text that replaces the
    // contents file, and the file each box must name, in order; with both missing the contents
    // file is named before the index.
    void failures_data()
    {
        QTest::addColumn<QStringList>("remove");
        QTest::addColumn<QString>("brokenToc");
        QTest::addColumn<QStringList>("named");   // one message for each, in order
        QTest::newRow("index missing") << QStringList{"uhindex.xml"} << QString() << QStringList{"uhindex.xml"};
        QTest::newRow("contents missing") << QStringList{"uhtoc.xml"} << QString() << QStringList{"uhtoc.xml"};
        QTest::newRow("both missing") << QStringList{"uhtoc.xml", "uhindex.xml"} << QString()
                                      << QStringList{"uhtoc.xml", "uhindex.xml"};
        QTest::newRow("contents broken") << QStringList{} << QStringLiteral("<helpbook><chapter>") << QStringList{"uhtoc.xml"};
        // Well-formed XML with the wrong root element must fail like broken XML.
        QTest::newRow("contents not a contents file") << QStringList{} << QStringLiteral("<helpindex/>")
                                                      << QStringList{"uhtoc.xml"};
    }
    void failures()
    {
        QFETCH(QStringList, remove);
        QFETCH(QString, brokenToc);
        QFETCH(QStringList, named);
        HelpFolder help;
        for (const QString &name : remove)
            help.remove(name);
        if (!brokenToc.isEmpty())
            help.write(QStringLiteral("uhtoc.xml"), brokenToc.toUtf8());
        Globals::appHelpFolder = help.path;
        UniHelpEngine engine;
        TestHooks::Recorder &rec = installHooks();
        engine.Run(QStringLiteral("ZP4Utility.htm"));
        QVERIFY(noHelpWindow());
        QCOMPARE(rec.boxes.size(), named.size());
        // One beep for each box: every failure is both shown and sounded.
        QCOMPARE(rec.beeps, named.size());
        for (int k = 0; k < named.size(); ++k)
            QVERIFY2(rec.boxes[k].contains(named[k]), qPrintable(rec.boxes[k]));

        // A window that was open before a failed request is gone too.
        Globals::appHelpFolder = shippedHelp();
        UniHelpEngine good;
        good.Run(QStringLiteral("ZP4Utility.htm"));
        QVERIFY(onlyHelpWindow());
        // This engine took the broken folder when it was made, so it fails again even though the
        // global now names the shipped folder, and its failure also closes the window the good
        // engine opened.
        engine.Run(QStringLiteral("ZP4Utility.htm"));
        QVERIFY(noHelpWindow());
    }

    void missingFolder()
    {
        // A folder that does not exist gives one box, and that box must name the folder's path.
        Globals::appHelpFolder = QStringLiteral("/nonexistent/zp4utility/Help");
        UniHelpEngine engine;
        TestHooks::Recorder &rec = installHooks();
        engine.Run(QStringLiteral("ZP4Utility.htm"));
        QVERIFY(noHelpWindow());
        QCOMPARE(rec.boxes.size(), 1);
        QCOMPARE(rec.beeps, 1);
        QVERIFY(rec.boxes.first().contains(QStringLiteral("/nonexistent/zp4utility/Help")));
    }

    // A missing start page is not an error: the window opens with no current page, but its
    // contents and index are still filled.
    void missingPageOpensWithoutPage()
    {
        HelpFolder help;
        help.remove(QStringLiteral("ZP4Utility.htm"));
        Globals::appHelpFolder = help.path;
        UniHelpEngine engine;
        TestHooks::Recorder &rec = installHooks();
        engine.Run(QStringLiteral("ZP4Utility.htm"));
        HelpWindow *w = onlyHelpWindow();
        QVERIFY(w);
        QCOMPARE(w->currentPage(), QString());
        QVERIFY(w->contentsTree()->topLevelItemCount() > 0);
        QVERIFY(w->indexList()->count() > 0);
        QVERIFY(rec.boxes.isEmpty());
        QCOMPARE(rec.beeps, 0);
    }

    void geometryIsStoredButNotApplied()
    {
        Globals::appHelpFolder = shippedHelp();
        UniHelpEngine engine;
        engine.Run(QStringLiteral("ZP4Utility.htm"));
        HelpWindow *w = onlyHelpWindow();
        QVERIFY(w);
        const QSize ownSize = w->size();
        // With AutoSet on, the stored 900x600 is not applied: the window keeps a size of its own.
        QVERIFY(ownSize != QSize(900, 600));
        w->setGeometry(QRect(10, 20, 640, 480));
        // Closing writes the window's geometry to the globals: QRect(10, 20, 640, 480) gives left
        // 10, top 20, width 640 and height 480.
        w->close();
        QCOMPARE(UniHelpGlobals::UHelpWidth, 640);
        QCOMPARE(UniHelpGlobals::UHelpHeight, 480);
        QCOMPARE(UniHelpGlobals::UHelpLeft, 10);
        QCOMPARE(UniHelpGlobals::UHelpTop, 20);
        // AutoSet is on: the next window has the viewer's own size again.
        engine.Run(QStringLiteral("ZP4Utility.htm"));
        w = onlyHelpWindow();
        QVERIFY(w);
        QCOMPARE(w->size(), ownSize);
        // With AutoSet off the geometry of the last window is applied.
        w->setGeometry(QRect(10, 20, 640, 480));
        w->close();
        // With AutoSet off, the next Run applies the 640x480 just stored.
        engine.AutoSet = false;
        engine.Run(QStringLiteral("ZP4Utility.htm"));
        w = onlyHelpWindow();
        QVERIFY(w);
        QCOMPARE(w->size(), QSize(640, 480));
    }

    void searchFindsPageText()
    {
        Globals::appHelpFolder = shippedHelp();
        UniHelpEngine engine;
        engine.Run(QStringLiteral("ZP4Utility.htm"));
        HelpWindow *w = onlyHelpWindow();
        QVERIFY(w);
        // "dialout" is only in the text of the connection page.
        w->search(QStringLiteral("dialout"));
        QCOMPARE(w->searchResults()->count(), 1);
        QCOMPARE(w->searchResults()->item(0)->text(), QStringLiteral("Connecting to the radio"));
        // The signal is emitted directly, as a click on the result would, to open the found page.
        w->searchResults()->itemClicked(w->searchResults()->item(0));
        QVERIFY(w->currentPage().endsWith(QStringLiteral("/Connecting.htm")));
        // The single hit on the opened page is marked as one extra selection in the browser.
        QCOMPARE(w->browser()->extraSelections().size(), 1);
    }

    // The help folder we ship: every entry leads to a page in it, every link
    // between pages works, and the home page exists beside the start page.
    void shippedFolderIsComplete()
    {
        const QDir help(shippedHelp());
        for (const char *name : {"License.rtf", "ZP4Utility.htm", "ZP4Utility.html", "EditCWMemories.htm",
                                 "uhtoc.xml", "uhindex.xml"})
            QVERIFY2(help.exists(QLatin1String(name)), name);
        // The .htm start page and the .html home page must match byte for byte.
        QFile htm(help.filePath("ZP4Utility.htm")), html(help.filePath("ZP4Utility.html"));
        QVERIFY(htm.open(QIODevice::ReadOnly) && html.open(QIODevice::ReadOnly));
        QCOMPARE(htm.readAll(), html.readAll());

        std::vector<HelpViewer::ContentsEntry> toc;
        QList<HelpViewer::IndexEntry> index;
        QString error;
        QVERIFY2(HelpViewer::readContents(help.filePath("uhtoc.xml"), &toc, &error), qPrintable(error));
        QVERIFY2(HelpViewer::readIndex(help.filePath("uhindex.xml"), &index, &error), qPrintable(error));
        QStringList sources;
        // A depth-first walk with an explicit stack of pointers into toc, which is not changed
        // during the walk, so the pointers stay valid; chapters only group entries, so only
        // non-chapter entries add a source.
        std::vector<const HelpViewer::ContentsEntry *> pending;
        for (const auto &e : toc)
            pending.push_back(&e);
        while (!pending.empty()) {
            const HelpViewer::ContentsEntry *e = pending.back();
            pending.pop_back();
            for (const auto &c : e->children)
                pending.push_back(&c);
            if (!e->chapter)
                sources << e->source;
        }
        for (const auto &topic : std::as_const(index))
            sources << topic.source;
        QStringList pages = help.entryList({"*.htm", "*.html"});
        for (const QString &source : std::as_const(sources)) {
            // Every contents and index source must resolve to a page target whose path is an
            // existing file.
            const HelpViewer::Link link = HelpViewer::resolveSource(help.path(), source);
            QCOMPARE(int(link.target), int(HelpViewer::Target::Page));
            QVERIFY2(QFileInfo(link.path).isFile(), qPrintable(source));
        }
        // Every page is in the contents (the .html copy of the start page is the home page).
        for (const QString &page : std::as_const(pages))
            if (page != QLatin1String("ZP4Utility.html"))
                QVERIFY2(sources.contains(page), qPrintable(page));
        // Links between pages.
        const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
        // Each href value is taken up to its closing quote and resolved against the page's own
        // file URL, so relative links are checked as the page would follow them.
        for (const QString &page : std::as_const(pages)) {
            QFile f(help.filePath(page));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(f.readAll());
            for (auto it = href.globalMatch(text); it.hasNext();) {
                const QUrl target(it.next().captured(1));
                const HelpViewer::Link link =
                    HelpViewer::resolveLink(help.path(), QUrl::fromLocalFile(help.filePath(page)), target);
                QCOMPARE(int(link.target), int(HelpViewer::Target::Page));
                QVERIFY2(QFileInfo(link.path).isFile(), qPrintable(page + " -> " + target.toString()));
            }
        }
    }
};

// Qt Test runs each private slot in turn, with init before it and cleanup after it.
QTEST_MAIN(TestUniHelp)
#include "tst_unihelp.moc"
