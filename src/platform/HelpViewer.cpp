/*
 * Reads a help folder's contents and index XML files, resolves the links found in them and in
 * pages, and shows pages in a window with Contents, Index and Search tabs beside a text browser.
 * Every link goes through resolveSource or resolveLink, which sort it into a page inside the
 * folder, a web address for the system browser, a script handed to a callback, or a refusal.
 * HelpBrowser applies the same folder check to every resource it loads. prepare fills a window: it
 * picks the font, reads both files, and builds the tree and index list. Open windows are kept in a
 * registry of guarded pointers so closeAll can reach them.
 */
#include "platform/HelpViewer.h"

#include "platform/Modal.h"
#include "platform/RegularFile.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <QXmlStreamReader>

namespace HelpViewer {

namespace {

// The contents and index files are looked up under these fixed names in the help folder.
const QString kContentsFile = QStringLiteral("uhtoc.xml");
const QString kIndexFile = QStringLiteral("uhindex.xml");

// These item data roles hold a page's raw source, its resolved path (used to find the page in the
// tree when it is shown), and whether an item is a chapter.
constexpr int kSourceRole = Qt::UserRole;
constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kChapterRole = Qt::UserRole + 2;
// Caps how many matches highlight marks on one page.
constexpr int kMaxHighlights = 1000;

// A QPointer entry becomes null once its window is destroyed, and openWindows skips such entries.
QList<QPointer<HelpWindow>> &registry()
{
    static QList<QPointer<HelpWindow>> windows;
    return windows;
}

bool isWebScheme(const QString &scheme)
{
    // Only these four schemes count as web links. The comparison ignores case, so "HTTPS"
    // qualifies.
    const QString s = scheme.toLower();
    return s == QLatin1String("http") || s == QLatin1String("https") || s == QLatin1String("ftp")
        || s == QLatin1String("mailto");
}

// Any text holding the marker anywhere, in any case, is treated as a script rather than a page or
// an address.
bool isScript(const QString &text) { return text.contains(QLatin1String("UHScript:"), Qt::CaseInsensitive); }

// Opens an XML help file for reading, or says why it cannot.
bool openHelpFile(QFile &file, QString *error)
{
    const QString name = QFileInfo(file.fileName()).fileName();
    const QFileInfo info(file.fileName());
    // Existence is checked first so that a missing file gets its own message. A file larger than
    // maxFileBytes is refused after opening.
    if (!info.exists()) {
        *error = QStringLiteral("The help file \"%1\" is missing from the help folder.").arg(name);
        return false;
    }
    if (!RegularFile::openForReading(file)) {
        *error = QStringLiteral("The help file \"%1\" could not be read.").arg(name);
        return false;
    }
    if (file.size() > maxFileBytes) {
        *error = QStringLiteral("The help file \"%1\" is too large.").arg(name);
        return false;
    }
    return true;
}

bool xmlError(const QXmlStreamReader &xml, const QString &path, QString *error)
{
    *error = QStringLiteral("The help file \"%1\" is not valid XML (line %2: %3).")
                 .arg(QFileInfo(path).fileName())
                 .arg(xml.lineNumber())
                 .arg(xml.errorString());
    return false;
}

// Opens an XML help file and reads up to its root element, which must be
// <root>; kind names what the file should be in the message ("an index file").
bool startHelpXml(QFile &file, QXmlStreamReader &xml, const QString &root, const QString &kind, QString *error)
{
    if (!openHelpFile(file, error))
        return false;
    xml.setDevice(&file);
    // The first start element must be the expected root. An empty or malformed file fails here,
    // with the parser's line number and message.
    if (!xml.readNextStartElement())
        return xmlError(xml, file.fileName(), error);
    if (xml.name() != root) {
        *error = QStringLiteral("The help file \"%1\" is not %2 (its root element is <%3>, not <%4>).")
                     .arg(QFileInfo(file.fileName()).fileName(), kind, xml.name().toString(), root);
        return false;
    }
    return true;
}

QString attribute(const QXmlStreamReader &xml, const char *name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

} // namespace

// ---------------------------------------------------------------------------
// Files of the help folder

bool readContents(const QString &path, std::vector<ContentsEntry> *entries, QString *error)
{
    entries->clear();
    QFile file(path);
    QXmlStreamReader xml;
    if (!startHelpXml(file, xml, QStringLiteral("helpbook"), QStringLiteral("a contents file"), error))
        return false;
    // Built without recursion: the stack holds the child lists of the open chapters.
    std::vector<std::vector<ContentsEntry> *> open{entries};
    // Counts chapter elements skipped for lying deeper than maxContentsDepth. Their end tags are
    // absorbed by this count, so the open stack stays aligned.
    int tooDeep = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("chapter")) {
                // Once the stack holds more than maxContentsDepth lists (the top list plus one per
                // open chapter), a further chapter is not created. Its pages still land in the
                // deepest allowed chapter, because its children are read on.
                if (int(open.size()) > maxContentsDepth) {
                    ++tooDeep;
                    continue;
                }
                ContentsEntry chapter;
                chapter.chapter = true;
                chapter.name = attribute(xml, "name");
                open.back()->push_back(std::move(chapter));
                // The pointer into the parent's vector is taken after push_back. It stays valid
                // because only the newest chapter's list grows until that chapter closes.
                open.push_back(&open.back()->back().children);
            } else if (xml.name() == QLatin1String("page")) {
                ContentsEntry page;
                page.name = attribute(xml, "name");
                page.source = attribute(xml, "source");
                page.key = attribute(xml, "key");
                page.desc = attribute(xml, "desc");
                open.back()->push_back(std::move(page));
                // A page's own child elements are skipped, so pages never nest.
                xml.skipCurrentElement();
            } else {
                xml.skipCurrentElement();
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("chapter")) {
            // The end tag of a skipped chapter only lowers the count. The size check keeps a stray
            // end tag from popping the top list.
            if (tooDeep > 0)
                --tooDeep;
            else if (open.size() > 1)
                open.pop_back();
        }
    }
    if (xml.hasError()) {
        // On a parse error the partial tree is dropped, so callers never see half a file.
        entries->clear();
        return xmlError(xml, path, error);
    }
    return true;
}

