// "Save ZP4 Configuration..." and "Restore ZP4 Configuration..." end to end:
// the main window started as the user starts it (preferences in the home
// folder, the saved port or serial server, the radio check), the real save
// and restore behind the real buttons, the test radio over a pseudo-terminal
// or TCP, and the file dialogs answered by the test. While the tool runs the
// test looks at the windows each time the tool lets events run.
#include "ConnectionTestSupport.h"
#include "config/SaveRestoreRig.h"
#include "config/SaveRestoreZP4Config.h"

#include "dialogs/MyMsgBoxWin.h"
#include "dialogs/ProgressWin.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTextBlock>
#include <QWindow>

using ConnectionTest::Desk;
using ConnectionTest::PortOf;

namespace {

const QString kName = QStringLiteral("SN00815.20250305T140709.ZP4Config");
const QString kTraceLine = QStringLiteral("Click \"Close\" to close this window");

enum Transport { Pty, Tcp };

// The last line of the progress log (every line ends with a line feed).
QString lastProgressLine(ProgressWinClass *progress)
{
    return progress->ActivityLog->document()->lastBlock().previous().text();
}

// Looks at the main window and the progress window whenever the running
// tool lets events run, and tries what a user might try meanwhile.
struct Watcher {
    QTimer timer;
    int samples = 0;            // all looks
    int panelEnabled = 0;       // looks with the tab panel enabled
    int working = 0;            // looks at a progress window before its trace ending
    int closeEnabledWorking = 0; // ... with "Close" enabled
    bool triedClose = false;
    QPointer<ProgressWinClass> triedOn;
    int tabAfterClick = -1;
    std::function<void()> onFirstWorking; // run once, at the first working look

    Watcher()
    {
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] { look(); });
    }

    void look()
    {
        Window1Class *w = Window1Class::instance();
        ++samples;
        if (w->TabPanel1->isEnabled())
            ++panelEnabled;
        ProgressWinClass *progress = ProgressWinClass::openWindow();
        if (!progress || !progress->isVisible())
            return;
        const bool ending = progress->CloseIt->isEnabled() && lastProgressLine(progress) == kTraceLine;
        if (ending)
            return;
        ++working;
        if (progress->CloseIt->isEnabled())
            ++closeEnabledWorking;
        if (triedClose)
            return;
        triedClose = true;
        triedOn = progress;
        // The window manager's close box, and a click on another tab.
        progress->windowHandle()->close();
        QTest::mouseClick(w->TabPanel1->tabBar(), Qt::LeftButton, Qt::NoModifier,
                          w->TabPanel1->tabBar()->tabRect(3).center());
        tabAfterClick = w->TabPanel1->currentIndex();
        if (onFirstWorking)
            onFirstWorking();
    }
};

// What the modal questions of a run were asked, and how they were answered.
struct Answers {
    QString saveAs;
    QString open;
    QStringList dialogs;      // "caption|path|filter"
    QList<bool> panelAtDialog; // the tab panel's enabled state at each file dialog
    QStringList boxes;
    QStringList notices;      // the program's own message box, shown modally

    void install()
    {
        Modal::Hooks &hooks = Modal::hooks();
        hooks.saveFile = [this](const QString &caption, const QString &path, const QString &filter) {
            dialogs << caption + QLatin1Char('|') + path + QLatin1Char('|') + filter;
            panelAtDialog << Window1()->TabPanel1->isEnabled();
            return saveAs;
        };
        hooks.openFile = [this](const QString &caption, const QString &dir, const QString &filter) {
            dialogs << caption + QLatin1Char('|') + dir + QLatin1Char('|') + filter;
            panelAtDialog << Window1()->TabPanel1->isEnabled();
            return open;
        };
        hooks.messageBox = [this](const QString &, const QString &text, QMessageBox::StandardButtons) {
            boxes << text;
            return QMessageBox::Ok;
        };
        hooks.exec = [this](QDialog *dialog) {
            if (auto *box = qobject_cast<MyMsgBoxWinClass *>(dialog))
                notices << box->MyMsgBoxText->text();
            return int(QDialog::Accepted);
        };
    }
};

// The test radio: serial 815, revision 01.07, banks 0 to 3 holding the
// pattern; the preferences name it as the port (or server) of the last run,
// with the Configuration tab selected.
struct Bench {
    Desk desk;
    FakeRadio radio;
    Window1Class *w = nullptr;
    bool ok = false;

