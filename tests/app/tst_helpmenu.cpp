// The menus reach the real windows: the help engine that start-up makes shows
// the help page of the folder beside the program, the browser gets the same
// page, and the View marks follow their switches on every copy of the bar
// (the Yes/Cancel window shows one of its own).
#include "about/UniHelpEngine.h"
#include "app/App.h"
#include "app/MenuBar1.h"
#include "app/Window1.h"
#include "dialogs/MyYesWindow.h"
#include "platform/HelpViewer.h"
#include "support/TestHooks.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTextBrowser>
#include <QtTest>

using HelpViewer::HelpWindow;

class TestHelpMenu : public QObject {
    Q_OBJECT
    Window1Class *w = nullptr;

    static void FlushDeletes()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static QString StartPage() { return QDir(Globals::appHelpFolder).filePath(QStringLiteral("ZP4Utility.htm")); }

private slots:
    void initTestCase()
    {
        TestHooks::install();
        Globals::reset();
        // As at start-up: the help folder beside the program (the shipped one
        // is copied there by the build) and the one help engine.
        App()->Event_Open();
        QVERIFY(UniHelpGlobals::UniHelp);
        QVERIFY(QFileInfo(StartPage()).isFile());
        w = Window1();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    void cleanup()
    {
        HelpViewer::closeAll();
        FlushDeletes();
    }
    void cleanupTestCase() { delete Window1Class::instance(); }

    void helpOpensTheStartPage_data()
    {
        QTest::addColumn<bool>("byShortcut");
        QTest::newRow("menu item") << false;
        QTest::newRow("Ctrl+?") << true;
    }
    void helpOpensTheStartPage()
    {
        QFETCH(bool, byShortcut);
        auto &recorder = TestHooks::install();
        QVERIFY(HelpViewer::openWindows().isEmpty());
        if (byShortcut) {
            QApplication::setActiveWindow(w);
            QVERIFY(QTest::qWaitForWindowActive(w));
            QTest::keyClick(w, Qt::Key_Question, Qt::ControlModifier);
        } else {
            w->HelpZP4UtilHelp()->trigger();
        }
        QCOMPARE(HelpViewer::openWindows().size(), 1);
        HelpWindow *help = HelpViewer::openWindows().first();
        QVERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), QStringLiteral("ZP4 Utility Help"));
        QCOMPARE(help->currentPage(), QDir::cleanPath(StartPage()));
        const QString start = help->browser()->toPlainText();
        QVERIFY(start.contains(QStringLiteral("ZP4 Utility")));
        // Home leads to a page that exists and reads the same.
        help->homeAction()->trigger();
        QVERIFY(QFileInfo(help->currentPage()).isFile());
        QCOMPARE(help->browser()->toPlainText(), start);
        // Chosen again: still one help window, on the start page.
        w->HelpZP4UtilHelp()->trigger();
        FlushDeletes();
        QCOMPARE(HelpViewer::openWindows().size(), 1);
        QCOMPARE(HelpViewer::openWindows().first()->currentPage(), QDir::cleanPath(StartPage()));
        QVERIFY(recorder.boxes.isEmpty());
        QCOMPARE(recorder.beeps, 0);
    }

    void browserHelpOpensTheSamePage()
    {
        auto &recorder = TestHooks::install();
        w->BrowserHelp()->trigger();
        QCOMPARE(recorder.urls, QStringList{QUrl::fromLocalFile(StartPage()).toString()});
        QVERIFY(HelpViewer::openWindows().isEmpty());
        QVERIFY(recorder.boxes.isEmpty());
    }

    // A copy of the bar shows the marks of the switches as they are, and a
    // choice on any bar moves the switch and every bar's mark together.
    void viewMarksOnEveryBar_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("Verbose Logging") << QStringLiteral("ViewVerboseLogging");
        QTest::newRow("Trace") << QStringLiteral("ViewTrace");
    }
    void viewMarksOnEveryBar()
    {
        QFETCH(QString, item);
        bool &flag = item == QLatin1String("ViewTrace") ? Globals::m_TraceMode : Globals::m_Verbose;
        QAction *main = MenuBar1()->Item(item);
        const bool start = flag;
        QCOMPARE(main->isChecked(), start);
        main->trigger();
        QCOMPARE(flag, !start);

        // The Yes/Cancel window, opened now, shows the bar of its own.
        QPointer<MyYesWindowClass> yes = MyYesWindow();
        QAction *other = nullptr;
        for (QAction *menu : yes->MenuBar1->actions())
            if (menu->objectName() == QLatin1String("ViewMenu"))
                for (QAction *action : menu->menu()->actions())
                    if (action->objectName() == item)
                        other = action;
        QVERIFY(other && other != main);
        QCOMPARE(other->isChecked(), !start);

        other->trigger();
        QCOMPARE(flag, start);
        QCOMPARE(other->isChecked(), start);
        QCOMPARE(main->isChecked(), start);

        main->trigger();
        QCOMPARE(flag, !start);
        QCOMPARE(other->isChecked(), !start);

        // Run by name, as a command no bar started.
        w->InvokeMenuCommand(item);
        QCOMPARE(flag, start);
        QCOMPARE(main->isChecked(), start);
        QCOMPARE(other->isChecked(), start);
        delete yes.data();
    }
};

int main(int argc, char **argv)
{
    ZP4App app(argc, argv);
    TestHelpMenu test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_helpmenu.moc"