bool readIndex(const QString &path, QList<IndexEntry> *entries, QString *error)
{
    entries->clear();
    QFile file(path);
    QXmlStreamReader xml;
    if (!startHelpXml(file, xml, QStringLiteral("helpindex"), QStringLiteral("an index file"), error))
        return false;
    // Only top-level topic elements are taken. Anything inside them, or with another name, is
    // skipped.
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("topic"))
            entries->append({attribute(xml, "name"), attribute(xml, "source")});
        xml.skipCurrentElement();
    }
    if (xml.hasError()) {
        entries->clear();
        return xmlError(xml, path, error);
    }
    return true;
}

QString decodeSource(const QString &source)
{
    // Only the escapes "%20" and "%26" are decoded, so "My%20Page.htm" becomes "My Page.htm". Any
    // other percent sequence is left as written.
    QString s = source;
    s.replace(QLatin1String("%20"), QLatin1String(" "));
    s.replace(QLatin1String("%26"), QLatin1String("&"));
    return s;
}

bool isInsideFolder(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    // The first check is textual. Folder "/h" and path "/h/../x" clean to "/x", which lacks the
    // "/h/" prefix. The added slash also keeps "/help2" from passing as inside "/help".
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    if (!target.startsWith(prefix))
        return false;
    const QFileInfo info(target);
    // A path that does not exist passes on the textual check alone. An existing path is also
    // checked after links are resolved.
    if (info.exists()) {
        // A symbolic link must not lead out of the folder either.
        const QString realRoot = QFileInfo(root).canonicalFilePath();
        const QString realTarget = info.canonicalFilePath();
        if (realRoot.isEmpty() || realTarget.isEmpty())
            return false;
        const QString realPrefix = realRoot.endsWith(QLatin1Char('/')) ? realRoot : realRoot + QLatin1Char('/');
        if (!realTarget.startsWith(realPrefix))
            return false;
    }
    return true;
}

