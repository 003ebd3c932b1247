// A close or quit asked for while radio work runs waits for that work: what
// the owner is told meanwhile (the close notice in a box of its own, the CW
// memory editor's save box), and that no control starts new work while the
// close waits, also between the end of the work and the close's next try.
#include "config/SaveRestoreRig.h"
#include "editors/EditorTestSupport.h"
#include "support/WhenHolds.h"

#include "about/AboutWindow.h"
#include "app/App.h"
#include "editors/CWMemoryEdit.h"
#include "platform/Events.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

const QString kCloseWaits = QStringLiteral("The ZP4 Utility will close when the running radio action has ended.");
const QString kPowerCycle = QStringLiteral("**TURN POWER OFF AND BACK ON**");

// The CW memory editor's read at its opening is over.
bool ReadDone(CWMemoryEditClass *editor)
{
    return !editor->TransferRunning() && !editor->StartTimer->isActive() && !editor->m_fReading
           && editor->DisplayStatus->text() == QStringLiteral("Ready");
}

} // namespace

class TestCloseWait : public QObject {
    Q_OBJECT

    EditorTest::Bench bench;
    bool benchStarted = false;

    // The main window with its link on the test radio, shown.
    bool StartBench()
    {
        benchStarted = bench.start();
        if (benchStarted)
            bench.w->show();
        return benchStarted;
    }

    // Opens the CW memory editor as its button does and waits for its read.
    CWMemoryEditClass *OpenTheCWEditor()
    {
        bench.w->EditCWMemoriesButton->setEnabled(true);
        bench.w->EditCWMemoriesButton->click();
        QPointer<CWMemoryEditClass> editor = CWMemoryEditClass::openWindow();
        if (!editor)
            return nullptr;
        (void)QTest::qWaitFor([&] { return !editor || ReadDone(editor); }, 30000);
        return editor;
    }

private slots:
    void cleanup()
    {
        if (benchStarted) {
            delete CWMemoryEditClass::openWindow();
            bench.stop();
            benchStarted = false;
        } else {
            delete Window1Class::instance();
        }
        Events::setCloseWaiting(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A close asked for while work runs, and the work has just ended: until
    // the close's next try a press must start nothing new (no file dialog,
    // no editor, no command to the radio). It beeps, and the window then
    // closes and the program ends.
    void controlsRefuseWhileACloseWaits_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("Restore") << QStringLiteral("Restore");
        QTest::newRow("Edit Power-On Banner") << QStringLiteral("Banner");
        QTest::newRow("Test Communications") << QStringLiteral("Test Communications");
        QTest::newRow("macro button") << QStringLiteral("macro");
    }
    void controlsRefuseWhileACloseWaits()
    {
        QFETCH(QString, control);
        QVERIFY(StartBench());
        Window1Class *w = bench.w;
        w->mCommandMacroCommandText = QStringList(16, QString());
        w->mCommandMacroCommandText[0] = QStringLiteral("FA;");
        QStringList fileDialogs;
        Modal::hooks().openFile = [&fileDialogs](const QString &caption, const QString &, const QString &) {
            fileDialogs << caption;
            return QString();
        };

        std::optional<RadioActionScope> work(std::in_place, w, RadioAction::FirmwareLoad);
        Window1Class::QuitProgram(0);
        QVERIFY(Events::closeWaiting());
        QVERIFY(w->isVisible());
        work.reset();   // the work is over; the close tries again soon
        bench.radio().clearLog();
        bench.rec->beeps = 0;
        Modal::history().clear();

        if (control == QLatin1String("Restore")) {
            w->RestoreConfigButton->setEnabled(true);
            w->RestoreConfigButton->click();
        } else if (control == QLatin1String("Banner")) {
            w->EditBannerButton->setEnabled(true);
            w->EditBannerButton->click();
        } else if (control == QLatin1String("Test Communications")) {
            w->TestCommunicationsButton->click();
        } else {
            w->CommandMacroButton[0]->setEnabled(true);
            w->CommandMacroButton[0]->click();
        }

        QCOMPARE(fileDialogs, QStringList());
        QCOMPARE(Modal::history().filter(QStringLiteral("exec:")), QStringList());
        QVERIFY(bench.rec->boxes.isEmpty());
        QCOMPARE(w->RadioActionRunning(), false);
        QCOMPARE(bench.rec->beeps, 1);
        QTRY_COMPARE(bench.rec->quits, QList<int>{0});
        QVERIFY(!w->isVisible());
        QCOMPARE(bench.radio().rawReceived(), QByteArray());
    }

    // Ctrl+Q pressed in the window in front, not the main window, quits the
    // program as in the main window: the CW memory editor, open and idle, is
    // closed first and the radio told so ("xqh;"); the About box simply goes.
    void quitKeyInTheWindowInFront_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::newRow("CW memory editor") << true;
        QTest::newRow("About box") << false;
    }
    void quitKeyInTheWindowInFront()
    {
        QFETCH(bool, editor);
        QVERIFY(StartBench());
        QPointer<QWidget> front;
        if (editor) {
            front = OpenTheCWEditor();
            QVERIFY(front && ReadDone(CWMemoryEditClass::openWindow()));
        } else {
            front = AboutWindow();
        }
        QVERIFY(front);
        front->show();
        front->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(front));
        bench.radio().clearLog();

        QTest::keyClick(front, Qt::Key_Q, Qt::ControlModifier);

