// The application object, the configuration file types, the help folder and
// the main window's life: one window, and closing it ends the program.
#include "about/AboutWindow.h"
#include "about/UniHelpEngine.h"
#include "app/App.h"
#include "app/EasyPrefs.h"
#include "app/FileTypes1.h"
#include "app/Window1.h"
#include "dialogs/MyMsgBoxWin.h"
#include "dialogs/ProgressWin.h"
#include "support/TestHooks.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

class TestApp : public QObject {
    Q_OBJECT

    // The timer that tries a waiting close again, while it runs.
    static QTimer *CloseRetry(Window1Class *w)
    {
        QTimer *timer = w->findChild<QTimer *>(QStringLiteral("CloseRetry"));
        return timer && timer->isActive() ? timer : nullptr;
    }

private slots:
    void init()
    {
        TestHooks::install();
        Globals::reset();
    }

    void versionRecord()
    {
        QVERIFY(App());
        QCOMPARE(App()->ShortVersion, QStringLiteral("1.25.6.16"));
        QCOMPARE(AppShortVersion(), QStringLiteral("1.25.6.16"));
        QCOMPARE(App()->MajorVersion, qint64(25));
        QCOMPARE(App()->MinorVersion, qint64(6));
        QCOMPARE(App()->BugVersion, qint64(16));
        QCOMPARE(App()->NonReleaseVersion, qint64(0));
        QCOMPARE(App()->StageCode, qint64(3));
        QVERIFY(App()->LongVersion.isEmpty());
        QVERIFY(App()->PackageInfo.isEmpty());
        // Until the main window opens, closing the last window ends nothing.
        QVERIFY(!App()->AutoQuit());
    }

    void fileTypes()
    {
        QCOMPARE(FileTypes1::All(), QStringLiteral("ZP4 Configuration File;Windows ZP4 Config File;"));
        const FileTypes1::FileType &a = FileTypes1::ZP4Config();
        QCOMPARE(a.Name, QStringLiteral("ZP4 Configuration File"));
        QCOMPARE(a.Extensions, QStringLiteral("ZP4Config"));
        QCOMPARE(a.MacType, QStringLiteral("ttxt"));
        QCOMPARE(a.MacCreator, QStringLiteral("ZP4U"));
        QVERIFY(a.MimeType.isEmpty() && a.ConformsTo.isEmpty() && a.Imported);
        const FileTypes1::FileType &b = FileTypes1::WindowsZP4Config();
        QCOMPARE(b.Name, QStringLiteral("Windows ZP4 Config File"));
        QCOMPARE(b.Extensions, QStringLiteral("ZP4Config"));
        QCOMPARE(b.MacType, QStringLiteral("????"));
        QCOMPARE(FileTypes1::DialogFilter(a), QStringLiteral("ZP4 Configuration File (*.ZP4Config *.zp4config)"));
        QCOMPARE(FileTypes1::AllDialogFilter(),
                 QStringLiteral("ZP4 Configuration File (*.ZP4Config *.zp4config);;"
                                "Windows ZP4 Config File (*.ZP4Config *.zp4config)"));
    }

    void helpFolderIsBesideTheProgram()
    {
        // Started from another working directory.
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        App()->Event_Open();
        QDir::setCurrent(before);
        QCOMPARE(Globals::appHelpFolder, QCoreApplication::applicationDirPath() + QStringLiteral("/Help"));
        QVERIFY(UniHelpGlobals::UniHelp);
    }

    void missingHelpFolderStillSetsTheFolderAndTheEngine()
    {
        QTemporaryDir program;
        ZP4App::SetProgramFolderForTests(program.path());
        UniHelpGlobals::UniHelp = nullptr;
        App()->Event_Open();
        ZP4App::SetProgramFolderForTests(QString());
        QCOMPARE(Globals::appHelpFolder, program.path() + QStringLiteral("/Help"));
        QVERIFY(!QDir(Globals::appHelpFolder).exists());
        QVERIFY(UniHelpGlobals::UniHelp);
    }

    void focusFollowsTheLastEvent()
    {
        App()->Event_Activate();
        QVERIFY(Globals::hasFocus);
        Window1Class *w = Window1();
        w->Event_Deactivate();
        QVERIFY(!Globals::hasFocus);
        w->Event_Activate();
        App()->Event_Deactivate();
        QVERIFY(!Globals::hasFocus);
        delete w;
    }

    void oneMainWindow()
    {
        Window1Class *w = Window1();
        QCOMPARE(Window1(), w);
        QCOMPARE(Window1Class::instance(), w);
        int mainWindows = 0;
        const auto all = QApplication::topLevelWidgets();
        for (QWidget *widget : all)
            if (qobject_cast<Window1Class *>(widget))
                ++mainWindows;
        QCOMPARE(mainWindows, 1);
        delete w;
        QVERIFY(!Window1Class::instance());
    }