Link resolveSource(const QString &folder, const QString &source)
{
    Link link;
    const QString s = source.trimmed();
    if (isScript(s)) {
        link.target = Target::Script;
        link.text = s;
        return link;
    }
    // A source counts as external only if it has no spaces and either contains "://" or starts
    // with "mailto:". A name like "a b.htm" stays local.
    const bool external = !s.contains(QLatin1Char(' '))
        && (s.contains(QLatin1String("://")) || s.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive));
    if (external) {
        // StrictMode rejects malformed addresses. A valid address whose scheme is not on the web
        // list leaves the link unresolved.
        const QUrl url(s, QUrl::StrictMode);
        if (url.isValid() && isWebScheme(url.scheme())) {
            link.target = Target::Browser;
            link.url = url;
        }
        return link; // any other scheme is refused
    }
    QString relative = decodeSource(s);
    // Text after the first "#" becomes the fragment, so "page.htm#top" gives path "page.htm" and
    // fragment "top". A bare "#top" names no page and is not resolved.
    const qsizetype hash = relative.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        link.fragment = relative.mid(hash + 1);
        relative.truncate(hash);
    }
    if (relative.isEmpty())
        return link;
    // Relative names are resolved from the help folder, not from the page currently shown.
    const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(relative));
    if (!isInsideFolder(folder, path))
        return link;
    link.target = Target::Page;
    link.path = path;
    return link;
}

