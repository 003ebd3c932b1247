// The main window's form: controls, captions, sizes, states, tabs, the macro
// grid, the non-visual controls and how the controls follow a resize.
#include "app/EasyPrefs.h"
#include "app/Locks.h"
#include "app/Window1.h"
#include "connection/PortSelection.h"
#include "link/DataIO.h"
#include "support/TestHooks.h"

#include <QMenuBar>
#include <QProcess>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {
// Which tab each control of the tab panel belongs to.
const QHash<QString, int> &TabOf()
{
    // Built once on first use. The number is the TabPanel1 page index: 0 Port, 1 Firmware, 2
    // Configuration, 3 Command Tester, as tabs() checks against the captions. A name missing here,
    // or put on the wrong page, fails tabs() for every page, and the count of managed controls
    // there depends on this table's size.
    static const QHash<QString, int> tabs = [] {
        QHash<QString, int> t;
        for (const char *n : {"StaticText18", "SerialPortMenu", "PortCheck", "PortField", "RefreshPortButton",
                              "TestCommunicationsButton", "IPField", "IPLabel", "PortLabel", "PortNumField",
                              "NetworkCB", "InvalidIPLabel", "InvalidPortLabel"})
            t.insert(QString::fromLatin1(n), 0);
        for (const char *n : {"StaticText1", "GroupBox2", "DefaultButton", "BrowseButton", "FolderPath",
                              "StaticText21", "StaticText22", "CheckNewFilesGroup", "GetRevButton",
                              "CopyNewFilesButton", "Firmwareversionstext", "StaticText23", "GroupBox1",
                              "DownloadGroup", "MCUinstalledText", "StaticText6", "MCUavailableText",
                              "SendZP4Button", "StaticText5", "StatusField"})
            t.insert(QString::fromLatin1(n), 1);
        for (const char *n : {"SaveConfigButton", "RestoreConfigButton", "EditBannerButton", "EditCWMemoriesButton"})
            t.insert(QString::fromLatin1(n), 2);
        for (const char *n : {"GroupBox3", "StaticText19", "TesterTermField", "TesterField", "EditMacrosButton",
                              "ClearTextButton"})
            t.insert(QString::fromLatin1(n), 3);
        // The 16 macro buttons are found by object name, CommandMacroButton_0 to
        // CommandMacroButton_15. They sit inside GroupBox3 (checked in macroGrid), so they belong
        // to page 3 with it.
        for (int i = 0; i < 16; ++i)
            t.insert(QStringLiteral("CommandMacroButton_%1").arg(i), 3);
        return t;
    }();
    return tabs;
}

// Gives the one text each control kind shows, so a single text column in controls_data covers
// labels, buttons, check boxes, fields and group titles. Kinds not listed, such as the QComboBox
// and the QTabWidget, give an empty string, which is why their rows expect "".
QString TextOf(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *t = qobject_cast<QTextEdit *>(w))
        return t->toPlainText();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    return QString();
}
} // namespace

// One window, made in initTestCase, serves every slot, and Qt runs the slots in the order they are
// declared here. Later slots rely on earlier ones: controls() and propertyDefaults expect the
// state before Event_Open, and openSetsButtonHeightsAndTitle then changes button heights to 25.
// Slots that move, resize or switch tabs put things back before they end.
class TestForm : public QObject {
    Q_OBJECT
    Window1Class *w = nullptr;
    // The temporary home is removed when the test object goes. savedHome holds the real HOME so
    // that cleanupTestCase can restore it.
    QTemporaryDir home;
    QByteArray savedHome;

