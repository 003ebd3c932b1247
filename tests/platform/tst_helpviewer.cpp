/*
 * Tests the help viewer from its file readers up to its window. Each test builds a Fixture, which
 * writes a contents file, an index file and pages into a temporary "Help" folder, with a secret
 * page and picture placed beside that folder. The tests then pass the files to readContents and
 * readIndex, pass sources and hrefs to resolveSource and resolveLink, or pass the fixture's
 * Settings to a HelpWindow. A window must have prepare called on it before its tree, lists and
 * pages hold anything. init installs the test hooks, whose recorder collects the URLs handed to
 * the browser and any message boxes. Modal::history lists the modal dialogs that were executed.
 */
#include "platform/HelpViewer.h"

#include "support/TestHooks.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QtTest>

using namespace HelpViewer;

namespace {

// Parent folders are made first because QFile does not create them. A failed open fails the test,
// but QVERIFY returns only from this helper, so the caller goes on.
void write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Gives four top-level entries: Start, the Radio chapter, Notes and Web. The page inside the
// unknown element must not appear anywhere. Deep nests a second chapter whose source encodes a
// blank as %20. Notes is a text page and Web is an https source.
const QByteArray kContents =
    "<?xml version=\"1.0\"?>\n"
    "<helpbook>\n"
    "  <page name=\"Start\" source=\"start.htm\" key=\"welcome\" desc=\"the first page\"/>\n"
    "  <chapter name=\"Radio\">\n"
    "    <page name=\"Port\" source=\"radio/port.htm\" key=\"serial\" desc=\"choose a port\"/>\n"
    "    <unknown name=\"ignored\"><page name=\"hidden\" source=\"x.htm\"/></unknown>\n"
    "    <chapter name=\"Deep\">\n"
    "      <page name=\"Blank name\" source=\"radio/with%20blank.htm\"/>\n"
    "    </chapter>\n"
    "  </chapter>\n"
    "  <page name=\"Notes\" source=\"notes.txt\"/>\n"
    "  <page name=\"Web\" source=\"https://example.invalid/help\"/>\n"
    "</helpbook>\n";

// Three topics are kept and the other element is dropped. Zebra comes first to show that the order
// is not sorted. The XML &amp; decodes to "&", and %26 in a source names a&b.htm.
const QByteArray kIndex =
    "<?xml version=\"1.0\"?>\n"
    "<helpindex>\n"
    "  <topic name=\"Zebra\" source=\"start.htm\"/>\n"
    "  <other name=\"skip me\" source=\"start.htm\"/>\n"
    "  <topic name=\"Alpha port\" source=\"radio/port.htm#setup\"/>\n"
    "  <topic name=\"Amp &amp; more\" source=\"a%26b.htm\"/>\n"
    "</helpindex>\n";

// A small help folder with pages, a text page and a file outside the folder.
struct Fixture {
    // The whole tree, including the files outside the help folder, is removed when the fixture
    // goes out of scope.
    QTemporaryDir dir;
    QString folder;
    Fixture()
    {
        // The help folder is a subfolder, so dir itself is "outside" and can hold the secret files
        // that escape tests aim at.
        folder = dir.filePath(QStringLiteral("Help"));
        write(folder + "/uhtoc.xml", kContents);
        write(folder + "/uhindex.xml", kIndex);
        // One link stays in the folder, while a second link and an image reach one level above it.
        write(folder + "/start.htm",
              "<html><body><h1>Start</h1><p>Hello. <a href=\"radio/port.htm\">port</a> "
              "<a href=\"../secret.htm\">out</a> <img src=\"../secret.png\"></p></body></html>");
        write(folder + "/home.html", "<html><body>Home page</body></html>");
        // Holds "xylophone" twice, which searchAndHighlight expects as two marks, and a named
        // anchor "setup" for the index's #setup.
        write(folder + "/radio/port.htm",
              "<html><body><p>The port page mentions the xylophone twice: xylophone.</p>"
              "<a name=\"setup\"></a><p>Setup</p></body></html>");
        // The name on disk has a real blank, while the contents file spells it %20.
        write(folder + "/radio/with blank.htm", "<html><body>blank</body></html>");
        write(folder + "/a&b.htm", "<html><body>ampersand</body></html>");
        // The markup here must come out literally when the page is shown as text.
        write(folder + "/notes.txt", "Plain <b>not bold</b> text");
        write(dir.filePath("secret.htm"), "<html><body>SECRET</body></html>");
        write(dir.filePath("secret.png"), "not really a picture");
    }
    // Neither font name matches an installed font, so the window falls back to the system font.
    // The size 11 and the title are checked later, and homePage is relative to the folder.
    Settings settings() const
    {
        Settings s;
        s.folder = folder;
        s.homePage = QStringLiteral("home.html");
        s.title = QStringLiteral("Test Help");
        s.fontName = QStringLiteral("No Such Font 1");
        s.altFont = QStringLiteral("No Such Font 2");
        s.fontSize = 11;
        return s;
    }
};

} // namespace

