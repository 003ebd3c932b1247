// The CW memory editor holds the radio while it is open, idle or not: every
// control that would talk to the radio is refused, but a box, a dialog or a
// window that only waits for the owner holds nothing up and opens. Those are
// held back only while work runs (a firmware load, a configuration save),
// whose transfer they would stop until they were closed.
#include "editors/EditorTestSupport.h"

#include "about/AboutWindow.h"
#include "about/UniHelpEngine.h"
#include "app/App.h"
#include "dialogs/MessageChoice.h"
#include "editors/CWMemoryEdit.h"
#include "macros/CommandMacroWin.h"
#include "platform/HelpViewer.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <optional>

using EditorTest::Bench;

namespace {

// What holds the radio while a command is tried.
enum class Radio { HeldByTheCWEditor, LoadOrSaveRunning };

const QString kNotesMissing = QStringLiteral("ERROR: File not found! (zp4fwnotes.rtf)");

} // namespace

Q_DECLARE_METATYPE(Radio)

class TestHeldRadio : public QObject {
    Q_OBJECT

    Bench bench;
    QTemporaryDir folder;   // a firmware folder without release notes
    QPointer<CWMemoryEditClass> editor;
    std::optional<Window1Class::OperationScope> work;

    // The editor opened by its button, its read of the radio done: open
    // and idle.
    bool OpenTheCWEditor()
    {
        bench.w->EditCWMemoriesButton->setEnabled(true);
        bench.w->EditCWMemoriesButton->click();
        editor = CWMemoryEditClass::openWindow();
        return QTest::qWaitFor(
                   [&] {
                       return !editor
                              || (!editor->TransferRunning() && !editor->StartTimer->isActive()
                                  && !editor->m_fReading && bench.radio().rawReceived().endsWith("ER03C8280D;"));
                   },
                   30000)
               && editor && !bench.w->WorkRunning() && bench.w->RadioHeld();
    }

    // The radio held as the row asks; the beeps and boxes counted from here.
    bool Hold(Radio radio)
    {
        if (radio == Radio::HeldByTheCWEditor) {
            if (!OpenTheCWEditor())
                return false;
        } else {
            // What a firmware load and a configuration save hold while their
            // transfer runs.
            work.emplace(bench.w);
        }
        bench.radio().clearLog();
        bench.rec->beeps = 0;
        bench.rec->boxes.clear();
        Modal::history().clear();
        return true;
    }