    void openSwitchesAutoQuitOn()
    {
        // A home of its own, with the licence text in place and the agreement
        // accepted earlier.
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        QDir(home.path()).mkpath(QStringLiteral("Help"));
        QFile license(home.filePath(QStringLiteral("Help/License.rtf")));
        QVERIFY(license.open(QIODevice::WriteOnly) && license.write("{\\rtf1 licence}") > 0);
        license.close();
        QFile prefs(home.filePath(QStringLiteral(".ZP4UtilPrefs")));
        QVERIFY(prefs.open(QIODevice::WriteOnly) && prefs.write("First\n1\n") > 0);
        prefs.close();
        Globals::appHelpFolder = home.filePath(QStringLiteral("Help"));
        EasyPrefs::reset();

        Window1Class *w = Window1();
        w->Event_Open();
        QVERIFY(App()->AutoQuit());
        App()->setAutoQuit(false);
        delete w;
        qputenv("HOME", savedHome);
    }

    void closingTheMainWindowEndsTheProgram()
    {
        auto &recorder = TestHooks::install();
        Window1Class *w = Window1();
        w->show();
        AboutWindow()->Show();
        QVERIFY(AboutWindow()->isVisible());
        w->close();
        // Every other window closes too, and the program is asked to end.
        QVERIFY(!w->isVisible());
        QCOMPARE(recorder.quits, QList<int>{0});
        // What the close posted (deferred deletes among it) has run.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const auto all = QApplication::topLevelWidgets();
        for (QWidget *widget : all)
            QVERIFY2(!widget->isVisible(), widget->metaObject()->className());
        // A status line or a timer after the close reaches the same window:
        // no second main window is built, and its start-up does not run again.
        Globals::SetStatusText(QStringLiteral("late line"));
        QCOMPARE(Window1(), w);
        QVERIFY(w->StatusField->toPlainText().contains(QStringLiteral("late line")));
        QCOMPARE(recorder.quits, QList<int>{0});
        delete w;
    }

    // A close asked for while a radio action runs waits for its end and says
    // so on the window; then the program ends.
    // The owner reads why where he is looking: in the progress window's log
    // while it shows, in a box that waits for nothing otherwise. The windows
    // with radio work of their own hear it once.
    void closeDuringARadioActionWaitsAndSaysSo_data()
    {
        QTest::addColumn<bool>("progressShown");
        QTest::newRow("progress window showing") << true;
        QTest::newRow("no progress window") << false;
    }

    void closeDuringARadioActionWaitsAndSaysSo()
    {
        QFETCH(bool, progressShown);
        auto &recorder = TestHooks::install();
        Window1Class *w = Window1();
        w->mStartup = false;
        w->show();
        const QSignalSpy asked(w, &Window1Class::closeAsked);
        const QString line = QStringLiteral("The ZP4 Utility will close when the running radio action has ended.");
        {
            const RadioActionScope action(w, RadioAction::ConfigurationRestore);
            if (progressShown)
                ProgressWin()->show();
            Window1Class::QuitProgram(0);
            MyMsgBoxWinClass *notice = w->radioUse()->CloseNotice();
            if (progressShown) {
                QVERIFY(ProgressWin()->ActivityLog->toPlainText().contains(line));
                QVERIFY(!notice || !notice->isVisible());
            } else {
                QVERIFY(notice && notice->isVisible());
                QCOMPARE(notice->MyMsgBoxText->text(), line);
            }
            // The close is tried again every 50 ms: after several tries
            // while the action runs, the window is still there.
            QTimer *retry = CloseRetry(w);
            QVERIFY(retry);
            int tries = 0;
            const QMetaObject::Connection counting = connect(retry, &QTimer::timeout, [&tries] { ++tries; });
            QTRY_VERIFY(tries >= 3);
            disconnect(counting);
            QVERIFY(w->isVisible());
            QVERIFY(recorder.quits.isEmpty());
            QVERIFY(w->StatusField->toPlainText().contains(line));
            // Asked again: said once.
            w->close();
            QCOMPARE(w->StatusField->toPlainText().count(line), 1);
            QCOMPARE(asked.count(), 1);
            if (progressShown)
                ProgressWin()->close();   // as the action does at its end
        }
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(recorder.quits, QList<int>{0});
        // The box went with the program.
        const auto all = QApplication::topLevelWidgets();
        for (QWidget *widget : all)
            QVERIFY2(!widget->isVisible(), widget->metaObject()->className());
        delete w;
    }

    void quitProgramClosesTheWindowWithItsCode()
    {
        auto &recorder = TestHooks::install();
        Window1Class *w = Window1();
        w->show();
        Window1Class::QuitProgram(3);
        QVERIFY(!w->isVisible());
        QCOMPARE(recorder.quits, QList<int>{3});
        // Asked again once the window is closed: the program is still asked to end.
        Window1Class::QuitProgram(0);
        QCOMPARE(recorder.quits, (QList<int>{3, 0}));
        delete w;
    }
};

int main(int argc, char **argv)
{
    ZP4App app(argc, argv);
    TestApp test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_app.moc"
