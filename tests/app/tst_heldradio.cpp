// The CW memory editor holds the radio while it is open, idle or not: every
// control that would talk to the radio is refused, but a box, a dialog or a
// window that only waits for the owner holds nothing up and opens. Those are
// held back only while work runs (a firmware load, a configuration save),
// whose transfer they would stop until they were closed.
#include "editors/EditorTestSupport.h"
#include "support/WhenHolds.h"

#include "about/AboutWindow.h"
#include "about/UniHelpEngine.h"
#include "app/App.h"
#include "firmware/Download.h"
#include "link/DataIO.h"
#include "dialogs/MessageChoice.h"
#include "editors/CWMemoryEdit.h"
#include "macros/CommandMacroWin.h"
#include "platform/HelpViewer.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QTextCursor>

#include <optional>

using EditorTest::Bench;

namespace {

// What holds the radio while a command is tried.
enum class Radio {
    HeldByTheCWEditor,
    LoadOrSaveRunning,
    CWEditorWriting,
    DownloadRunning,
    TestCommunicationsRunning,
    CloseWaiting,
    ExchangeRunning,
};

const QString kNotesMissing = QStringLiteral("ERROR: File not found! (zp4fwnotes.rtf)");

} // namespace

Q_DECLARE_METATYPE(Radio)

class TestHeldRadio : public QObject {
    Q_OBJECT

    Bench bench;
    QTemporaryDir folder;   // a firmware folder without release notes
    QPointer<CWMemoryEditClass> editor;
    std::optional<RadioActionScope> work;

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
            work.emplace(bench.w, RadioAction::FirmwareLoad);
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
    // while anything holds the radio, and says why where it was pressed (the
    // terminal) and on the status line, naming what holds the radio. Each
    // row holds it as the program does: the editor or action really running
    // where that is cheap, else its mark.
    void refusedCommandSaysWhy_data()
    {
        QTest::addColumn<Radio>("radio");
        QTest::addColumn<bool>("macroButton");
        QTest::addColumn<QString>("said");
        const struct {
            const char *name;
            Radio radio;
            const char *holder;
        } rows[] = {
            {"CW editor open", Radio::HeldByTheCWEditor, "the CW memory editor is open"},
            {"CW editor writing", Radio::CWEditorWriting, "the CW memory editor is writing to the radio"},
            {"firmware download", Radio::DownloadRunning, "a firmware download is running"},
            {"Test Communications", Radio::TestCommunicationsRunning, "Test Communications is running"},
            {"firmware load", Radio::LoadOrSaveRunning, "a firmware load is running"},
            {"close waiting", Radio::CloseWaiting, "the ZP4 Utility is closing"},
            {"exchange alone", Radio::ExchangeRunning, "the ZP4 is busy with another command"},
        };
        for (const auto &row : rows) {
            const QString said = QStringLiteral("Command not sent: ") + QLatin1String(row.holder);
            QTest::addRow("typed, %s", row.name) << row.radio << false << said;
            QTest::addRow("macro button, %s", row.name) << row.radio << true << said;
        }
    }
    void refusedCommandSaysWhy()
    {
        QFETCH(Radio, radio);
        QFETCH(bool, macroButton);
        QFETCH(QString, said);
        Window1Class *w = bench.w;
        w->mCommandMacroCommandText = QStringList(16, QString());
        w->mCommandMacroCommandText[0] = QStringLiteral("ZZ2;");
        w->TesterTermField->clear();
        w->StatusField->clear();
        bench.radio().clearLog();

        bool pressed = false;
        int beepsOfThePress = -1;
        const auto press = [&] {
            const int before = bench.rec->beeps;
            if (macroButton) {
                w->CommandMacroButton[0]->setEnabled(true);
                w->CommandMacroButton[0]->click();
            } else {
                w->TesterField->setText(QStringLiteral("ZZ1"));
                QTest::keyClick(w->TesterField, Qt::Key_Return);
                QCOMPARE(w->TesterField->text(), QStringLiteral("ZZ1"));   // kept, to be sent again
            }
            beepsOfThePress = bench.rec->beeps - before;
            pressed = true;
        };
        // Pressed once the radio action has begun, from inside its waits.
        WhenHolds during([w] { return w->RadioActionRunning(); }, press);

        QTemporaryDir curlFolder;
        switch (radio) {
        case Radio::HeldByTheCWEditor:
        case Radio::LoadOrSaveRunning:
            during.stop();
            QVERIFY(Hold(radio));
            press();
            break;
        case Radio::CWEditorWriting: {
            during.stop();
            QVERIFY(OpenTheCWEditor());
            editor->CWmemfield[0]->setText(QStringLiteral("VVV"));
            bench.radio().setDelayFor("EW", 50);
            during.watch([&] { return bench.radio().commands().size() >= 2; }, press);
            editor->SaveButton->click();
            break;
        }
        case Radio::DownloadRunning: {
            // A curl of the test's own that takes its time and then finds no
            // server; nothing leaves the machine.
            const QString curl = curlFolder.filePath(QStringLiteral("slow-curl"));
            QFile script(curl);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nsleep 1\nexit 7\n");
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            Download::m_CurlProgram = curl;
            Download::m_FTPServer = QStringLiteral("ftp://127.0.0.1:9");
            w->CopyNewFilesButton->setEnabled(true);
            w->CopyNewFilesButton->click();
            Download::m_CurlProgram = QStringLiteral("curl");
            Download::m_FTPServer = Download::DefaultServer();
            break;
        }
        case Radio::TestCommunicationsRunning:
            bench.radio().setDelay(200);
            w->TestCommunicationsButton->click();
            bench.radio().setDelay(0);
            break;
        case Radio::CloseWaiting:
            during.stop();
            work.emplace(bench.w, RadioAction::FirmwareLoad);
            Window1Class::QuitProgram(0);
            QVERIFY(w->isVisible());
            press();
            work.reset();
            QTRY_COMPARE(bench.rec->quits, QList<int>{0});
            break;
        case Radio::ExchangeRunning:
            during.stop();
            QVERIFY(w->DataIO1->beginExchange());
            press();
            w->DataIO1->endExchange();
            break;
        }
        QVERIFY(pressed);
        QCOMPARE(beepsOfThePress, 1);
        // Said where it was pressed, in the terminal's not-sent colour, and
        // on the status line.
        const QString terminal = w->TesterTermField->toPlainText();
        QCOMPARE(terminal, QStringLiteral("\n") + said);
        QTextCursor cursor(w->TesterTermField->document());
        cursor.setPosition(2);
        QCOMPARE(cursor.charFormat().foreground().color(), QColor(192, 0, 0));
        const QString log = w->StatusField->toPlainText();
        QVERIFY2(log.contains(said + QLatin1Char('\n')), qPrintable(log));
        QCOMPARE(log.count(QStringLiteral("Command not sent")), 1);
        // Nothing of it reached the radio.
        QVERIFY2(!bench.radio().rawReceived().contains("ZZ"), bench.radio().rawReceived().constData());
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