Link resolveLink(const QString &folder, const QUrl &base, const QUrl &url)
{
    Link link;
    // The script marker wins over any scheme, and the whole URL text goes to the script callback.
    if (isScript(url.toString())) {
        link.target = Target::Script;
        link.text = url.toString();
        return link;
    }
    if (isWebScheme(url.scheme())) {
        link.target = Target::Browser;
        link.url = url;
        return link;
    }
    // Apart from web schemes, only file URLs and relative URLs go further. A relative link
    // resolves against the page it was clicked on.
    if (!url.scheme().isEmpty() && url.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return link;
    const QUrl absolute = url.isRelative() ? base.resolved(url) : url;
    if (!absolute.isLocalFile())
        return link;
    const QString path = QDir::cleanPath(absolute.toLocalFile());
    if (!isInsideFolder(folder, path))
        return link;
    link.target = Target::Page;
    link.path = path;
    link.fragment = absolute.fragment();
    return link;
}

QString pageText(const QString &path)
{
    QFile file(path);
    // An unreadable or oversized page yields empty text, so a search simply finds nothing in it.
    if (!RegularFile::openForReading(file) || file.size() > maxFileBytes)
        return QString();
    const QString text = QString::fromUtf8(file.readAll());
    const QString suffix = QFileInfo(path).suffix().toLower();
    // HTML pages are searched by their visible text, so markup and tag names never match.
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        return QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

// ---------------------------------------------------------------------------
// The page browser: loads nothing from outside the help folder, and shows
// ".txt" pages as plain text.

class HelpBrowser : public QTextBrowser {
public:
    HelpBrowser(const QString &folder, QWidget *parent) : QTextBrowser(parent), m_folder(folder)
    {
        // The browser follows no links itself. anchorClicked hands each link to the window, which
        // resolves it.
        setOpenLinks(false);
        setOpenExternalLinks(false);
    }

    QVariant loadResource(int type, const QUrl &name) override
    {
        // Relative names, such as images, resolve against the page shown. Anything not a regular
        // local file inside the folder, or larger than maxFileBytes, yields an empty QVariant.
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (!url.isLocalFile())
            return QVariant();
        const QString path = QDir::cleanPath(url.toLocalFile());
        const QFileInfo info(path);
        if (!isInsideFolder(m_folder, path) || !info.isFile() || info.size() > maxFileBytes)
            return QVariant();
        // A ".txt" page is escaped and wrapped in pre, so its text shows as written instead of
        // being read as HTML.
        if (type == QTextDocument::HtmlResource && info.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
            QFile file(path);
            if (!RegularFile::openForReading(file))
                return QVariant();
            return QStringLiteral("<html><body><pre>%1</pre></body></html>")
                .arg(QString::fromUtf8(file.readAll()).toHtmlEscaped());
        }
        // The base class loads from the cleaned local path, not from the name as given.
        return QTextBrowser::loadResource(type, QUrl::fromLocalFile(path));
    }

private:
    QString m_folder;
};

// ---------------------------------------------------------------------------
// The help window

HelpWindow::HelpWindow(const Settings &settings, QWidget *parent) : QMainWindow(parent), m_settings(settings)
{
    // The window deletes itself when closed. The registry holds it until then.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(settings.title);
    registry().append(this);

    QStyle *st = style();
    QToolBar *bar = addToolBar(QStringLiteral("Navigation"));
    bar->setMovable(false);
    m_back = bar->addAction(st->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    m_forward = bar->addAction(st->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"));
    m_home = bar->addAction(st->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Home"));
    m_print = bar->addAction(QStringLiteral("Print"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);
    m_print->setShortcut(QKeySequence::Print);
    // Back and Forward start disabled, then follow the browser's history through the signals
    // connected below.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);

    auto *splitter = new QSplitter(this);
    m_tabs = new QTabWidget(splitter);

    m_tree = new QTreeWidget;
    m_tree->setHeaderHidden(true);
    m_tabs->addTab(m_tree, QStringLiteral("Contents"));

    auto *indexPage = new QWidget;
    auto *indexLayout = new QVBoxLayout(indexPage);
    m_indexFilter = new QLineEdit;
    m_indexFilter->setPlaceholderText(QStringLiteral("Type a keyword"));
    m_index = new QListWidget;
    indexLayout->addWidget(m_indexFilter);
    indexLayout->addWidget(m_index);
    m_tabs->addTab(indexPage, QStringLiteral("Index"));

    auto *searchPage = new QWidget;
    auto *searchLayout = new QVBoxLayout(searchPage);
    auto *searchRow = new QHBoxLayout;
    m_searchField = new QLineEdit;
    auto *searchButton = new QPushButton(QStringLiteral("Search"));
    searchRow->addWidget(m_searchField);
    searchRow->addWidget(searchButton);
    m_results = new QListWidget;
    searchLayout->addLayout(searchRow);
    searchLayout->addWidget(m_results);
    m_tabs->addTab(searchPage, QStringLiteral("Search"));

    m_browser = new HelpBrowser(settings.folder, splitter);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 580});
    setCentralWidget(splitter);
    statusBar();

    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(m_home, &QAction::triggered, this, &HelpWindow::goHome);
    connect(m_print, &QAction::triggered, this, &HelpWindow::print);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::onSourceChanged);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::onAnchorClicked);

    // Chapters only expand. A page opens its raw source, which is resolved again at click time.
    auto openItem = [this](QTreeWidgetItem *item) {
        if (item && !item->data(0, kChapterRole).toBool())
            openSource(item->data(0, kSourceRole).toString());
    };
    connect(m_tree, &QTreeWidget::itemClicked, this, openItem);
    connect(m_tree, &QTreeWidget::itemActivated, this, openItem);
    connect(m_tree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { item->setIcon(0, m_settings.iconCategoryOpen); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *item) { item->setIcon(0, m_settings.iconCategory); });

    auto openListItem = [this](QListWidgetItem *item) {
        if (item)
            openSource(item->data(kSourceRole).toString());
    };
    connect(m_index, &QListWidget::itemClicked, this, openListItem);
    connect(m_index, &QListWidget::itemActivated, this, openListItem);
    connect(m_indexFilter, &QLineEdit::textChanged, this, &HelpWindow::filterIndex);
    connect(m_indexFilter, &QLineEdit::returnPressed, this, [this] {
        // Return opens the first entry that the filter left visible.
        for (int row = 0; row < m_index->count(); ++row)
            if (!m_index->item(row)->isHidden()) {
                openSource(m_index->item(row)->data(kSourceRole).toString());
                return;
            }
    });

    connect(m_results, &QListWidget::itemClicked, this, &HelpWindow::openSearchResult);
    connect(m_results, &QListWidget::itemActivated, this, &HelpWindow::openSearchResult);
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { search(m_searchField->text()); });
    connect(searchButton, &QPushButton::clicked, this, [this] { search(m_searchField->text()); });

    // Our own default size, centred on the screen.
    resize(820, 580);
    // The window is centred on the primary screen when there is one; otherwise it keeps its
    // default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The destructor also removes the entry, which covers a window destroyed without a close event.
HelpWindow::~HelpWindow() { registry().removeAll(this); }

QTextBrowser *HelpWindow::browser() const { return m_browser; }

QFont HelpWindow::listFont() const { return m_tabs->font(); }

bool HelpWindow::prepare(QStringList *errors)
{
    QString family;
    // The family falls back from the configured name to the alternative, then to the system's
    // general font. A size of 0 or less keeps the family's default size.
    if (!m_settings.fontName.isEmpty() && QFontDatabase::hasFamily(m_settings.fontName))
        family = m_settings.fontName;
    else if (!m_settings.altFont.isEmpty() && QFontDatabase::hasFamily(m_settings.altFont))
        family = m_settings.altFont;
    else
        family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont font(family);
    if (m_settings.fontSize > 0)
        font.setPointSize(m_settings.fontSize);
    m_tabs->setFont(font);
    statusBar()->setFont(font);

    m_print->setVisible(m_settings.showPrintButton);
    m_print->setEnabled(m_settings.showPrintButton);

    if (m_settings.folder.isEmpty() || !QFileInfo(m_settings.folder).isDir()) {
        errors->append(QStringLiteral("The help folder was not found:\n%1")
                           .arg(QDir::toNativeSeparators(m_settings.folder)));
        return false;
    }
    const QDir dir(m_settings.folder);
    QString error;
    bool ok = true;
    // Both files are read even if the first fails, so every error is reported at once. Either
    // failure leaves the tree and index unfilled.
    if (!readContents(dir.filePath(kContentsFile), &m_contents, &error)) {
        errors->append(error);
        ok = false;
    }
    if (!readIndex(dir.filePath(kIndexFile), &m_indexEntries, &error)) {
        errors->append(error);
        ok = false;
    }
    if (!ok)
        return false;

    // Both views are cleared before refilling, so a repeated prepare does not duplicate entries.
    m_tree->clear();
    buildContents(nullptr, m_contents);
    m_index->clear();
    for (const IndexEntry &entry : std::as_const(m_indexEntries)) {
        auto *item = new QListWidgetItem(entry.name, m_index);
        item->setData(kSourceRole, entry.source);
    }
    m_tabs->setCurrentIndex(0);
    return true;
}

void HelpWindow::buildContents(QTreeWidgetItem *parent, const std::vector<ContentsEntry> &entries)
{
    for (const ContentsEntry &entry : entries) {
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, entry.name);
        item->setData(0, kChapterRole, entry.chapter);
        if (entry.chapter) {
            item->setIcon(0, m_settings.iconCategory);
            buildContents(item, entry.children); // depth is capped when read
        } else {
            item->setIcon(0, m_settings.iconPage);
            item->setData(0, kSourceRole, entry.source);
            if (!entry.desc.isEmpty())
                item->setToolTip(0, entry.desc);
            // The resolved path is stored so selectInContents can find this item however the page
            // comes to be shown.
            const Link link = resolveSource(m_settings.folder, entry.source);
            if (link.target == Target::Page)
                item->setData(0, kPathRole, link.path);
        }
    }
}

void HelpWindow::showPage(const QString &path, const QString &fragment)
{
    const QString clean = QDir::cleanPath(path);
    // Pages outside the folder, or that are not regular files, are ignored without a message.
    // Asking for the URL already shown does nothing.
    if (!isInsideFolder(m_settings.folder, clean) || !QFileInfo(clean).isFile())
        return;
    QUrl url = QUrl::fromLocalFile(clean);
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    if (url == m_browser->source())
        return;
    const bool text = QFileInfo(clean).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
    // A text page is loaded as an HTML resource so that HelpBrowser can wrap it. For other pages
    // the browser picks the type.
    m_browser->setSource(url, text ? QTextDocument::HtmlResource : QTextDocument::UnknownResource);
}

void HelpWindow::goHome()
{
    // The home page is named relative to the help folder. If it is empty, Home does nothing.
    if (!m_settings.homePage.isEmpty())
        showPage(QDir(m_settings.folder).filePath(m_settings.homePage));
}

void HelpWindow::openSource(const QString &source) { follow(resolveSource(m_settings.folder, source)); }

void HelpWindow::follow(const Link &link)
{
    switch (link.target) {
    case Target::Page:
        showPage(link.path, link.fragment);
        break;
    case Target::Browser:
        Modal::openUrl(link.url);
        break;
    case Target::Script:
        // A script runs only if a callback was given.
        if (m_settings.runScript)
            m_settings.runScript(link.text);
        break;
    case Target::Refused:
        statusBar()->showMessage(QStringLiteral("That link leads outside the help and was not opened."), 5000);
        break;
    }
}

void HelpWindow::onAnchorClicked(const QUrl &url) { follow(resolveLink(m_settings.folder, m_browser->source(), url)); }

void HelpWindow::onSourceChanged(const QUrl &url)
{
    // Highlights from a search belong to the page being left, so they are cleared whenever the
    // page changes.
    m_browser->setExtraSelections({});
    selectInContents(url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString());
}

QString HelpWindow::currentPage() const
{
    const QUrl url = m_browser->source();
    return url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
}

void HelpWindow::selectInContents(const QString &path)
{
    if (path.isEmpty())
        return;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        // Items are matched by their stored resolved path. The first match is selected and its
        // chapters are expanded.
        if ((*it)->data(0, kPathRole).toString() == path) {
            for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
                p->setExpanded(true);
            m_tree->setCurrentItem(*it);
            m_tree->scrollToItem(*it);
            return;
        }
    }
}