class TestHelpViewer : public QObject {
    Q_OBJECT
private slots:
    void init() { TestHooks::install(); }
    // Runs after each test so that no window outlives it. Sending DeferredDelete events deletes
    // any object queued with deleteLater before the next test starts.
    void cleanup()
    {
        closeAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void contentsFile()
    {
        Fixture fx;
        std::vector<ContentsEntry> entries;
        QString error;
        QVERIFY(readContents(fx.folder + "/uhtoc.xml", &entries, &error));
        // Start, Radio, Notes and Web. The hidden page from the unknown element does not surface
        // at top level either.
        QCOMPARE(entries.size(), size_t(4));
        QCOMPARE(entries[0].name, QStringLiteral("Start"));
        QCOMPARE(entries[0].key, QStringLiteral("welcome"));
        QCOMPARE(entries[0].desc, QStringLiteral("the first page"));
        QVERIFY(entries[1].chapter);
        QCOMPARE(entries[1].children.size(), size_t(2)); // the unknown element is skipped whole
        QCOMPARE(entries[1].children[0].source, QStringLiteral("radio/port.htm"));
        QVERIFY(entries[1].children[1].chapter);
        // Checks the first entry of the Deep chapter, two levels down, where the %20 source is.
        QCOMPARE(entries[1].children[1].children[0].name, QStringLiteral("Blank name"));
        QCOMPARE(entries[3].name, QStringLiteral("Web"));
    }

    void indexFile()
    {
        Fixture fx;
        QList<IndexEntry> entries;
        QString error;
        QVERIFY(readIndex(fx.folder + "/uhindex.xml", &entries, &error));
        // Three, because the other element is skipped.
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].name, QStringLiteral("Zebra")); // document order, not sorted
        QCOMPARE(entries[1].source, QStringLiteral("radio/port.htm#setup"));
        QCOMPARE(entries[2].name, QStringLiteral("Amp & more"));
    }

    // In each row, "says" is a piece of text the error must contain. The missing row writes no
    // file at all.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << QByteArray() << false << QStringLiteral("missing");
        QTest::newRow("not xml") << QByteArray("this is not xml") << true << QStringLiteral("not valid XML");
        QTest::newRow("unclosed") << QByteArray("<helpbook><chapter name=\"a\">") << true << QStringLiteral("not valid XML");
        // An empty file is reported as invalid XML, not read as an empty contents list.
        QTest::newRow("empty") << QByteArray("") << true << QStringLiteral("not valid XML");
        QTest::newRow("wrong root") << QByteArray("<html><page/></html>") << true << QStringLiteral("root element");
    }
    void badFiles()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, present);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath("uhtoc.xml");
        if (present)
            write(path, data);
        std::vector<ContentsEntry> entries;
        QString error;
        // A failed read must name the file, give the reason, and leave the output list empty.
        QVERIFY(!readContents(path, &entries, &error));
        QVERIFY2(error.contains("uhtoc.xml") && error.contains(says), qPrintable(error));
        QVERIFY(entries.empty());

        const QString indexPath = dir.filePath("uhindex.xml");
        // Renaming the root lets the same bytes test the index reader. For example, the unclosed
        // row becomes an unclosed helpindex and still fails as XML. The wrong-root data has no
        // helpbook in it, so it is left unchanged.
        if (present)
            write(indexPath, QByteArray(data).replace("helpbook", "helpindex"));
        QList<IndexEntry> index;
        if (QTest::currentDataTag() != QLatin1String("wrong root")) {
            // error still holds the contents message here, so only the file name is checked for
            // the index.
            QVERIFY(!readIndex(indexPath, &index, &error));
            QVERIFY2(error.contains("uhindex.xml"), qPrintable(error));
        }
    }

    // Nests 5000 chapters. The walk below counts exactly maxContentsDepth chapter levels and then
    // lands on "bottom", so deeper chapters are not kept as further levels. "after" still ends up
    // as the second top-level entry, which shows the reader kept its place through all 5000
    // closing tags.
    void deeplyNestedContents()
    {
        QTemporaryDir dir;
        QByteArray xml("<helpbook>");
        const int depth = 5000;
        for (int k = 0; k < depth; ++k)
            xml += "<chapter name=\"c\">";
        xml += "<page name=\"bottom\" source=\"b.htm\"/>";
        for (int k = 0; k < depth; ++k)
            xml += "</chapter>";
        xml += "<page name=\"after\" source=\"a.htm\"/></helpbook>";
        write(dir.filePath("uhtoc.xml"), xml);
        std::vector<ContentsEntry> entries;
        QString error;
        QVERIFY2(readContents(dir.filePath("uhtoc.xml"), &entries, &error), qPrintable(error));
        QCOMPARE(entries.size(), size_t(2));
        QCOMPARE(entries[1].name, QStringLiteral("after"));
        int levels = 0;
        const ContentsEntry *e = &entries[0];
        // Follows the last child down and stops at the first entry that is not a chapter or has no
        // children.
        while (e->chapter && !e->children.empty()) {
            ++levels;
            e = &e->children.back();
        }
        QCOMPARE(levels, maxContentsDepth);
        QCOMPARE(e->name, QStringLiteral("bottom"));
    }

    // The expected path is relative to the folder and is compared after cleanPath. The fragment is
    // the text after "#". Targets are stored as int and compared as int.
    void sources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("path");      // relative to the fixture's folder for pages
        QTest::addColumn<QString>("fragment");
        const int page = int(Target::Page), web = int(Target::Browser), refused = int(Target::Refused),
                  script = int(Target::Script);
        QTest::newRow("page") << "start.htm" << page << "start.htm" << "";
        QTest::newRow("sub folder") << "radio/port.htm" << page << "radio/port.htm" << "";
        QTest::newRow("blank") << "radio/with%20blank.htm" << page << "radio/with blank.htm" << "";
        QTest::newRow("ampersand") << "a%26b.htm" << page << "a&b.htm" << "";
        QTest::newRow("anchor") << "radio/port.htm#setup" << page << "radio/port.htm" << "setup";
        // "radio/.." cancels out, so the path stays inside and resolves to start.htm.
        QTest::newRow("inner dots") << "radio/../start.htm" << page << "start.htm" << "";
        // A source is resolved without checking that the file exists.
        QTest::newRow("missing page") << "nope.htm" << page << "nope.htm" << "";
        QTest::newRow("blank keeps it a page") << "http://x y.htm" << page << "http:/x y.htm" << "";
        QTest::newRow("parent") << "../secret.htm" << refused << "" << "";
        // After cleaning, "radio/../../secret.htm" becomes "../secret.htm", which lies outside the
        // folder.
        QTest::newRow("climbs out") << "radio/../../secret.htm" << refused << "" << "";
        QTest::newRow("absolute") << "/etc/passwd" << refused << "" << "";
        // %2F is not decoded to a slash, unlike %20 and %26. The path keeps "..%2Fsecret.htm"
        // literally, as a file name inside the folder.
        QTest::newRow("encoded climb") << "..%2Fsecret.htm" << page << "..%2Fsecret.htm" << "";
        QTest::newRow("http") << "http://example.invalid/x" << web << "" << "";
        QTest::newRow("https") << "https://example.invalid/x" << web << "" << "";
        QTest::newRow("ftp") << "ftp://example.invalid/x" << web << "" << "";
        QTest::newRow("mailto") << "mailto:someone@example.invalid" << web << "" << "";
        // A file URL, an unknown scheme and javascript are all refused, even though they parse as
        // URLs.
        QTest::newRow("file url") << "file:///etc/passwd" << refused << "" << "";
        QTest::newRow("other scheme") << "smb://server/share" << refused << "" << "";
        QTest::newRow("javascript") << "javascript://alert(1)" << refused << "" << "";
        // The "UHScript:" prefix selects the Script target.
        QTest::newRow("script") << "UHScript:DoSomething" << script << "" << "";
        QTest::newRow("empty") << "" << refused << "" << "";
    }
    void sources()
    {
        QFETCH(QString, source);
        QFETCH(int, target);
        QFETCH(QString, path);
        QFETCH(QString, fragment);
        Fixture fx;
        const Link link = resolveSource(fx.folder, source);
        QCOMPARE(int(link.target), target);
        if (link.target == Target::Page) {
            QCOMPARE(link.path, QDir::cleanPath(fx.folder + "/" + path));
            QCOMPARE(link.fragment, fragment);
        }
        // A browser target must hand back the source text unchanged.
        if (link.target == Target::Browser)
            QCOMPARE(link.url.toString(), source);
    }

    // One link inside the folder points at a file outside it, and another points at the parent
    // folder. Both are refused, so the check follows links instead of trusting how the path is
    // spelled.
    void symlinkOutOfFolderIsRefused()
    {
        Fixture fx;
        QVERIFY(QFile::link(fx.dir.filePath("secret.htm"), fx.folder + "/link.htm"));
        QCOMPARE(int(resolveSource(fx.folder, "link.htm").target), int(Target::Refused));
        QVERIFY(QFile::link(fx.dir.path(), fx.folder + "/up"));
        QCOMPARE(int(resolveSource(fx.folder, "up/secret.htm").target), int(Target::Refused));
    }

    // Each href is resolved against start.htm at the top of the folder, so "#top" names start.htm
    // itself.
    void links_data()
    {
        QTest::addColumn<QString>("href");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("path");
        const int page = int(Target::Page), web = int(Target::Browser), refused = int(Target::Refused);
        QTest::newRow("relative") << "radio/port.htm" << page << "radio/port.htm";
        QTest::newRow("encoded blank") << "radio/with%20blank.htm" << page << "radio/with blank.htm";
        QTest::newRow("anchor only") << "#top" << page << "start.htm";
        QTest::newRow("parent") << "../secret.htm" << refused << "";
        QTest::newRow("file url outside") << "file:///etc/passwd" << refused << "";
        QTest::newRow("https") << "https://example.invalid/" << web << "";
        QTest::newRow("mailto") << "mailto:a@example.invalid" << web << "";
        // data: and custom schemes are refused, just as unknown schemes are for sources.
        QTest::newRow("data") << "data:text/html,hi" << refused << "";
        QTest::newRow("custom") << "zp4tool://run" << refused << "";
    }
    void links()
    {
        QFETCH(QString, href);
        QFETCH(int, target);
        QFETCH(QString, path);
        Fixture fx;
        const QUrl base = QUrl::fromLocalFile(fx.folder + "/start.htm");
        const Link link = resolveLink(fx.folder, base, QUrl(href));
        QCOMPARE(int(link.target), target);
        if (link.target == Target::Page)
            QCOMPARE(link.path, QDir::cleanPath(fx.folder + "/" + path));
    }

    // Checks the window against the fixture: four top-level items, the two children of Radio, the
    // index in file order, and the first tab current.
    void windowShowsContentsIndexAndPage()
    {
        Fixture fx;
        auto *w = new HelpWindow(fx.settings());
        QStringList errors;
        QVERIFY(w->prepare(&errors));
        QVERIFY(errors.isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("Test Help"));
        QCOMPARE(w->contentsTree()->topLevelItemCount(), 4);
        QCOMPARE(w->contentsTree()->topLevelItem(1)->childCount(), 2);
        QCOMPARE(w->indexList()->count(), 3);
        QCOMPARE(w->indexList()->item(0)->text(), QStringLiteral("Zebra"));
        QCOMPARE(w->tabs()->currentIndex(), 0);
        w->show();

        // Showing a page selects its entry in the contents, opening its chapters.
        w->showPage(fx.folder + "/radio/with blank.htm");
        // currentPage is the cleaned path with the blank decoded.
        QCOMPARE(w->currentPage(), QDir::cleanPath(fx.folder + "/radio/with blank.htm"));
        QTreeWidgetItem *current = w->contentsTree()->currentItem();
        QVERIFY(current);
        QCOMPARE(current->text(0), QStringLiteral("Blank name"));
        // Both enclosing chapters, Deep and then Radio, are opened.
        QVERIFY(current->parent()->isExpanded());
        QVERIFY(current->parent()->parent()->isExpanded());

        // History: back, forward, home.
        w->showPage(fx.folder + "/start.htm");
        QVERIFY(w->backAction()->isEnabled());
        w->backAction()->trigger();
        QVERIFY(w->currentPage().endsWith("with blank.htm"));
        QVERIFY(w->forwardAction()->isEnabled());
        w->forwardAction()->trigger();
        QVERIFY(w->currentPage().endsWith("start.htm"));
        // Home opens the homePage setting, resolved against the folder.
        w->homeAction()->trigger();
        QVERIFY(w->currentPage().endsWith("home.html"));
        QVERIFY(w->browser()->toPlainText().contains("Home page"));

        // An index entry with an anchor and an encoded name.
        w->indexList()->itemClicked(w->indexList()->item(2));
        QVERIFY(w->currentPage().endsWith("a&b.htm"));
        // The filter matches regardless of case: "alpha" keeps "Alpha port" and hides Zebra.
        w->indexFilter()->setText("alpha");
        QVERIFY(w->indexList()->item(0)->isHidden());
        QVERIFY(!w->indexList()->item(1)->isHidden());
        w->indexList()->itemClicked(w->indexList()->item(1));
        QVERIFY(w->currentPage().endsWith("radio/port.htm"));
        QCOMPARE(w->browser()->source().fragment(), QStringLiteral("setup"));

        // Print asks through a modal print dialog (cancelled here).
        QVERIFY(w->printAction()->isVisible());
        w->printAction()->trigger();
        QVERIFY(Modal::history().contains(QStringLiteral("exec:QPrintDialog")));
        delete w;
    }

    // Print opens a modal dialog, whose loop would hold whatever the program
    // is in the middle of: the program is asked first, and a refusal opens
    // nothing.
    void printAsksTheProgramFirst()
    {
        Fixture fx;
        Settings s = fx.settings();
        int asked = 0;
        bool refuse = true;
        // The lambda captures by reference, so it counts each call and flipping refuse later
        // changes its answer.
        s.refusesModal = [&] {
            ++asked;
            return refuse;
        };
        auto *w = new HelpWindow(s);
        QStringList errors;
        QVERIFY(w->prepare(&errors));
        w->show();
        // Reinstalls the hooks and clears the history so that only entries from the print triggers
        // below are counted.
        TestHooks::install();
        Modal::history().clear();
        w->printAction()->trigger();
        QCOMPARE(asked, 1);
        // After a refusal the program was asked once and no dialog was executed.
        QVERIFY(Modal::history().filter(QStringLiteral("exec:")).isEmpty());
        refuse = false;
        w->printAction()->trigger();
        QCOMPARE(asked, 2);
        // Once allowed, exactly one dialog runs, and it is the print dialog.
        QCOMPARE(Modal::history().filter(QStringLiteral("exec:")), QStringList{QStringLiteral("exec:QPrintDialog")});
        delete w;
    }

    void linksInPages()
    {
        Fixture fx;
        // The recorder lists every URL handed to the outside browser.
        TestHooks::Recorder &rec = TestHooks::install();
        auto *w = new HelpWindow(fx.settings());
        QStringList errors;
        QVERIFY(w->prepare(&errors));
        w->showPage(fx.folder + "/start.htm");
        // Outside the folder: refused, the page stays.
        emit w->browser()->anchorClicked(QUrl("../secret.htm"));
        QVERIFY(w->currentPage().endsWith("start.htm"));
        emit w->browser()->anchorClicked(QUrl("file:///etc/passwd"));
        QVERIFY(w->currentPage().endsWith("start.htm"));
        // Refused links are not passed on to the browser either.
        QVERIFY(rec.urls.isEmpty());
        // Web addresses go to the browser, and the page stays.
        emit w->browser()->anchorClicked(QUrl("https://example.invalid/more"));
        QCOMPARE(rec.urls, QStringList{"https://example.invalid/more"});
        QVERIFY(w->currentPage().endsWith("start.htm"));
        // A contents entry with a web address, likewise.
        QTreeWidgetItem *web = w->contentsTree()->topLevelItem(3);
        w->contentsTree()->itemClicked(web, 0);
        QCOMPARE(rec.urls.size(), 2);
        QVERIFY(w->currentPage().endsWith("start.htm"));
        // Relative links inside the folder are followed.
        emit w->browser()->anchorClicked(QUrl("radio/port.htm"));
        QVERIFY(w->currentPage().endsWith("radio/port.htm"));
        // Nothing from outside the folder is loaded, not even a picture.
        const QUrl picture = QUrl::fromLocalFile(fx.dir.filePath("secret.png"));
        // loadResource returns an invalid QVariant for files outside the folder, so neither a
        // picture nor a document from there is loaded.
        QVERIFY(!w->browser()->loadResource(QTextDocument::ImageResource, picture).isValid());
        QVERIFY(!w->browser()->loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(fx.dir.filePath("secret.htm"))).isValid());
        // Showing a page outside the folder directly is refused too.
        w->showPage(fx.dir.filePath("secret.htm"));
        QVERIFY(!w->browser()->toPlainText().contains("SECRET"));
        delete w;
    }

    void textPagesAreShownAsText()
    {
        Fixture fx;
        auto *w = new HelpWindow(fx.settings());
        QStringList errors;
        QVERIFY(w->prepare(&errors));
        // openSource takes a source relative to the folder. A .txt page is shown as plain text, so
        // its tags appear literally.
        w->openSource("notes.txt");
        QCOMPARE(w->browser()->toPlainText().trimmed(), QStringLiteral("Plain <b>not bold</b> text"));
        delete w;
    }

    void missingPageShowsNothing()
    {
        Fixture fx;
        TestHooks::Recorder &rec = TestHooks::install();
        auto *w = new HelpWindow(fx.settings());
        QStringList errors;
        QVERIFY(w->prepare(&errors));
        w->showPage(fx.folder + "/nope.htm");
        // A missing page leaves currentPage empty and shows no message box.
        QCOMPARE(w->currentPage(), QString());
        QVERIFY(rec.boxes.isEmpty());
        delete w;
    }

    void searchAndHighlight()
    {
        Fixture fx;
        auto *w = new HelpWindow(fx.settings());
        QStringList errors;
        QVERIFY(w->prepare(&errors));
        w->show();
        // By the entry's words ...
        w->search("SERIAL");
        QCOMPARE(w->searchResults()->count(), 1);
        QCOMPARE(w->searchResults()->item(0)->text(), QStringLiteral("Port"));
        // ... and by the page's own text.
        w->search("xylophone");
        QCOMPARE(w->searchResults()->count(), 1);
        w->searchResults()->itemClicked(w->searchResults()->item(0));
        QVERIFY(w->currentPage().endsWith("radio/port.htm"));
        const QList<QTextEdit::ExtraSelection> marks = w->browser()->extraSelections();
        // Two marks, one for each "xylophone" on the page, and each one selects the word.
        QCOMPARE(marks.size(), 2);
        QCOMPARE(marks.first().cursor.selectedText(), QStringLiteral("xylophone"));
        // Another page drops the marks.
        w->showPage(fx.folder + "/start.htm");
        QVERIFY(w->browser()->extraSelections().isEmpty());
        // Markup is not searched.
        w->search("href");
        QCOMPARE(w->searchResults()->count(), 0);
        delete w;

        Settings s = fx.settings();
        // Without full-text search only the entries' own words are searched: "welcome" is Start's
        // key, and the page text is ignored.
        s.fullTextSearch = false;
        auto *w2 = new HelpWindow(s);
        QVERIFY(w2->prepare(&errors));
        w2->search("xylophone");
        QCOMPARE(w2->searchResults()->count(), 0);
        w2->search("welcome");
        QCOMPARE(w2->searchResults()->count(), 1);
        delete w2;
    }

    void fontsPrintButtonAndGeometry()
    {
        Fixture fx;
        Settings s = fx.settings();
        QRect stored;
        s.storeGeometry = [&stored](const QRect &r) { stored = r; };
        s.showPrintButton = false;
        auto *w = new HelpWindow(s);
        QStringList errors;
        QVERIFY(w->prepare(&errors));
        // Neither font is installed: the system font at the configured size.
        QCOMPARE(w->listFont().family(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        QCOMPARE(w->listFont().pointSize(), 11);
        // With showPrintButton off, the print action is both hidden and disabled.
        QVERIFY(!w->printAction()->isVisible());
        QVERIFY(!w->printAction()->isEnabled());
        w->show();
        w->setGeometry(QRect(30, 40, 700, 500));
        QCOMPARE(openWindows().size(), 1);
        w->close();
        // Closing the window passes its geometry to storeGeometry. Only the size is compared,
        // because the window system may place the frame elsewhere.
        QCOMPARE(stored.size(), QSize(700, 500));
        QVERIFY(openWindows().isEmpty());
        // w is never deleted by name here. Pending deferred deletions are run instead.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void missingFolder()
    {
        Settings s;
        s.folder = QStringLiteral("/nonexistent/zp4/Help");
        HelpWindow w(s);
        QStringList errors;
        // A missing folder makes prepare fail with a single error that names the folder.
        QVERIFY(!w.prepare(&errors));
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains("/nonexistent/zp4/Help"));
    }

    void closeAllClosesEveryWindow()
    {
        Fixture fx;
        auto *a = new HelpWindow(fx.settings());
        auto *b = new HelpWindow(fx.settings());
        a->show();
        b->show();
        QCOMPARE(openWindows().size(), 2);
        // closeAll hides both windows and removes them from openWindows.
        closeAll();
        QVERIFY(openWindows().isEmpty());
        QVERIFY(!a->isVisible());
        QVERIFY(!b->isVisible());
    }
};

QTEST_MAIN(TestHelpViewer)
#include "tst_helpviewer.moc"