    QStringList Dialogs() const { return Modal::history().filter(QStringLiteral("exec:")); }

private slots:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        Globals::reset();
        App()->Event_Open();   // the help folder beside the program and the help engine
        QVERIFY(UniHelpGlobals::UniHelp);
    }
    void init()
    {
        QVERIFY(bench.start());
        bench.w->show();
        Globals::appHelpFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/Help");
        UniHelpGlobals::UniHelp->HelpFolder = Globals::appHelpFolder;
        Globals::m_FolderPath = folder.path() + QLatin1Char('/');
        bench.storeMemory(0, QStringLiteral("CQ CQ DE ZP4 K"));
    }
    void cleanup()
    {
        work.reset();
        HelpViewer::closeAll();
        for (QWidget *window : QApplication::topLevelWidgets())
            if (qobject_cast<CommandMacroWinClass *>(window) || qobject_cast<AboutWindowClass *>(window))
                window->close();
        delete editor.data();
        bench.stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each command that opens a box, a dialog or a window (the macro list
    // editor's unsaved-changes question, the help viewer's Print, the release
    // notes and the licence that are not there, the About box): with the CW
    // editor open and idle it opens, without a beep; while a load or a save
    // runs the ones that would wait for the owner beep and open nothing (the
    // About box waits for nothing and opens).
    void boxesOpenUnlessWorkRuns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Radio>("radio");
        QTest::addColumn<bool>("opens");
        const QStringList commands{QStringLiteral("macro list editor's Cancel"), QStringLiteral("help Print"),
                                   QStringLiteral("release notes"), QStringLiteral("About box"),
                                   QStringLiteral("licence missing")};
        for (const QString &command : commands) {
            QTest::addRow("%s, CW editor open", qPrintable(command)) << command << Radio::HeldByTheCWEditor << true;
            QTest::addRow("%s, load or save running", qPrintable(command))
                << command << Radio::LoadOrSaveRunning << (command == QLatin1String("About box"));
        }
    }
    void boxesOpenUnlessWorkRuns()
    {
        QFETCH(QString, command);
        QFETCH(Radio, radio);
        QFETCH(bool, opens);
        Window1Class *w = bench.w;

        // What each command opens, made ready before the radio is held.
        QPointer<CommandMacroWinClass> macros;
        HelpViewer::HelpWindow *help = nullptr;
        if (command == QLatin1String("macro list editor's Cancel")) {
            w->EditMacrosButton_Action();
            macros = CommandMacroWin();
            macros->MacroField[0]->setText(QStringLiteral("changed"));
        } else if (command == QLatin1String("help Print")) {
            // The CW editor's own help page.
            UniHelpGlobals::UniHelp->Run(QStringLiteral("EditCWMemories.htm"));
            QCOMPARE(HelpViewer::openWindows().size(), 1);
            help = HelpViewer::openWindows().first();
        }
        QVERIFY(Hold(radio));

        bool opened = false;
        if (command == QLatin1String("macro list editor's Cancel")) {
            // The unsaved-changes question, answered "Yes".
            Modal::hooks().exec = [](QDialog *dialog) {
                if (auto *choice = qobject_cast<MessageChoiceClass *>(dialog))
                    choice->YesButton_Action();
                return int(QDialog::Accepted);
            };
            macros->PushButton2->click();
            opened = Dialogs() == QStringList{QStringLiteral("exec:MessageChoiceClass")};
            // Asked and answered: the editor closes; not asked: it stays
            // with the edit.
            QCOMPARE(macros.isNull() || !macros->isVisible(), opened);
            if (!opened)
                QCOMPARE(macros->MacroField[0]->text(), QStringLiteral("changed"));
        } else if (command == QLatin1String("help Print")) {
            help->printAction()->trigger();
            opened = Dialogs() == QStringList{QStringLiteral("exec:QPrintDialog")};
        } else if (command == QLatin1String("release notes")) {
            w->HelpReleaseNotes()->trigger();
            opened = bench.boxes() == QStringList{kNotesMissing};
            if (!opened)
                QVERIFY(w->StatusField->toPlainText().contains(kNotesMissing));
        } else if (command == QLatin1String("licence missing")) {
            // "View License Agreement" of the About box, with no licence text
            // in the help folder.
            w->HelpAboutZP4Util()->trigger();
            QTemporaryDir noHelp;
            Globals::appHelpFolder = noHelp.path();
            AboutWindow()->PushButton1->click();
            opened = bench.boxes() == QStringList{QStringLiteral("ERROR: File not found! (License.rtf)")};
        } else {
            w->HelpAboutZP4Util()->trigger();
            opened = AboutWindow()->isVisible();
        }
        QCOMPARE(opened, opens);
        QCOMPARE(bench.rec->beeps, opens ? 0 : 1);
        if (!opens)
            QVERIFY(Dialogs().isEmpty() && bench.rec->boxes.isEmpty());
        // Nothing of it talked to the radio.
        QVERIFY(bench.radio().rawReceived().isEmpty());
    }

    // "Edit CW Memories..." pressed again brings the open editor forward,
    // without a beep and without a second editor or a second read.
    void editCWMemoriesBringsTheOpenEditorForward()
    {
        QVERIFY(Hold(Radio::HeldByTheCWEditor));
        QApplication::setActiveWindow(bench.w);
        QVERIFY(QTest::qWaitForWindowActive(bench.w));
        bench.w->EditCWMemoriesButton->setEnabled(true);
        bench.w->EditCWMemoriesButton->click();
        QCOMPARE(bench.rec->beeps, 0);
        QCOMPARE(CWMemoryEditClass::openWindow(), editor.data());
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(editor.data()));
        QVERIFY(bench.radio().rawReceived().isEmpty());
    }

    // A command typed into the tester or sent by a macro button is refused
    // under the CW editor's hold and while work runs, and the status line
    // says which.
    void refusedCommandSaysWhy_data()
    {
        QTest::addColumn<Radio>("radio");
        QTest::addColumn<bool>("macroButton");
        QTest::addColumn<QString>("said");
        const QString open = QStringLiteral("Command not sent: the CW memory editor is open");
        const QString busy = QStringLiteral("Command not sent: the ZP4 is busy with another command");
        QTest::newRow("typed, CW editor open") << Radio::HeldByTheCWEditor << false << open;
        QTest::newRow("macro button, CW editor open") << Radio::HeldByTheCWEditor << true << open;
        QTest::newRow("typed, work running") << Radio::LoadOrSaveRunning << false << busy;
        QTest::newRow("macro button, work running") << Radio::LoadOrSaveRunning << true << busy;
    }
    void refusedCommandSaysWhy()
    {
        QFETCH(Radio, radio);
        QFETCH(bool, macroButton);
        QFETCH(QString, said);
        Window1Class *w = bench.w;
        w->mCommandMacroCommandText = QStringList(16, QString());
        w->mCommandMacroCommandText[0] = QStringLiteral("FA;");
        QVERIFY(Hold(radio));
        w->StatusField->clear();
        if (macroButton) {
            w->CommandMacroButton[0]->setEnabled(true);
            w->CommandMacroButton[0]->click();
        } else {
            w->TesterField->setText(QStringLiteral("FA"));
            QTest::keyClick(w->TesterField, Qt::Key_Return);
            QCOMPARE(w->TesterField->text(), QStringLiteral("FA"));   // kept, to be sent again
        }
        QCOMPARE(bench.rec->beeps, 1);
        const QString log = w->StatusField->toPlainText();
        QVERIFY2(log.contains(said), qPrintable(log));
        QCOMPARE(log.count(QStringLiteral("Command not sent")), 1);
        QVERIFY(bench.radio().rawReceived().isEmpty());
    }
};

int main(int argc, char **argv)
{
    ZP4App app(argc, argv);
    TestHeldRadio test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_heldradio.moc"
