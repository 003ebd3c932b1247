#pragma once
// Our HTML help viewer: a help window with a contents tree, an index and a
// full-text search read from a help folder, a page browser with Back,
// Forward, Home and Print.
//
// The help folder holds the pages (".htm", ".html" or ".txt") and two XML
// files:
//  - the contents (root <helpbook>): nested <chapter name="..."> elements and
//    <page name="..." source="..." key="..." desc="..."> entries;
//  - the index (root <helpindex>): <topic name="..." source="..."> entries.
// A source is a path relative to the folder with "/" between names, where
// "%20" stands for a blank and "%26" for "&". Pages never leave the folder:
// a source or link that resolves outside it is refused. Web addresses
// (http, https, ftp, mailto) go to the desktop's browser; other schemes are
// refused.
#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <vector>

class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

namespace HelpViewer {

// ---- the help folder's files (no window needed) ----

struct ContentsEntry {
    bool chapter = false;
    QString name;
    QString source;   // pages only
    QString key;      // search words (pages only)
    QString desc;     // description (pages only)
    std::vector<ContentsEntry> children;
};

struct IndexEntry {
    QString name;
    QString source;
};

// Chapters nested deeper than this hang their entries on the deepest kept one.
constexpr int maxContentsDepth = 32;
// Help files larger than this are not read.
constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

// Reads the contents file. On a missing, unreadable or invalid file returns
// false and says why in *error.
bool readContents(const QString &path, std::vector<ContentsEntry> *entries, QString *error);
// Reads the index file, likewise.
bool readIndex(const QString &path, QList<IndexEntry> *entries, QString *error);

// "%20" -> blank, "%26" -> "&".
QString decodeSource(const QString &source);

enum class Target {
    Page,     // a file in the help folder: path (+ fragment)
    Browser,  // a web address for the desktop's browser: url
    Script,   // a "UHScript:" entry: handed to the script hook
    Refused   // anything else: leaves the folder, or an unsupported scheme
};

struct Link {
    Target target = Target::Refused;
    QString path;      // Page: absolute, cleaned path
    QString fragment;  // Page: anchor within the page, if any
    QUrl url;          // Browser
    QString text;      // Script: the entry as written
};

// Where a contents or index entry's source leads.
Link resolveSource(const QString &folder, const QString &source);
// Where a link clicked in the page `base` leads.
Link resolveLink(const QString &folder, const QUrl &base, const QUrl &link);
// Whether a path lies inside the folder (after cleaning, and after resolving
// symbolic links when it exists).
bool isInsideFolder(const QString &folder, const QString &path);

// The plain text of a page file, for the full-text search ("" when unreadable).
QString pageText(const QString &path);

// ---- the help window ----

struct Settings {
    QString folder;        // absolute path of the help folder
    QString homePage;      // file name of the Home page in the folder
    QString title;
    QString fontName;      // font of lists, fields and status line ...
    QString altFont;       // ... or this one when the first is not installed
    int fontSize = 11;
    QIcon iconCategory;
    QIcon iconCategoryOpen;
    QIcon iconPage;
    bool fullTextSearch = true;
    bool searchHighlights = true;
    bool showPrintButton = true;
    bool autoSet = true;   // keep our own default geometry; else apply storedGeometry
    QRect storedGeometry;
    std::function<void(const QRect &)> storeGeometry;   // called on deactivate and close
    std::function<void(const QString &)> runScript;     // "UHScript:" entries
    // Asked before a modal dialog (Print) opens: true, after its own beep,
    // when none may open now (a modal loop would hold a running radio action).
    std::function<bool()> refusesModal;
};

class HelpBrowser;

class HelpWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpWindow(const Settings &settings, QWidget *parent = nullptr);
    ~HelpWindow() override;

    // Applies fonts and the print button and reads the contents and the index.
    // Returns false with one message per problem (missing folder; each
    // missing or invalid XML file).
    bool prepare(QStringList *errors);

    // Shows a page file of the help folder (absolute path, optional anchor).
    // A missing page shows nothing and says nothing.
    void showPage(const QString &path, const QString &fragment = QString());
    void goHome();
    // Follows a contents, index or search entry's source.
    void openSource(const QString &source);
    // Fills the Search tab's results with the pages that hold the text.
    void search(const QString &text);

    // The page shown (absolute path), or "" when none.
    QString currentPage() const;
    // The font that the lists, fields and status line use.
    QFont listFont() const;

    QTabWidget *tabs() const { return m_tabs; }
    QTreeWidget *contentsTree() const { return m_tree; }
    QListWidget *indexList() const { return m_index; }
    QLineEdit *indexFilter() const { return m_indexFilter; }
    QLineEdit *searchField() const { return m_searchField; }
    QListWidget *searchResults() const { return m_results; }
    QTextBrowser *browser() const;
    QAction *backAction() const { return m_back; }
    QAction *forwardAction() const { return m_forward; }
    QAction *homeAction() const { return m_home; }
    QAction *printAction() const { return m_print; }
    const Settings &settings() const { return m_settings; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildContents(QTreeWidgetItem *parent, const std::vector<ContentsEntry> &entries);
    void selectInContents(const QString &path);
    void onSourceChanged(const QUrl &url);
    void onAnchorClicked(const QUrl &url);
    void follow(const Link &link);
    void openSearchResult(QListWidgetItem *item);
    void filterIndex(const QString &text);
    void highlight(const QString &text);
    void print();
    void storeGeometry();

    Settings m_settings;
    std::vector<ContentsEntry> m_contents;
    QList<IndexEntry> m_indexEntries;
    QTabWidget *m_tabs = nullptr;
    QTreeWidget *m_tree = nullptr;
    QListWidget *m_index = nullptr;
    QLineEdit *m_indexFilter = nullptr;
    QLineEdit *m_searchField = nullptr;
    QListWidget *m_results = nullptr;
    HelpBrowser *m_browser = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_home = nullptr;
    QAction *m_print = nullptr;
    QString m_lastSearch;
};

// Every help window that is open (not yet closed), oldest first.
QList<HelpWindow *> openWindows();
// Closes every open help window.
void closeAll();

} // namespace HelpViewer