    // Searches the whole tree under the content area by object name, through tab pages and group
    // boxes. It returns null when no control has that name.
    QWidget *Control(const QString &name) { return w->centralwidget->findChild<QWidget *>(name); }

private slots:
    void initTestCase()
    {
        TestHooks::install();
        Globals::reset();
        // The open sequence runs here in a home of its own, with the licence
        // text in place, the agreement accepted earlier and no serial port.
        savedHome = qgetenv("HOME");
        // HOME must point at the temporary folder before Window1() is created, so the window and
        // EasyPrefs::reset read the preferences written below and not the user's own.
        qputenv("HOME", home.path().toLocal8Bit());
        QDir(home.path()).mkpath(QStringLiteral("Help"));
        Globals::appHelpFolder = home.filePath(QStringLiteral("Help"));
        QFile license(home.filePath(QStringLiteral("Help/License.rtf")));
        QVERIFY(license.open(QIODevice::WriteOnly) && license.write("{\\rtf1 licence}") > 0);
        QFile prefs(home.filePath(QStringLiteral(".ZP4UtilPrefs")));
        QVERIFY(prefs.open(QIODevice::WriteOnly) && prefs.write("First\n1\nPortName\nnone\n") > 0);
        license.close();
        prefs.close();
        EasyPrefs::reset();
        // Port listing is replaced by a single entry, so the form does not depend on the ports of
        // the machine running the test. cleanupTestCase passes nullptr to remove this replacement.
        PortSelection::SetCatalogueForTests([] { return QList<PortSelection::Port>{{"ttyS0", "/dev/ttyS0"}}; });
        w = Window1();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void cleanupTestCase()
    {
        delete Window1Class::instance();
        PortSelection::SetCatalogueForTests(nullptr);
        // Set after the window is deleted, then HOME is put back as it was.
        QApplication::setQuitOnLastWindowClosed(false);
        qputenv("HOME", savedHome);
    }

    void windowSettings()
    {
        QCOMPARE(w->windowTitle(), QStringLiteral("Halvex ZP4 Utility"));
        // The content area has the design size of 600 x 480; the window is larger because of the
        // menu bar. Trying 300 x 200 checks that this size is also the smallest allowed.
        QCOMPARE(w->centralwidget->size(), QSize(600, 480));
        QCOMPARE(w->maximumSize(), QSize(32000, 32000));
        QVERIFY(w->menuBar()->isVisible());
        // Not smaller than 600 x 480.
        w->resize(300, 200);
        // A short wait lets the event loop process the resize before sizes are read.
        QTest::qWait(1);
        QCOMPARE(w->centralwidget->size(), QSize(600, 480));
    }

    void controls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hidden");
        // When points is nonzero, controls() compares font().pixelSize() with it. When it is 0,
        // the control's pointSize must equal the application default.
        QTest::addColumn<int>("points");   // 0: the default size

        // The row's data tag is the control's object name, and controls() looks the control up
        // with QTest::currentDataTag(). A row name must therefore match objectName exactly.
        auto row = [](const char *name, const char *kind, QRect r, const char *text, bool enabled, bool hidden,
                      int points) {
            QTest::newRow(name) << QString::fromLatin1(kind) << r << QString::fromUtf8(text) << enabled << hidden
                                << points;
        };
        row("TabPanel1", "QTabWidget", {8, 0, 583, 460}, "", true, false, 0);
        // The status line is hidden from the start and uses an 11-pixel font. tabs() checks that
        // setting its text does not show it.
        row("DisplayStatus", "QLabel", {8, 462, 549, 18}, "Ready", true, true, 11);
        // Port
        row("StaticText18", "QLabel", {89, 90, 311, 20}, "Choose Serial Port connected to ZP4:", true, false, 0);
        // (the menu is 30 high, the check box and the field shown, once open)
        row("SerialPortMenu", "QComboBox", {89, 122, 142, 30}, "", true, false, 0);
        row("PortCheck", "QCheckBox", {88, 170, 19, 20}, "", true, false, 0);
        row("PortField", "QLineEdit", {112, 169, 117, 20}, "/dev/ttyUSB0", true, false, 0);
        row("RefreshPortButton", "QPushButton", {296, 123, 160, 20}, "Refresh Port List", true, false, 0);
        row("TestCommunicationsButton", "QPushButton", {296, 169, 160, 20}, "Test Communications", true, false, 0);
        row("IPField", "QLineEdit", {109, 272, 123, 22}, "192.168.1.1", false, true, 0);
        row("IPLabel", "QLabel", {88, 274, 23, 20}, "IP:", false, true, 0);
        row("PortLabel", "QLabel", {241, 275, 31, 20}, "Port:", false, true, 0);
        row("PortNumField", "QLineEdit", {276, 273, 66, 22}, "8899", false, true, 0);
        row("NetworkCB", "QCheckBox", {89, 240, 173, 20}, "Network RS232 Server", true, true, 12);
        row("InvalidIPLabel", "QLabel", {109, 296, 100, 20}, "Invalid IP!", false, true, 0);
        row("InvalidPortLabel", "QLabel", {276, 296, 100, 20}, "Invalid Port!", false, true, 0);
        // Firmware
        row("StaticText1", "QLabel", {37, 33, 149, 20}, "Folder Location", true, false, 12);
        row("GroupBox2", "QGroupBox", {27, 49, 546, 78}, "", true, false, 0);
        row("DefaultButton", "QPushButton", {380, 60, 80, 20}, "Default", true, false, 0);
        row("BrowseButton", "QPushButton", {482, 60, 80, 20}, "Browse", true, false, 0);
        row("FolderPath", "QLineEdit", {35, 92, 525, 22}, "", true, false, 0);
        row("StaticText21", "QLabel", {37, 69, 213, 20}, "Local folder for firmware files:", true, false, 12);
        row("StaticText22", "QLabel", {37, 136, 149, 20}, "Check for New Files", true, false, 12);
        row("CheckNewFilesGroup", "QGroupBox", {27, 152, 546, 51}, "", true, false, 0);
        row("GetRevButton", "QPushButton", {35, 168, 192, 20}, "Check Version Now", true, false, 0);
        row("CopyNewFilesButton", "QPushButton", {352, 168, 210, 20}, "Copy New Files from Halvex", true, false, 0);
        row("Firmwareversionstext", "QLabel", {37, 212, 149, 20}, "Firmware Revisions", true, false, 12);
        row("StaticText23", "QLabel", {37, 307, 112, 20}, "Activity Log", true, false, 12);
        row("GroupBox1", "QGroupBox", {27, 348, 546, 103}, "", true, false, 0);
        row("DownloadGroup", "QGroupBox", {27, 228, 546, 67}, "", true, false, 0);
        row("MCUinstalledText", "QLabel", {82, 260, 66, 20}, "??.??", true, false, 12);
        row("StaticText6", "QLabel", {188, 238, 70, 20}, "Available", true, false, 12);
        row("MCUavailableText", "QLabel", {193, 260, 55, 20}, "missing", true, false, 12);
        row("SendZP4Button", "QPushButton", {352, 248, 210, 20}, "Send Firmware to ZP4", false, false, 0);
        row("StaticText5", "QLabel", {74, 238, 101, 20}, "Installed in ZP4", true, false, 12);
        row("StatusField", "QTextEdit", {28, 324, 532, 116}, "", true, false, 12);
        // Configuration
        row("SaveConfigButton", "QPushButton", {145, 71, 230, 20}, "Save ZP4 Configuration...", false, false, 0);
        row("RestoreConfigButton", "QPushButton", {145, 112, 230, 20}, "Restore ZP4 Configuration...", false, false, 0);
        row("EditBannerButton", "QPushButton", {145, 193, 230, 20}, "Edit Power On Banner...", false, false, 0);
        row("EditCWMemoriesButton", "QPushButton", {145, 152, 230, 20}, "Edit CW Memories...", false, false, 0);
        // Command Tester
        row("GroupBox3", "QGroupBox", {15, 97, 568, 163}, "", true, false, 0);
        // The label and the command field move 5 pixels down when they open.
        row("StaticText19", "QLabel", {24, 45, 447, 20}, "Enter ZP4 Command. RETURN key or \";\" sends:", true, false, 0);
        row("TesterTermField", "QTextEdit", {15, 272, 568, 171}, "", true, false, 0);
        row("TesterField", "QLineEdit", {15, 69, 568, 25}, "", true, false, 0);
        row("EditMacrosButton", "QPushButton", {391, 37, 90, 20}, "Edit Macros", true, false, 0);
        row("ClearTextButton", "QPushButton", {493, 37, 90, 20}, "Clear", true, false, 0);
    }