    explicit Bench(Transport transport, const QStringList &morePrefs = {})
    {
        radio.setSerial("00815");
        radio.setRevision("01.07");
        radio.fillPattern();
        QStringList prefs{"Tab", "2"};
        if (transport == Tcp) {
            if (!radio.startTcp())
                return;
            prefs << "Network" << "true" << "NetworkIP" << "127.0.0.1" << "NetworkPort"
                  << QString::number(radio.port());
        } else {
            if (!radio.startPty())
                return;
            desk.ports = {PortOf(radio)};
            prefs << "PortName" << PortOf(radio).name;
        }
        desk.writeAcceptedPrefs(prefs + morePrefs);
        w = desk.start();
        ok = w->SaveConfigButton->isEnabled() && w->RestoreConfigButton->isEnabled()
            && w->TabPanel1->currentIndex() == 2 && !w->mStartup;
        radio.clearLog();
        // The file's first line and the suggested name take this time.
        Clock::setFixedDateTime(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
    }
    ~Bench() { Clock::setFixedDateTime(QDateTime()); }

    QString configFolder() const { return desk.home.filePath(QStringLiteral("Halvex/ZP4_Configuration")); }
    QString pathOf(const QString &name) const { return QDir(configFolder()).filePath(name); }
    QByteArray banks() const
    {
        return radio.eepromBank(0) + radio.eepromBank(1) + radio.eepromBank(2) + radio.eepromBank(3);
    }
    void clearBanks()
    {
        for (int bank = 0; bank < 4; ++bank)
            for (int address = 0; address < 256; ++address)
                radio.setEeprom(bank, address, 0);
    }

    // Presses the button with the watcher looking.
    void press(QPushButton *button, Watcher &watcher)
    {
        watcher.timer.start();
        QTest::mouseClick(button, Qt::LeftButton);
        watcher.timer.stop();
    }
};

// The file a save makes of the radio's pattern.
QByteArray savedPattern() { return SaveRestoreTest::fileWithCrc(SaveRestoreTest::fileLines(SaveRestoreTest::patternEeprom())); }

} // namespace

