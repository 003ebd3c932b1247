// The menu bar: menus, items, captions and shortcuts, the check marks of the
// View menu, the command registry (also the commands no item carries) and
// the window commands.
#include "about/AboutWindow.h"
#include "about/UniHelpEngine.h"
#include "app/MenuBar1.h"
#include "app/Window1.h"
#include "macros/CommandMacroWin.h"
#include "macros/CommandMacroWin1.h"
#include "platform/HelpViewer.h"
#include "support/TestHooks.h"

#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QtTest>

// Qt Test runs these slots in declaration order against the one main window w, which is shown once
// in initTestCase and deleted in cleanupTestCase. Later slots count on what earlier ones leave
// behind, which is why quitClosesTheMainWindow comes last.
class TestMenus : public QObject {
    Q_OBJECT
    Window1Class *w = nullptr;

    // Gathers the visible top-level widgets of type T. It uses dynamic_cast, so T only has to be
    // polymorphic. Hidden windows are skipped, which means a window that was closed but not yet
    // deleted drops out of the count.
    template <class T> static QList<T *> OpenWindows()
    {
        QList<T *> open;
        const auto all = QApplication::topLevelWidgets();
        for (QWidget *widget : all)
            if (auto *t = dynamic_cast<T *>(widget); t && t->isVisible())
                open << t;
        return open;
    }

private slots:
    void initTestCase()
    {
        TestHooks::install();
        Globals::reset();
        // This fixed folder never has to exist, because only paths built from it are checked, as
        // in the file URL in helpCommands. No help engine is made here, and helpCommands checks
        // that UniHelp is still null when it begins.
        Globals::appHelpFolder = QStringLiteral("/opt/zp4/Help");
        w = Window1();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    void cleanupTestCase() { delete Window1Class::instance(); }

    void menusAndItems()
    {
        // MenuBar1() and the window's own menuBar() must be the same object.
        QCOMPARE(w->menuBar(), static_cast<QMenuBar *>(MenuBar1()));
        const QList<QAction *> menus = w->menuBar()->actions();
        // There are exactly four top-level menus, and their order matters: index 0 is File and
        // index 3 is Help, as the accessor checks below confirm.
        QCOMPARE(menus.size(), 4);
        const QStringList names{"FileMenu", "ViewMenu", "WindowMenu", "HelpMenu"};
        const QStringList captions{"File", "View", "Window", "Help"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(menus.at(i)->objectName(), names.at(i));
            QCOMPARE(menus.at(i)->text(), captions.at(i));
            QVERIFY(menus.at(i)->shortcut().isEmpty());
        }
        QCOMPARE(w->FileMenu()->menuAction(), menus.at(0));
        QCOMPARE(w->HelpMenu()->menuAction(), menus.at(3));

        // name | caption | shortcut | checkable ("-" = separator)
        const QList<QStringList> items[4] = {
            {{"FileQuit", "Quit", "Ctrl+Q", "0"}},
            {{"ViewTrace", "Trace", "", "1"}, {"ViewVerboseLogging", "Verbose Logging", "", "1"}},
            {{"WindowMinimize", "Minimize", "Ctrl+M", "0"},
             {"WindowZoom", "Zoom", "", "0"},
             {"UntitledSeparator0", "-", "", "0"},
             {"WindowSettodefaultposition", "Set To Default Position", "", "0"}},
            {{"HelpZP4UtilHelp", "ZP4Utility Help", "Ctrl+?", "0"},
             {"HelpReleaseNotes", "ZP4 Firmware Release Notes", "", "0"},
             {"HelpAboutZP4Util", "About ZP4 Utility", "", "0"},
             {"UntitledSeparator", "-", "", "0"},
             {"BrowserHelp", "Open Help In Browser", "", "0"}},
        };
        // Each menu's actions are matched one by one against its table row, so an added, dropped
        // or moved item fails the test. A separator is checked only by name and isSeparator. Any
        // other item is checked by caption, by the text form of its shortcut (an empty string
        // means none) and by whether it is checkable.
        for (int m = 0; m < 4; ++m) {
            const QList<QAction *> actions = menus.at(m)->menu()->actions();
            QCOMPARE(actions.size(), items[m].size());
            for (int i = 0; i < actions.size(); ++i) {
                const QStringList &expected = items[m].at(i);
                QAction *a = actions.at(i);
                QCOMPARE(a->objectName(), expected.at(0));
                if (expected.at(1) == QLatin1String("-")) {
                    QVERIFY(a->isSeparator());
                    continue;
                }
                QCOMPARE(a->text(), expected.at(1));
                QCOMPARE(a->shortcut().toString(), expected.at(2));
                QCOMPARE(a->isCheckable(), expected.at(3) == QLatin1String("1"));
                // Every item, the two View switches included, must be unchecked here. So this test
                // expects Trace and Verbose Logging to be off after Globals::reset.
                QVERIFY(!a->isChecked());
                QVERIFY(a->isEnabled() && a->isVisible());
            }
        }
        // With these roles Qt may move Quit and About into the application menu on macOS.
        QCOMPARE(w->FileQuit()->menuRole(), QAction::QuitRole);
        QCOMPARE(w->HelpAboutZP4Util()->menuRole(), QAction::AboutRole);
        // Every item accessor finds its item.
        for (QAction *a : {w->FileQuit(), w->ViewTrace(), w->ViewVerboseLogging(), w->WindowMinimize(),
                           w->WindowZoom(), w->UntitledSeparator0(), w->WindowSettodefaultposition(),
                           w->HelpZP4UtilHelp(), w->HelpReleaseNotes(), w->HelpAboutZP4Util(),
                           w->UntitledSeparator(), w->BrowserHelp()})
            QVERIFY(a);
    }

    void registry()
    {
        // The registry keeps its own order, which is not menu order, and holds exactly these
        // fourteen names. It has FileExit but not FileQuit, and it has no separators.
        QCOMPARE(w->MenuCommandNames(),
                 QStringList({"HelpAboutZP4Util", "HelpReleaseNotes", "HelpZP4UtilHelp", "ViewVerboseLogging",
                              "FileExit", "EditCommandMacros", "EditCWTerminalMemories", "EditRTTYTerminalMemories",
                              "EditPSKTerminalMemories", "ViewTrace", "BrowserHelp", "WindowMinimize", "WindowZoom",
                              "WindowSettodefaultposition"}));
        auto *bar = MenuBar1();
        // For these five names Item returns null: they can be run only by name and have no item on
        // any bar.
        for (const char *hidden : {"FileExit", "EditCommandMacros", "EditCWTerminalMemories",
                                   "EditRTTYTerminalMemories", "EditPSKTerminalMemories"})
            QVERIFY2(!bar->Item(QString::fromLatin1(hidden)), hidden);
        bool found = true;
        // For an unknown name the call returns false and writes false into found. found starts out
        // true, so the test proves the call really wrote it.
        QCOMPARE(w->InvokeMenuCommand(QStringLiteral("NoSuchCommand"), &found), false);
        QVERIFY(!found);
        // Separators run nothing.
        QVERIFY(!w->MenuCommandNames().contains(QStringLiteral("UntitledSeparator")));
    }

    void checkMarksFollowTheirSwitches_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("Verbose Logging") << QStringLiteral("ViewVerboseLogging");
        QTest::newRow("Trace") << QStringLiteral("ViewTrace");
    }
    void checkMarksFollowTheirSwitches()
    {
        QFETCH(QString, item);
        // flag refers to the global switch this row's item drives, so it is read again after every
        // trigger.
        bool &flag = item == QLatin1String("ViewTrace") ? Globals::m_TraceMode : Globals::m_Verbose;
        QAction *action = MenuBar1()->Item(item);
        // The starting state is read from the mark, not assumed. Each path below flips it twice,
        // so the row ends as it began.
        const bool start = action->isChecked();
        QCOMPARE(flag, start);
        // Chosen from the menu.
        action->trigger();
        QCOMPARE(action->isChecked(), !start);
        QCOMPARE(flag, !start);
        action->trigger();
        QCOMPARE(action->isChecked(), start);
        QCOMPARE(flag, start);
        // Run by name.
        QCOMPARE(w->InvokeMenuCommand(item), false);
        QCOMPARE(action->isChecked(), !start);
        QCOMPARE(flag, !start);
        QCOMPARE(w->InvokeMenuCommand(item), false);
        QCOMPARE(flag, start);
        QCOMPARE(action->isChecked(), start);
    }