    void controls()
    {
        QFETCH(QString, kind);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        QFETCH(bool, hidden);
        QFETCH(int, points);
        QWidget *c = Control(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(c);
        // inherits() compares class names, so a subclass of the expected kind also passes.
        QVERIFY(c->inherits(kind.toLatin1().constData()));
        QCOMPARE(TextOf(c), text);
        QCOMPARE(c->isEnabled(), enabled);
        QCOMPARE(c->isHidden(), hidden);
        // Form text sizes are pixels (points of 1/72 inch), so text fits its box.
        if (points)
            QCOMPARE(c->font().pixelSize(), points);
        else
            QCOMPARE(c->font().pointSize(), QApplication::font().pointSize());
        // Designed in window coordinates: the control sits there in the
        // window's content area, whatever tab page or group box holds it.
        QCOMPARE(w->FormLocks->WindowRect(c), rect);
        QCOMPARE(c->size(), rect.size());
        QCOMPARE(c->mapTo(w->centralwidget, QPoint(0, 0)), rect.topLeft());
        // Outside text never renders as markup.
        if (auto *label = qobject_cast<QLabel *>(c))
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void textDetails()
    {
        // The four section headings are blue and wrap. The two invalid-input labels are red and
        // can be selected with the mouse.
        const QColor blue(0, 70, 215), red(255, 0, 0);
        for (const char *n : {"StaticText1", "StaticText22", "Firmwareversionstext", "StaticText23"}) {
            auto *label = qobject_cast<QLabel *>(Control(QString::fromLatin1(n)));
            QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), blue);
            QVERIFY(label->wordWrap());
        }
        for (const char *n : {"InvalidIPLabel", "InvalidPortLabel"}) {
            auto *label = qobject_cast<QLabel *>(Control(QString::fromLatin1(n)));
            QCOMPARE(label->palette().color(QPalette::Active, QPalette::WindowText), red);
            QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
        QVERIFY(w->MCUinstalledText->alignment() & Qt::AlignHCenter);
        QCOMPARE(w->FolderPath->toolTip(), QStringLiteral("Local folder for firmware files"));
        QCOMPARE(w->GetRevButton->toolTip(), QStringLiteral("Check versions now"));
        QCOMPARE(w->TabPanel1->tabBar()->font().pixelSize(), 12);

        QVERIFY(w->StatusField->isReadOnly());
        QCOMPARE(w->StatusField->lineWrapMode(), QTextEdit::NoWrap);
        QVERIFY(!w->StatusField->tabChangesFocus());
        QVERIFY(w->TesterTermField->isReadOnly());
        QCOMPARE(w->TesterTermField->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!w->TesterTermField->tabChangesFocus());

        // Looks at the whole window, not just the content area. No push button may be default or
        // auto-default, which keeps RETURN in TesterField from pressing a button.
        const auto buttons = w->findChildren<QPushButton *>();
        for (QPushButton *b : buttons)
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
    }

    void macroGrid()
    {
        // Button i goes in column i % 4 and row i / 4. For example, button 9 is in column 1 and
        // row 2, so it sits at (164, 187). Each button is 130 x 20.
        const int lefts[4] = {22, 164, 305, 446};
        const int tops[4] = {123, 155, 187, 219};
        for (int i = 0; i < 16; ++i) {
            QPushButton *b = w->CommandMacroButton[size_t(i)];
            QVERIFY(b);
            QCOMPARE(b->parentWidget(), w->GroupBox3);
            QCOMPARE(b->text(), QStringLiteral("Macro %1").arg(i + 1));
            QVERIFY(b->isEnabled());
            QCOMPARE(w->FormLocks->WindowRect(b), QRect(lefts[i % 4], tops[i / 4], 130, 20));
            // Locked only on the left and top, so the grid keeps its place when the window grows.
            QCOMPARE(w->FormLocks->LockEdges(b), QStringLiteral("LT"));
        }
        // Every button reaches the handler with its own index.
        QSignalSpy pressed(w, &Window1Class::CommandMacroButtonPressed);
        // The firmware status is set only for these clicks and then cleared. Page 3 is brought to
        // the front so the buttons are visible while QTest clicks them. Both are put back after,
        // for the slots that follow.
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        w->TabPanel1->setCurrentIndex(3);
        for (int i = 0; i < 16; ++i)
            QTest::mouseClick(w->CommandMacroButton[size_t(i)], Qt::LeftButton);
        QCOMPARE(pressed.count(), 16);
        // The spy records one argument per press, and press i must carry index i. A mix-up in the
        // button-to-index wiring shows up here.
        for (int i = 0; i < 16; ++i)
            QCOMPARE(pressed.at(i).at(0).toInt(), i);
        w->TabPanel1->setCurrentIndex(0);
        Globals::m_FirmwareStatus.clear();
        // Focus order: 0 to 7, then 8, 12, 9, 13, 10, 14, 11, 15.
        const int order[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 13, 10, 14, 11, 15};
        // Checks the 15 consecutive pairs: each button's nextInFocusChain must be the next entry
        // in the order.
        for (int k = 0; k + 1 < 16; ++k)
            QCOMPARE(w->CommandMacroButton[size_t(order[k])]->nextInFocusChain(),
                     static_cast<QWidget *>(w->CommandMacroButton[size_t(order[k + 1])]));
    }

    void tabs()
    {
        QCOMPARE(w->TabPanel1->count(), 4);
        const QStringList captions{"Port", "Firmware", "Configuration", "Command Tester"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w->TabPanel1->tabText(i), captions.at(i));
        QCOMPARE(w->TabPanel1->currentIndex(), 0);

        // Each tab shows exactly its own controls.
        for (int tab = 0; tab < 4; ++tab) {
            w->TabPanel1->setCurrentIndex(tab);
            // For every page, each control in the table must be a descendant of its own page. It
            // must be visible exactly when its page is current and the control itself is not
            // hidden, as the invalid-input labels are.
            for (auto it = TabOf().cbegin(); it != TabOf().cend(); ++it) {
                QWidget *c = Control(it.key());
                QVERIFY2(c, qPrintable(it.key()));
                QCOMPARE(w->TabPanel1->widget(it.value())->isAncestorOf(c), true);
                QCOMPARE(c->isVisible(), it.value() == tab && !c->isHidden());
            }
        }
        w->TabPanel1->setCurrentIndex(0);
        // Every control of the form is in the table (or outside the tabs).
        int managed = 0;
        const auto all = w->centralwidget->findChildren<QWidget *>();
        for (QWidget *c : all)
            if (w->FormLocks->Manages(c))
                ++managed;
        // The table has 13 + 20 + 4 + 6 + 16 = 59 entries. The 2 added are TabPanel1 and
        // DisplayStatus, the two rows of controls_data that sit outside the tab pages, so
        // FormLocks must manage 61 controls.
        QCOMPARE(managed, TabOf().size() + 2);
        QVERIFY(!w->DisplayStatus->isVisible());
        w->DisplayStatus->setText(QStringLiteral("Writing CW Memories..."));
        QVERIFY(!w->DisplayStatus->isVisible());
    }

    void nonVisualControls()
    {
        // All eight timers must be present, single-shot with a 250 ms interval, and stopped once
        // the window has been created.
        const QList<QTimer *> timers{w->FTPTimer, w->NewRevisionsTimer, w->ZP4RevisionsTimer, w->SendAllTimer,
                                     w->SendNewTimer, w->killTimer, w->licenseTimer, w->TerminalTBtimer};
        for (QTimer *t : timers) {
            QVERIFY(t);
            QCOMPARE(t->interval(), 250);
            QVERIFY(!t->isActive());
            QVERIFY(t->isSingleShot());
        }
        QVERIFY(w->MyShell);
        QCOMPARE(w->MyShell->state(), QProcess::NotRunning);
        // The serial port is set to 9600 baud, 8 data bits, no parity, one stop bit and no flow
        // control.
        QCOMPARE(w->Serial1->baudRate(), qint32(9600));
        QCOMPARE(w->Serial1->dataBits(), QSerialPort::Data8);
        QCOMPARE(w->Serial1->parity(), QSerialPort::NoParity);
        QCOMPARE(w->Serial1->stopBits(), QSerialPort::OneStop);
        QCOMPARE(w->Serial1->flowControl(), QSerialPort::NoFlowControl);
        QVERIFY(w->NetworkSocket);
        QVERIFY(w->DataIO1);
        QCOMPARE(w->DataIO1->RequestToSend, false);
        // DataIO1 is wired to both links, Serial1 and NetworkSocket. Request-to-send starts off.
        QCOMPARE(w->DataIO1->serialPort(), w->Serial1);
        QCOMPARE(w->DataIO1->socket(), w->NetworkSocket);
    }

    void propertyDefaults()
    {
        // Checked before Event_Open runs in a later slot; that call clears mStartup and fills the
        // macro lists.
        QVERIFY(w->mStartup);
        QCOMPARE(w->m_Port, qint64(0));
        QCOMPARE(w->m_ChoicePressed, qint64(0));
        QVERIFY(!w->m_MyYesWindowResponse);
        QVERIFY(!w->m_Agree);
        QVERIFY(!w->mEditingMacros);
        QVERIFY(w->mCommandMacroButtonText.isEmpty());
        QVERIFY(w->mCommandMacroCommandText.isEmpty());
        QVERIFY(w->mCWmemoriesButtonText.isEmpty());
        QCOMPARE(w->m_editmode, qint64(0));
    }

    void resizeFollowsLocks()
    {
        const QSize base = w->size();
        // The content area grows by the same 100 x 50 as the window, to 700 x 530. A control
        // locked on all edges grows by that amount too. For example, TabPanel1 goes from 583 x 460
        // to 683 x 510, and StatusField from 532 x 116 to 632 x 166.
        w->resize(base + QSize(100, 50));
        QTest::qWait(1);
        QCOMPARE(w->centralwidget->size(), QSize(700, 530));
        auto rect = [&](QWidget *c) { return w->FormLocks->WindowRect(c); };
        // Grow both ways.
        QCOMPARE(rect(w->TabPanel1), QRect(8, 0, 683, 510));
        QCOMPARE(rect(w->StatusField), QRect(28, 324, 632, 166));
        QCOMPARE(rect(w->TesterTermField), QRect(15, 272, 668, 221));
        QCOMPARE(rect(w->GroupBox1), QRect(27, 348, 646, 153));
        // Grow in width only.
        QCOMPARE(rect(w->GroupBox2), QRect(27, 49, 646, 78));
        QCOMPARE(rect(w->FolderPath), QRect(35, 92, 625, 22));
        QCOMPARE(rect(w->CheckNewFilesGroup), QRect(27, 152, 646, 51));
        QCOMPARE(rect(w->DownloadGroup), QRect(27, 228, 646, 67));
        QCOMPARE(rect(w->TesterField), QRect(15, 69, 668, 25));
        // Keeps its distance to the bottom.
        QCOMPARE(rect(w->DisplayStatus), QRect(8, 512, 549, 18));
        // Locked left and top, or not at all: stays.
        QCOMPARE(rect(w->SendZP4Button), QRect(352, 248, 210, 20));
        QCOMPARE(rect(w->StaticText18), QRect(89, 90, 311, 20));
        // The real geometry follows, in the parents' own coordinates.
        QCOMPARE(w->StatusField->size(), QSize(632, 166));
        QCOMPARE(w->FolderPath->size(), QSize(625, 22));
        QCOMPARE(w->FolderPath->mapTo(w->centralwidget, QPoint()), QPoint(35, 92));
        // Back to the first size. StatusField returns to its designed rectangle, which shows that
        // a resize and its reverse leave no drift.
        w->resize(base);
        QTest::qWait(1);
        QCOMPARE(rect(w->StatusField), QRect(28, 324, 532, 116));
    }

    void codeChangesSurviveResizes()
    {
        // A handler moving a control keeps that move through later layouts.
        const QPoint before = w->TesterField->pos();
        // Moved 5 pixels down, from y 69 to 74. After growing by 40 x 40 the recorded rectangle
        // keeps y 74 and widens from 568 to 608, so the layout starts from the moved position and
        // not the designed one.
        w->TesterField->move(before + QPoint(0, 5));
        w->resize(w->size() + QSize(40, 40));
        QTest::qWait(1);
        QCOMPARE(w->FormLocks->WindowRect(w->TesterField), QRect(15, 74, 608, 25));
        w->resize(w->size() - QSize(40, 40));
        QTest::qWait(1);
        QCOMPARE(w->TesterField->pos(), before + QPoint(0, 5));
        // Moved back and laid out again, so that the slots that follow see TesterField at its
        // designed place.
        w->TesterField->move(before);
        w->FormLocks->Apply();
    }

    void openSetsButtonHeightsAndTitle()
    {
        // Runs the open sequence with the licence text and preferences written in initTestCase.
        // Besides the title and the macro lists, it sets every push button's height to 25 and
        // leaves its width unchanged.
        w->Event_Open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Halvex ZP4 Utility Revision 1.25.6.16"));
        QVERIFY(!w->mStartup);
        QCOMPARE(w->mCommandMacroButtonText.size(), 16);
        QCOMPARE(w->mCommandMacroCommandText.size(), 16);
        const auto buttons = w->findChildren<QPushButton *>();
        // The 16 macro buttons plus 13 others: Refresh, Test Communications, Default, Browse,
        // Check Version, Copy New Files, Send Firmware, the four Configuration buttons, Edit
        // Macros and Clear. This count is taken over the whole window.
        QCOMPARE(buttons.size(), 16 + 13);
        for (QPushButton *b : buttons) {
            QCOMPARE(b->height(), 25);
            // The height must change in the FormLocks record as well as on the widget, or the next
            // layout would bring the old 20-pixel height back.
            QCOMPARE(w->FormLocks->WindowRect(b).height(), 25);
        }
        QCOMPARE(w->SaveConfigButton->width(), 230);
        // Heights stay 25 through a resize.
        w->resize(w->size() + QSize(10, 10));
        QTest::qWait(1);
        QCOMPARE(w->ClearTextButton->height(), 25);
    }

    void statusLineGoesToTheLogAsPlainText()
    {
        w->StatusField->clear();
        Globals::SetStatusText(QStringLiteral("<b>Port</b> /dev/ttyUSB0"));
        QVERIFY(w->StatusField->toPlainText().endsWith(QStringLiteral("<b>Port</b> /dev/ttyUSB0\n")));
        // The expected length is 9 + 24 + 1. There are 9 characters before the text (the "hh:mm:ss
        // " time stamp the log puts on its lines), then the 24 characters of the status text with
        // its tags kept as literal characters, then the newline.
        QCOMPARE(w->StatusField->toPlainText().size(), 9 + 24 + 1);
    }
};

// Creates the application and runs the private slots in the order they are declared, which the
// shared-window state above depends on.
QTEST_MAIN(TestForm)
#include "tst_form.moc"