void HelpWindow::filterIndex(const QString &text)
{
    const QString needle = text.trimmed();
    for (int row = 0; row < m_index->count(); ++row) {
        QListWidgetItem *item = m_index->item(row);
        // An empty filter shows every entry. Otherwise an entry stays if it holds the text in any
        // case, so "log" keeps both "Logon" and "Catalog".
        item->setHidden(!needle.isEmpty() && !item->text().contains(needle, Qt::CaseInsensitive));
    }
}

void HelpWindow::search(const QString &text)
{
    m_results->clear();
    // The trimmed text is kept so that openSearchResult can highlight it later.
    m_lastSearch = text.trimmed();
    if (m_lastSearch.isEmpty())
        return;
    QHash<QString, QString> texts;
    // Pages in contents order, without recursion.
    std::vector<const ContentsEntry *> pending;
    // Entries are pushed in reverse, so popping yields contents order, depth first. Chapter A with
    // pages a1 and a2, followed by page B, yields a1, a2, B.
    for (auto it = m_contents.rbegin(); it != m_contents.rend(); ++it)
        pending.push_back(&*it);
    while (!pending.empty()) {
        const ContentsEntry *entry = pending.back();
        pending.pop_back();
        if (entry->chapter) {
            for (auto it = entry->children.rbegin(); it != entry->children.rend(); ++it)
                pending.push_back(&*it);
            continue;
        }
        // Name, key and description are checked first. Page text is read only when they miss and
        // full-text search is on.
        bool found = entry->name.contains(m_lastSearch, Qt::CaseInsensitive)
            || entry->key.contains(m_lastSearch, Qt::CaseInsensitive)
            || entry->desc.contains(m_lastSearch, Qt::CaseInsensitive);
        if (!found && m_settings.fullTextSearch) {
            const Link link = resolveSource(m_settings.folder, entry->source);
            if (link.target == Target::Page) {
                // Each page file is read at most once per search, even when several entries point
                // to it.
                auto cached = texts.constFind(link.path);
                if (cached == texts.constEnd())
                    cached = texts.insert(link.path, pageText(link.path));
                found = cached->contains(m_lastSearch, Qt::CaseInsensitive);
            }
        }
        if (found) {
            auto *item = new QListWidgetItem(m_settings.iconPage, entry->name, m_results);
            item->setData(kSourceRole, entry->source);
        }
    }
    if (m_results->count() == 0)
        statusBar()->showMessage(QStringLiteral("No page holds \"%1\".").arg(m_lastSearch), 5000);
    else
        statusBar()->clearMessage();
}