    void verboseLoggingDecidesVerboseLines()
    {
        w->StatusField->clear();
        // The true argument marks a verbose line, and with Verbose Logging off it adds nothing to
        // the status field.
        Globals::SetStatusText(QStringLiteral("hidden detail"), true);
        QVERIFY(w->StatusField->toPlainText().isEmpty());
        w->ViewVerboseLogging()->trigger();
        Globals::SetStatusText(QStringLiteral("shown detail"), true);
        QVERIFY(w->StatusField->toPlainText().contains(QStringLiteral("shown detail")));
        // Switched back off so that later tests start with verbose logging off.
        w->ViewVerboseLogging()->trigger();
        QVERIFY(!Globals::m_Verbose);
    }

    void defaultPosition_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("screenTop");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QPoint>("expected");
        // Worked example for x = (available - width) / 2 in integer arithmetic: (1280 - 600) / 2 =
        // 340. For y = screenTop + height / 3: 0 + 480 / 3 = 160.
        QTest::newRow("1280, 600 wide") << 1280 << 0 << 600 << 480 << QPoint(340, 160);
        // Here (1279 - 600) / 2 = 339.5, and the fraction is dropped, giving 339.
        QTest::newRow("1279: 339.5") << 1279 << 0 << 600 << 480 << QPoint(339, 160);
        // Here (600 - 601) / 2 = -0.5 gives 0, not -1, so the division truncates toward zero
        // rather than flooring.
        QTest::newRow("one wider: -0.5 gives 0") << 600 << 0 << 601 << 480 << QPoint(0, 160);
        // A window wider than the space gets a negative left edge: (800 - 1000) / 2 = -100, and
        // nothing clamps it.
        QTest::newRow("1000 on 800") << 800 << 0 << 1000 << 480 << QPoint(-100, 160);
        // Here 481 / 3 = 160.33, which truncates to 160.
        QTest::newRow("481 high: 160.33") << 1280 << 0 << 600 << 481 << QPoint(340, 160);
        // The screen's top offset is added to the third: 24 + 160 = 184.
        QTest::newRow("screen top 24") << 1280 << 24 << 600 << 480 << QPoint(340, 184);
    }
    void defaultPosition()
    {
        QFETCH(int, available);
        QFETCH(int, screenTop);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QPoint, expected);
        QCOMPARE(Window1Class::DefaultPosition(available, screenTop, width, height), expected);
    }

    void setToDefaultPositionMovesTheWindow()
    {
        // The form's 600 x 480 is the content below the menu bar.
        w->resize(600, 480 + w->MenuBarHeight());
        // The window is resized to include the menu bar's height so that the content area is
        // exactly 480. That is the height the default position uses.
        QCOMPARE(w->ContentHeight(), 480);
        QCOMPARE(w->centralWidget()->height(), 480);
        w->move(3, 7);
        // Expected position: left is half the leftover available width after 600, and top is the
        // screen geometry's top plus 480 / 3 = 160.
        w->WindowSettodefaultposition()->trigger();
        QScreen *screen = QGuiApplication::primaryScreen();
        const int left = (screen->availableGeometry().width() - 600) / 2;
        QCOMPARE(w->pos(), QPoint(left, screen->geometry().top() + 160));
    }

    void helpCommands()
    {
        auto &recorder = TestHooks::install();
        // BrowserHelp builds a file URL from appHelpFolder and ZP4Utility.htm. The URL is only
        // recorded by the hooks, not opened.
        QCOMPARE(w->InvokeMenuCommand(QStringLiteral("BrowserHelp")), false);
        QCOMPARE(recorder.urls, QStringList{QStringLiteral("file:///opt/zp4/Help/ZP4Utility.htm")});
        // Without a help engine the command shows nothing and reports nothing.
        QVERIFY(!UniHelpGlobals::UniHelp);
        QCOMPARE(w->InvokeMenuCommand(QStringLiteral("HelpZP4UtilHelp")), false);
        QVERIFY(HelpViewer::openWindows().isEmpty());
        QVERIFY(recorder.boxes.isEmpty());
        // With the engine the start-up makes, it opens the help on the start page.
        Globals::appHelpFolder = QStringLiteral(ZP4_SOURCE_DIR "/Help");
        // The engine is built while appHelpFolder names the source tree's Help folder, and the
        // fixed path is restored before the command runs. Only the opened page's file name is
        // checked.
        UniHelpEngine engine;
        UniHelpGlobals::UniHelp = &engine;
        Globals::appHelpFolder = QStringLiteral("/opt/zp4/Help");
        QCOMPARE(w->InvokeMenuCommand(QStringLiteral("HelpZP4UtilHelp")), false);
        // engine is a local, so the global pointer is cleared before it goes out of scope at the
        // end of this slot.
        UniHelpGlobals::UniHelp = nullptr;
        QCOMPARE(HelpViewer::openWindows().size(), 1);
        QCOMPARE(QFileInfo(HelpViewer::openWindows().first()->currentPage()).fileName(), QStringLiteral("ZP4Utility.htm"));
        QVERIFY(recorder.boxes.isEmpty());
        HelpViewer::closeAll();

        QVERIFY(OpenWindows<AboutWindowClass>().isEmpty());
        // Opened once by name and once from the menu, there is still only one visible About
        // window.
        QCOMPARE(w->InvokeMenuCommand(QStringLiteral("HelpAboutZP4Util")), false);
        QCOMPARE(OpenWindows<AboutWindowClass>().size(), 1);
        w->HelpAboutZP4Util()->trigger();
        QCOMPARE(OpenWindows<AboutWindowClass>().size(), 1);
        OpenWindows<AboutWindowClass>().first()->close();
    }

    void hiddenCommandsRunByName_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<qint64>("mode");
        QTest::addColumn<QString>("title");
        QTest::newRow("CW") << QStringLiteral("EditCWTerminalMemories") << qint64(1) << QStringLiteral("Edit CW Memories");
        QTest::newRow("RTTY") << QStringLiteral("EditRTTYTerminalMemories") << qint64(2)
                              << QStringLiteral("Edit RTTY Memories");
        QTest::newRow("PSK") << QStringLiteral("EditPSKTerminalMemories") << qint64(3)
                             << QStringLiteral("Edit PSK31 Memories");
    }
    void hiddenCommandsRunByName()
    {
        QFETCH(QString, command);
        QFETCH(qint64, mode);
        QFETCH(QString, title);
        // The mode is reset to 0 so that the comparison proves the command set it to the row's
        // mode.
        w->m_editmode = 0;
        bool found = false;
        QCOMPARE(w->InvokeMenuCommand(command, &found), false);
        QVERIFY(found);
        QCOMPARE(w->m_editmode, mode);
        const auto editors = OpenWindows<CommandMacroWinClass>();
        QCOMPARE(editors.size(), 1);
        QCOMPARE(editors.first()->windowTitle(), title);
        editors.first()->close();
        // Runs the event loop briefly after the close, before the next row opens its own editor.
        QTest::qWait(1);
    }

    void radioMacroEditorByName()
    {
        bool found = false;
        QCOMPARE(w->InvokeMenuCommand(QStringLiteral("EditCommandMacros"), &found), false);
        QVERIFY(found);
        QCOMPARE(OpenWindows<CommandMacroWin1Class>().size(), 1);
        OpenWindows<CommandMacroWin1Class>().first()->close();
    }

    void windowCommands()
    {
        // Zoom maximizes the window. Triggered again while maximized, it leaves the window
        // maximized, so it does not toggle. showNormal restores the window before the minimize
        // check.
        QCOMPARE(w->InvokeMenuCommand(QStringLiteral("WindowZoom")), false);
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        w->WindowZoom()->trigger();
        QVERIFY(w->windowState() & Qt::WindowMaximized);
        w->showNormal();
        QCOMPARE(w->InvokeMenuCommand(QStringLiteral("WindowMinimize")), false);
        QVERIFY(w->windowState() & Qt::WindowMinimized);
        w->showNormal();
    }

    // Last: ends the program.
    void quitClosesTheMainWindow()
    {
        auto &recorder = TestHooks::install();
        // The About window is opened first so the test can show that quitting closes it along with
        // the main window.
        AboutWindow()->Show();
        QVERIFY(AboutWindow()->isVisible());
        w->FileQuit()->trigger();
        QVERIFY(!w->isVisible());
        // The hooks record the code of each quit request, and here exactly one quit with code 0 is
        // recorded.
        QCOMPARE(recorder.quits, QList<int>{0});
        QVERIFY(OpenWindows<AboutWindowClass>().isEmpty());
        // A second request does not close or quit twice.
        bool found = false;
        // FileExit is still found after the close, but it adds no second quit. Window1() keeps
        // returning the same window rather than making a new one.
        w->InvokeMenuCommand(QStringLiteral("FileExit"), &found);
        QVERIFY(found);
        QCOMPARE(recorder.quits, QList<int>{0});
        QCOMPARE(Window1(), w);
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