        QTRY_COMPARE(bench.rec->quits, QList<int>{0});
        QVERIFY(!bench.w->isVisible());
        QVERIFY(!front || !front->isVisible());
        if (editor)
            QVERIFY(bench.radio().rawReceived().contains("xqh;"));
    }

    // The close notice has a box of its own: a message box opened after it
    // (the restore's power-cycle notice) or before it (Test Communications'
    // report) keeps its text, and so does the notice.
    void closeNoticeHasABoxOfItsOwn_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("power-cycle notice after the close notice") << true;
        QTest::newRow("close notice after the Test Communications report") << false;
    }
    void closeNoticeHasABoxOfItsOwn()
    {
        QFETCH(bool, restore);
        QTemporaryDir configFolder;
        QVERIFY(configFolder.isValid());
        delete Window1Class::instance();
        SaveRestoreTest::resetState(configFolder.path());
        Window1Class *w = Window1();
        w->mStartup = false;
        w->show();
        SaveRestoreTest::Rig rig{LinkFixture::Tcp};
        QVERIFY(rig.ok);
        SaveRestoreTest::Answers answers;
        SaveRestoreTest::install(answers);
        QList<int> quits;
        Modal::hooks().quit = [&quits](int code) { quits << code; };

        if (restore) {
            // A close asked while the restore's file dialog is up, before its
            // progress window shows: the notice opens in front. The restore
            // runs to its end and then tells the owner to power-cycle the
            // radio.
            const QString file = QDir(configFolder.path()).filePath(QStringLiteral("other.ZP4Config"));
            const QByteArray eeprom = SaveRestoreTest::otherEeprom();
            QVERIFY(SaveRestoreTest::writeFile(file, SaveRestoreTest::fileWithCrc(SaveRestoreTest::fileLines(eeprom))));
            answers.open = file;
            QString noticeAtPowerCycle = QStringLiteral("<none>");
            const auto record = Modal::hooks().exec;
            Modal::hooks().exec = [&, record](QDialog *dialog) {
                if (MyMsgBoxWinClass *notice = w->radioUse()->CloseNotice(); notice && notice->isVisible())
                    noticeAtPowerCycle = notice->MyMsgBoxText->text();
                return record(dialog);
            };
            const auto choose = Modal::hooks().openFile;
            Modal::hooks().openFile = [w, choose](const QString &caption, const QString &dir, const QString &filter) {
                w->close();
                return choose(caption, dir, filter);
            };
            w->RestoreConfigButton_Action();
            QCOMPARE(rig.banks(), eeprom);
            QCOMPARE(answers.notices, QStringList{kPowerCycle});
            QCOMPARE(noticeAtPowerCycle, kCloseWaits);
        } else {
            // The report stays open while the close waits for other work.
            w->TestCommunicationsButton_Action();
            QPointer<MyMsgBoxWinClass> report = MyMsgBoxWin();
            QVERIFY(report->isVisible());
            const QString reported = report->MyMsgBoxText->text();
            QVERIFY(!reported.isEmpty());
            QVERIFY(reported != kCloseWaits);
            {
                const RadioActionScope work(w, RadioAction::ConfigurationSave);
                w->close();
                QVERIFY(w->isVisible());
                MyMsgBoxWinClass *notice = w->radioUse()->CloseNotice();
                QVERIFY(notice && notice->isVisible());
                QCOMPARE(notice->MyMsgBoxText->text(), kCloseWaits);
                QVERIFY(report && report->isVisible());
                QCOMPARE(report->MyMsgBoxText->text(), reported);
            }
        }
        QTRY_COMPARE(quits, QList<int>{0});
        QVERIFY(!w->isVisible());
    }

    // A CW memory save stopped by a close: its box says why. The editor's
    // own close box closed the window; a quit of the program is closing it.
    void cwSaveBoxSaysWhatStoppedIt_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::addColumn<QString>("why");
        QTest::newRow("editor's close box") << false
                                            << QStringLiteral("The window was closed during the save, so the save stopped.");
        QTest::newRow("quit") << true << QStringLiteral("The ZP4 Utility is closing, so the save stopped.");
    }
    void cwSaveBoxSaysWhatStoppedIt()
    {
        QFETCH(bool, quit);
        QFETCH(QString, why);
        QVERIFY(StartBench());
        bench.storeMemory(0, QStringLiteral("CQ CQ DE ZP4 K"));
        bench.storeMemory(2, QStringLiteral("73"));
        QPointer<CWMemoryEditClass> editor = OpenTheCWEditor();
        QVERIFY(editor);
        editor->CWmemfield[0]->setText(QStringLiteral("VVV VVV"));
        editor->CWmemfield[2]->setText(QStringLiteral("TU"));
        bench.radio().setDelayFor("EW", 100);
        bench.radio().clearLog();
        WhenHolds close([&] { return bench.radio().commands().size() >= 3; }, [&] {
            if (quit)
                Window1Class::QuitProgram(0);
            else
                editor->close();
        });
        editor->SaveButton->click();
        QVERIFY(close.done());
        QTRY_VERIFY(editor.isNull());
        // M1 was finished, M3 left as it was.
        QCOMPARE(bench.memoryText(0), QStringLiteral("VVV VVV"));
        QCOMPARE(bench.memoryText(2), QStringLiteral("73"));
        QCOMPARE(bench.boxes().size(), 1);
        QVERIFY2(bench.boxes().first().startsWith(why + QStringLiteral(" M3 was not written.")),
                 qPrintable(bench.boxes().first()));
        QTRY_COMPARE(bench.rec->quits, quit ? QList<int>{0} : QList<int>{});
    }
};

int main(int argc, char **argv)
{
    ZP4App app(argc, argv);
    TestCloseWait test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_closewait.moc"