class TestConfigButtonsEndToEnd : public QObject {
    Q_OBJECT

private slots:
    // Each button with its real tool: the tab panel is disabled for the whole
    // run and enabled again after it, on success and on failure; the
    // progress window's "Close" stays disabled and its close box is refused
    // while the tool works; the tabs cannot be switched meanwhile.
    void buttonRunsTheRealTool_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("fault");
        QTest::newRow("save, pty") << int(Pty) << "save" << "";
        QTest::newRow("save, tcp, a chunk fails six times") << int(Tcp) << "save" << "chunk";
        QTest::newRow("restore, tcp") << int(Tcp) << "restore" << "";
        QTest::newRow("restore, pty, a write unanswered") << int(Pty) << "restore" << "write";
    }
    void buttonRunsTheRealTool()
    {
        QFETCH(int, transport);
        QFETCH(QString, which);
        QFETCH(QString, fault);
        Bench bench{Transport(transport)};
        QVERIFY(bench.ok);
        Window1Class *w = bench.w;
        const bool save = which == QLatin1String("save");
        const bool failing = !fault.isEmpty();
        Answers answers;
        answers.install();
        answers.saveAs = bench.pathOf(kName);
        const QString restorePath = bench.pathOf(QStringLiteral("backup.ZP4Config"));
        const QByteArray restoreFile =
            SaveRestoreTest::fileWithCrc(SaveRestoreTest::fileLines(SaveRestoreTest::otherEeprom()));
        answers.open = restorePath;
        if (!save)
            QVERIFY(SaveRestoreTest::writeFile(restorePath, restoreFile));
        if (fault == QLatin1String("chunk"))
            bench.radio.setFailCount("ER03E0", 6, FakeRadio::Failure::Garbled);
        if (fault == QLatin1String("write"))
            bench.radio.setCommandHook([](const QByteArray &command) -> std::optional<QByteArray> {
                if (command.startsWith("EW0140"))
                    return QByteArray(); // silent: about 2 s without a reply
                return std::nullopt;
            });
        const QString folder = QDir(bench.configFolder()).absolutePath() + QLatin1Char('/');

        Watcher watcher;
        bench.press(save ? w->SaveConfigButton : w->RestoreConfigButton, watcher);

        // During the run.
        QCOMPARE(answers.panelAtDialog, QList<bool>{false});
        QVERIFY(watcher.working > 0);
        QCOMPARE(watcher.panelEnabled, 0);
        QCOMPARE(watcher.closeEnabledWorking, 0);
        QVERIFY(watcher.triedClose);
        QCOMPARE(watcher.tabAfterClick, 2);
        // After it.
        QVERIFY(w->TabPanel1->isEnabled());
        QCOMPARE(w->TabPanel1->currentIndex(), 2);
        QVERIFY(!ProgressWinClass::openWindow()); // closed by the tool at its end
        const QString last = Desk::logLines(w).last();
        // The closing "XQ0;AI0;" goes out without a reply to wait for: give
        // the radio time to read it.
        if (save && !failing)
            QVERIFY(bench.radio.waitForCommands(2 + 32 + 2, 3000));
        const QList<QByteArray> commands = bench.radio.commands();

        if (save) {
            QCOMPARE(answers.dialogs, QStringList{QStringLiteral("Save As|%1|%2")
                                                      .arg(folder + kName, SaveRestoreZP4Config::ConfigFileFilter())});
            QCOMPARE(commands.mid(0, 2), (QList<QByteArray>{"SN;", "SN;"}));
            QCOMPARE(commands.at(2), QByteArray("ER000020E0;"));
            if (failing) {
                QCOMPARE(answers.boxes, QStringList{QStringLiteral("*Unable to read EEPROM address 003.224")});
                QCOMPARE(last, QStringLiteral("Configuration was not saved - Error reading EEPROM Data."));
                QCOMPARE(commands.count("ER03E020FD;"), 6);
                QVERIFY(!commands.contains("XQ0;"));
                QVERIFY(SaveRestoreTest::folderEntries(bench.configFolder()).isEmpty());
            } else {
                QVERIFY(answers.boxes.isEmpty());
                QCOMPARE(last, QStringLiteral("Configuration was saved"));
                QCOMPARE(commands.size(), 2 + 32 + 2);
                QVERIFY(bench.radio.rawReceived().endsWith("ER03E020FD;XQ0;AI0;"));
                QCOMPARE(SaveRestoreTest::folderEntries(bench.configFolder()), QStringList{kName});
                QCOMPARE(SaveRestoreTest::readFile(bench.pathOf(kName)), savedPattern());
            }
        } else {
            QCOMPARE(answers.dialogs, QStringList{QStringLiteral("Select ZP4Config file|%1|%2")
                                                      .arg(folder, SaveRestoreZP4Config::AllConfigFilesFilter())});
            // Each 64-byte write followed by its read-back.
            for (const QByteArray &command : commands)
                QVERIFY2((command.startsWith("EW") && command.size() == 139)
                             || (command.startsWith("ER") && command.size() == 11),
                         command.constData());
            QCOMPARE(commands.first().left(8), QByteArray("EW000040"));
            QCOMPARE(commands.at(1), QByteArray("ER000040C0;"));
            if (failing) {
                // Five writes answered and read back, then the sixth tried
                // three times and read back once.
                QCOMPARE(commands.size(), 5 * 2 + 3 + 1);
                QCOMPARE(commands.count(commands.at(10)), 3);
                QVERIFY(commands.at(10).startsWith("EW0140"));
                QCOMPARE(commands.last(), QByteArray("ER0140407F;"));
                QCOMPARE(answers.boxes, QStringList{QStringLiteral(
                                            "ZP4 did not answer the write to EEPROM address 001.064.\n\n"
                                            "Configuration was restored only in part. Already written: bank 0, "
                                            "bank 1 up to address 001.063.\n"
                                            "Not written: bank 1 from 001.064 to 001.127.\n\n"
                                            "Switch the ZP4 off and back on, then run the restore again.")});
                QVERIFY(answers.notices.isEmpty());
                // The radio holds what the box says: bank 0 and bank 1 up
                // to 001.063 written, nothing from 001.064 on.
                QCOMPARE(bench.banks().left(320), SaveRestoreTest::otherEeprom().left(320));
                QCOMPARE(bench.banks().mid(320), SaveRestoreTest::patternEeprom().mid(320));
                QCOMPARE(last, QStringLiteral("Configuration was restored only in part - ZP4 did not answer the write to "
                                              "EEPROM address 001.064 (already written: bank 0, bank 1 up to "
                                              "address 001.063; not written: bank 1 from 001.064 to "
                                              "001.127)"));
            } else {
                QCOMPARE(commands.size(), 2 * 16);
                QCOMPARE(commands.last(), QByteArray("ER03C040FD;"));
                QCOMPARE(bench.banks(), SaveRestoreTest::otherEeprom());
                QVERIFY(answers.boxes.isEmpty());
                QCOMPARE(answers.notices, QStringList{QStringLiteral("**TURN POWER OFF AND BACK ON**")});
                QCOMPARE(last, QStringLiteral("Configuration was restored"));
            }
            QCOMPARE(SaveRestoreTest::readFile(restorePath), restoreFile);
        }
    }

    // Trace mode: a save leaves the progress window open with "Close"
    // enabled, a full bar and the last line asking the user to close it. The
    // next save takes that window over: "Close" is disabled and the window
    // cannot be closed until the save has ended, its lines follow the old
    // ones, and it ends the same way. A restore then takes it over again and
    // closes it at its end.
    void traceModeRuns()
    {
        Bench bench{Pty, {"TraceMode", "true"}};
        QVERIFY(bench.ok);
        QVERIFY(Globals::m_TraceMode);
        Window1Class *w = bench.w;
        Answers answers;
        answers.install();
        answers.saveAs = bench.pathOf(kName);

        Watcher first;
        bench.press(w->SaveConfigButton, first);
        QPointer<ProgressWinClass> progress = ProgressWinClass::openWindow();
        QVERIFY(progress);
        QVERIFY(progress->isVisible());
        QCOMPARE(first.closeEnabledWorking, 0);
        QVERIFY(progress->CloseIt->isEnabled());
        QCOMPARE(progress->ProgressBar1->maximum(), 100);
        QCOMPARE(progress->ProgressBar1->value(), 100);
        QCOMPARE(lastProgressLine(progress), kTraceLine);
        QCOMPARE(progress->windowTitle(), QStringLiteral("Saving ZP4 Configuration"));
        const QString firstLog = progress->ActivityLog->toPlainText();
        QVERIFY(firstLog.startsWith(QStringLiteral("Saving ZP4 Configuration\nSend \"ER000020E0;\"\n")));
        QCOMPARE(SaveRestoreTest::readFile(bench.pathOf(kName)), savedPattern());

        // The second save, with the window still open.
        answers.saveAs = bench.pathOf(QStringLiteral("again"));
        Watcher second;
        bench.press(w->SaveConfigButton, second);
        QVERIFY(second.working > 0);
        QCOMPARE(second.closeEnabledWorking, 0);
        QCOMPARE(second.triedOn.data(), progress.data()); // the old window was taken over
        QCOMPARE(second.panelEnabled, 0);
        QVERIFY(progress);                                  // the close box was refused
        QCOMPARE(ProgressWinClass::openWindow(), progress.data());
        const QString secondLog = progress->ActivityLog->toPlainText();
        QVERIFY(secondLog.startsWith(firstLog + QStringLiteral("Saving ZP4 Configuration\n")));
        QCOMPARE(lastProgressLine(progress), kTraceLine);
        QVERIFY(progress->CloseIt->isEnabled());
        QCOMPARE(progress->ProgressBar1->value(), progress->ProgressBar1->maximum());
        QCOMPARE(SaveRestoreTest::readFile(bench.pathOf(QStringLiteral("again.ZP4Config"))), savedPattern());
        QVERIFY(w->TabPanel1->isEnabled());

        // A restore of that file takes the window over once more and closes it.
        bench.clearBanks();
        bench.radio.clearLog();
        answers.open = bench.pathOf(QStringLiteral("again.ZP4Config"));
        Watcher third;
        bench.press(w->RestoreConfigButton, third);
        QVERIFY(third.working > 0);
        QCOMPARE(third.closeEnabledWorking, 0);
        QCOMPARE(third.triedOn.data(), progress.data());
        QCOMPARE(bench.radio.commands().size(), 2 * 16); // each write read back
        QCOMPARE(bench.banks(), SaveRestoreTest::patternEeprom());
        QCOMPARE(Desk::logLines(w).last(), QStringLiteral("Configuration was restored"));
        QTRY_VERIFY(progress.isNull());
        QVERIFY(!ProgressWinClass::openWindow());
        QVERIFY(w->TabPanel1->isEnabled());
    }

    // Closing the main window while a save runs stops the save after the
    // exchange in progress: no file is left, the log says why, and then the
    // window closes and the program ends.
    void closingTheMainWindowStopsTheSave()
    {
        Bench bench{Tcp};
        QVERIFY(bench.ok);
        Window1Class *w = bench.w;
        Answers answers;
        answers.install();
        answers.saveAs = bench.pathOf(kName);
        bool visibleAfterClose = false;
        Watcher watcher;
        watcher.onFirstWorking = [w, &visibleAfterClose] {
            w->windowHandle()->close();
            visibleAfterClose = w->isVisible();
        };

        bench.press(w->SaveConfigButton, watcher);

        QVERIFY(watcher.triedClose);
        QVERIFY(visibleAfterClose);
        QVERIFY(SaveRestoreTest::folderEntries(bench.configFolder()).isEmpty());
        QVERIFY(bench.radio.commands().size() < 2 + 32);
        QVERIFY(answers.boxes.isEmpty());
        QCOMPARE(Desk::logLines(w).last(), QStringLiteral("Configuration was not saved - The ZP4 Utility was "
                                                          "closed during the save, so the save stopped."));
        QTRY_COMPARE(bench.desk.rec->quits, QList<int>{0});
        QVERIFY(!w->isVisible());
    }
};

QTEST_MAIN(TestConfigButtonsEndToEnd)
#include "tst_configbuttons_endtoend.moc"