void HelpWindow::openSearchResult(QListWidgetItem *item)
{
    if (!item)
        return;
    openSource(item->data(kSourceRole).toString());
    // Matches are marked only when full-text search is on and highlights are enabled.
    if (m_settings.fullTextSearch && m_settings.searchHighlights)
        highlight(m_lastSearch);
}

void HelpWindow::highlight(const QString &text)
{
    QList<QTextEdit::ExtraSelection> selections;
    if (!text.isEmpty()) {
        QTextDocument *doc = m_browser->document();
        QTextCursor cursor(doc);
        // Each find continues from the last match, so "ab" in "ababab" gives three marks, up to
        // kMaxHighlights.
        while (selections.size() < kMaxHighlights) {
            cursor = doc->find(text, cursor);
            if (cursor.isNull())
                break;
            QTextEdit::ExtraSelection selection;
            selection.cursor = cursor;
            selection.format.setBackground(QColor(255, 235, 80));
            selection.format.setForeground(Qt::black);
            selections.append(selection);
        }
    }
    m_browser->setExtraSelections(selections);
}

void HelpWindow::print()
{
    // The slot checks the setting itself, so nothing prints while printing is switched off,
    // whatever triggers the action.
    if (!m_settings.showPrintButton)
        return;
    // refusesModal lets the program forbid the print dialog at this moment.
    if (m_settings.refusesModal && m_settings.refusesModal())
        return;
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print Help Page"));
    // Only an accepted dialog prints, and it prints the page currently shown.
    if (Modal::exec(&dialog) == QDialog::Accepted)
        m_browser->document()->print(&printer);
}

void HelpWindow::storeGeometry()
{
    if (m_settings.storeGeometry)
        m_settings.storeGeometry(geometry());
}

void HelpWindow::closeEvent(QCloseEvent *event)
{
    // Geometry is stored, and the window leaves the registry, before the base handler runs. With
    // WA_DeleteOnClose the window is then deleted.
    storeGeometry();
    registry().removeAll(this);
    QMainWindow::closeEvent(event);
}

void HelpWindow::changeEvent(QEvent *event)
{
    // Storing geometry whenever the window loses activation keeps the saved value current between
    // closes.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        storeGeometry();
    QMainWindow::changeEvent(event);
}

QList<HelpWindow *> openWindows()
{
    QList<HelpWindow *> windows;
    for (const QPointer<HelpWindow> &w : std::as_const(registry()))
        if (w)
            windows.append(w.data());
    return windows;
}

void closeAll()
{
    // A copy is taken first, since each close removes its window from the registry.
    const QList<HelpWindow *> windows = openWindows();
    for (HelpWindow *w : windows)
        w->close();
}

} // namespace HelpViewer
