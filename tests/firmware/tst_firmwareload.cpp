// The firmware-load driver behind "Send Firmware to ZP4" and the load timers,
// against the test radio and its boot loader over a pseudo-terminal: the
// whole path, the link kept for the load, the refusals and the folder check.
#include "FirmwareRig.h"

#include "about/LicenseView.h"
#include "about/UniHelpEngine.h"
#include "app/App.h"
#include "link/CommandExchange.h"
#include "macros/CommandMacroWin.h"
#include "platform/HelpViewer.h"
#include "support/WhenHolds.h"

#include <QAction>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace FirmwareTest;

class TestFirmwareLoad : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QApplication::closeAllWindows(); }

    void fullLoadFromTheButton_data();
    void fullLoadFromTheButton();
    void refusedWhileAnotherActionRuns();
    void noBoxHoldsALoad();
    void emptyFolder();
    void newFilesTimer();
    void newFilesTimerFindsAnotherModel();
    void newFilesTimerLoadsAt9600();
    void newFilesTimerSwitchesTo9600();
    void traceModeKeepsTheProgressWindow();
    void closeDuringTheCheckBeforeALoad_data();
    void closeDuringTheCheckBeforeALoad();
};

void TestFirmwareLoad::fullLoadFromTheButton_data()
{
    QTest::addColumn<int>("recordLength");
    QTest::addColumn<bool>("reversed");
    QTest::newRow("16-byte records") << 16 << false;
    QTest::newRow("32-byte records, falling addresses") << 32 << true;
}

// The whole path a user takes: the button, the timer, the driver, the
// loader; meanwhile every other radio action is kept off the link.
void TestFirmwareLoad::fullLoadFromTheButton()
{
    QFETCH(int, recordLength);
    QFETCH(bool, reversed);
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware(recordLength, reversed);
    rig.window->SendZP4Button->setEnabled(true);
    Globals::m_TabPanel = 3; // the command tester would show what arrives

    // What a user might try while the blocks go out.
    bool tried = false;
    int beepsBefore = 0;
    bool checkResult = true;
    QByteArray exchangeReply = "unset";
    const WhenHolds user([&rig] { return rig.bootLoader->acceptedBlocks() >= 20; },
                         [&] {
                             tried = true;
                             beepsBefore = rig.rec->beeps;
                             rig.window->SendZP4Button_Action();
                             checkResult = rig.window->CheckZP4Revisions();
                             exchangeReply = SaveRestoreZP4Config::SendCommandGetResponse(QByteArrayLiteral("RV;"));
                             rig.window->Serial1_DataAvailable();
                         });

    rig.window->SendZP4Button_Action();
    QVERIFY(!rig.window->SendZP4Button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(rig.logLines().contains(QStringLiteral("Ready")), 60000);

    // The wire: "LD;", identification, "D", the blocks in address order, the
    // end block, then the main firmware answers again.
    const QStringList commands = rig.commands();
    QVERIFY(commands.size() >= 2);
    QCOMPARE(commands.at(0), QStringLiteral("I;")); // the radio check before the load
    QVERIFY(commands.contains(QStringLiteral("LD;")));
    QCOMPARE(rig.bootLoader->echoes(), 1);
    const QList<BootBlock::Block> groups = rig.bootLoader->groups();
    QCOMPARE(groups.size(), 993);
    for (int i = 0; i < 992; ++i) {
        QCOMPARE(BootBlock::AddressOf(groups.at(i)), quint32(0x0800 + 64 * i));
        QVERIFY(BootBlock::SumsToZero(groups.at(i)));
    }
    QCOMPARE(BootBlock::AddressOf(groups.at(992)), quint32(0x020800));
    QVERIFY(BootBlock::SumsToZero(groups.at(992)));
    QVERIFY(rig.bootLoader->endAccepted());
    QCOMPARE(rig.bootLoader->refusals(), 0);
    QVERIFY(rig.bootLoader->image() == rig.expectedFlash());

    // Nothing else got onto the link while the load ran.
    QVERIFY(tried);
    QCOMPARE(rig.rec->beeps - beepsBefore, 2); // the second press and the radio check
    QVERIFY(!checkResult);
    QVERIFY(exchangeReply.isEmpty());
    QCOMPARE(MCULoader::m_dwTotalBlockRetries, quint32(0)); // no stray byte shifted a block

    // What the user reads.
    const QString log = rig.log();
    QVERIFY(log.contains(QStringLiteral("Loaded MCU firmware revision 01.08\nZP4 responded with revision 01.08")));
    QVERIFY(rig.logLines().contains(QStringLiteral("MCU firmware load is complete")));
    QVERIFY(!log.contains(QStringLiteral("failed")));
    QCOMPARE(rig.window->MCUinstalledText->text(), QStringLiteral("01.08"));
    QVERIFY(rig.window->SendZP4Button->isEnabled());
    QVERIFY(rig.boxTexts().isEmpty());
    QVERIFY(!MCULoader::leftInBootLoader());
    QVERIFY(!rig.window->WorkRunning());
    // The progress window closed (no trace mode).
    QVERIFY(!ProgressWinClass::openWindow() || !ProgressWinClass::openWindow()->isVisible());
}

void TestFirmwareLoad::refusedWhileAnotherActionRuns()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.window->SendZP4Button->setEnabled(true);
    {
        const RadioActionScope other(rig.window, RadioAction::ConfigurationSave);
        rig.window->SendZP4Button_Action();
        QCOMPARE(rig.rec->beeps, 1);
        QVERIFY(rig.window->SendZP4Button->isEnabled());
        QVERIFY(!rig.window->SendAllTimer->isActive());
        // The timer fires while another action has started since the press.
        rig.window->SendZP4Button->setEnabled(false);
        rig.window->SendAllTimer_Action();
        QCOMPARE(rig.rec->beeps, 2);
        QVERIFY(rig.window->SendZP4Button->isEnabled());
    }
    QTest::qWait(50);
    QVERIFY(rig.radio->rawReceived().isEmpty());
    QVERIFY(!rig.logLines().contains(QStringLiteral("Ready")));
}

// While the blocks go out, the owner asks for what would open a modal box or
// dialog: the release notes (none in the folder), Cancel in the memory list
// editor with an unsaved edit, Print in the help viewer, the licence (none
// in the help folder). A modal loop would hold the load between two blocks
// until it is closed; each command beeps and opens nothing, and the load
// goes on to its end.
void TestFirmwareLoad::noBoxHoldsALoad()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.window->SendZP4Button->setEnabled(true);
    QTemporaryDir helpFolder;
    QVERIFY(QFile::copy(ZP4App::HelpFolder() + QStringLiteral("/uhtoc.xml"), helpFolder.filePath("uhtoc.xml")));
    QVERIFY(QFile::copy(ZP4App::HelpFolder() + QStringLiteral("/uhindex.xml"), helpFolder.filePath("uhindex.xml")));
    Globals::appHelpFolder = helpFolder.path(); // no licence in it
    UniHelpEngine help;
    help.Run(help.HomePage);
    QCOMPARE(HelpViewer::openWindows().size(), 1);
    HelpViewer::HelpWindow *viewer = HelpViewer::openWindows().first();
    rig.window->EditCWTerminalMemories_Action();
    QPointer<CommandMacroWinClass> editor = CommandMacroWin();
    editor->MacroField[0]->setText(QStringLiteral("an edit not yet saved"));
    QVERIFY(rig.boxTexts().isEmpty());
    Modal::history().clear();

    int beepsBefore = 0;
    const WhenHolds owner([&rig] { return rig.bootLoader->acceptedBlocks() >= 20; },
                          [&] {
                              beepsBefore = rig.rec->beeps;
                              rig.window->HelpReleaseNotes()->trigger();
                              editor->PushButton2->click();
                              viewer->printAction()->trigger();
                              Globals::fileToDisplay = QStringLiteral("License.rtf");
                              LicenseView();
                          });
    rig.window->SendZP4Button_Action();
    QTRY_VERIFY_WITH_TIMEOUT(rig.logLines().contains(QStringLiteral("Ready")), 60000);

    QVERIFY(owner.done());
    QCOMPARE(rig.rec->beeps - beepsBefore, 4);
    QCOMPARE(rig.boxTexts(), QStringList());
    QCOMPARE(Modal::history().filter(QStringLiteral("exec:")), QStringList());
    QVERIFY(rig.logLines().contains(QStringLiteral("ERROR: File not found! (zp4fwnotes.rtf)")));
    // The editor is still open with its edit, for the owner to decide later.
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(editor->MacroField[0]->text(), QStringLiteral("an edit not yet saved"));

    QVERIFY(rig.bootLoader->endAccepted());
    QVERIFY(rig.bootLoader->image() == rig.expectedFlash());
    QVERIFY(rig.logLines().contains(QStringLiteral("MCU firmware load is complete")));
    editor->close();
    HelpViewer::closeAll();
}

void TestFirmwareLoad::emptyFolder()
{
    Rig rig;
    QVERIFY(rig.ok);
    Globals::m_FirmwareStatus = QStringLiteral("Unknown");
    Globals::m_Verbose = true;
    rig.window->SendAllTimer_Action();
    const QStringList lines = rig.logLines();
    const qsizetype missing = lines.indexOf(QStringLiteral("One or more required firmware files is missing."));
    QVERIFY(missing >= 0);
    QCOMPARE(lines.at(missing + 1), QStringLiteral("Copy new files from Halvex server"));
    QVERIFY(lines.at(missing + 2).startsWith(QStringLiteral("Elapsed time: ")));
    QCOMPARE(lines.last(), QStringLiteral("Ready"));
    QCOMPARE(rig.boxTexts(), QStringList{QStringLiteral(
                                 "One or more required firmware files is missing.\n\nCopy new files from Halvex server")});
    QVERIFY(!rig.radio->rawReceived().contains("LD;"));
    QVERIFY(rig.window->SendZP4Button->isEnabled());
}

// The timer nothing starts: without newer firmware it opens the progress
// window and loads nothing.
void TestFirmwareLoad::newFilesTimer()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.window->newMCUavailable = false;
    rig.window->SendNewTimer_Action();
    QVERIFY(!rig.radio->rawReceived().contains("LD;"));
    QVERIFY(rig.logLines().contains(QStringLiteral("Ready")));
    QVERIFY(!rig.log().contains(QStringLiteral("Starting MCU firmware load")));
    QVERIFY(rig.commands().contains(QStringLiteral("OM;")));
}

// Another model in main firmware: the not-a-ZP4 box and status line, and
// nothing is loaded.
void TestFirmwareLoad::newFilesTimerFindsAnotherModel()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.radio->setReply("OM;", "OM0000000000000;"); // not a ZP4
    rig.window->newMCUavailable = true;
    rig.window->SendNewTimer_Action();
    QVERIFY(!rig.radio->rawReceived().contains("LD;"));
    QCOMPARE(rig.boxTexts(), QStringList{QStringLiteral("Connected device does not appear\n to be an Halvex ZP4")});
    QVERIFY(rig.logLines().contains(QStringLiteral("Connected device does not appear to be an Halvex ZP4")));
}

// With newer firmware the timer loads. The radio check leaves the link at
// 9600 bit/s, so neither speed request sends anything.
void TestFirmwareLoad::newFilesTimerLoadsAt9600()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.radio->setReply("OM;", "OMABCDEFGHIJKL1;"); // a ZP4
    rig.window->newMCUavailable = true;
    rig.window->SendNewTimer_Action();
    const QStringList commands = rig.commands();
    QCOMPARE(commands.filter(QRegularExpression(QStringLiteral("^BR"))), QStringList());
    QVERIFY(commands.indexOf(QStringLiteral("LD;")) > commands.indexOf(QStringLiteral("OM;")));
    QVERIFY(rig.bootLoader->endAccepted());
    QVERIFY(rig.logLines().contains(QStringLiteral("MCU firmware load is complete")));
    QCOMPARE(Globals::m_dwBaudRate, 9600.0);
    QCOMPARE(rig.logLines().last(), QStringLiteral("Ready"));
    QVERIFY(!rig.window->WorkRunning());
}

// A link that runs at another speed when the load begins (the radio check
// itself settles at 9600 bit/s): the load asks the radio for 9600 bit/s with
// "BR1;" and follows with the port before "LD;".
void TestFirmwareLoad::newFilesTimerSwitchesTo9600()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.radio->setReply("OM;", "OMABCDEFGHIJKL1;"); // a ZP4
    rig.window->newMCUavailable = true;
    const WhenHolds switched(
        [] {
            ProgressWinClass *progress = ProgressWinClass::openWindow();
            return progress && progress->ActivityLog->toPlainText().contains(QStringLiteral("RS232 speed"));
        },
        [&rig] {
            Globals::m_dwBaudRate = 19200;
            rig.window->Serial1->setBaudRate(19200);
        });
    rig.window->SendNewTimer_Action();
    QVERIFY(switched.done());
    const QStringList commands = rig.commands();
    QCOMPARE(commands.filter(QRegularExpression(QStringLiteral("^BR"))), QStringList{QStringLiteral("BR1;")});
    const qsizetype speed = commands.indexOf(QStringLiteral("BR1;"));
    QVERIFY(speed > commands.indexOf(QStringLiteral("SN;")));
    QVERIFY(speed < commands.indexOf(QStringLiteral("LD;")));
    QVERIFY(rig.log().contains(QStringLiteral("MCU firmware load is complete")));
    QCOMPARE(Globals::m_dwBaudRate, 9600.0);
    QCOMPARE(rig.window->Serial1->baudRate(), 9600);
}

// Trace mode: the progress window stays at the end, "Close" enabled, its
// last line asking the user to close it, the bar full.
void TestFirmwareLoad::traceModeKeepsTheProgressWindow()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFile(":00000006FA\r\n:00000001FF\r\n"); // refused before anything is sent
    Globals::m_TraceMode = true;
    rig.window->SendAllTimer_Action();
    ProgressWinClass *progress = ProgressWinClass::openWindow();
    QVERIFY(progress && progress->isVisible());
    QVERIFY(progress->CloseIt->isEnabled());
    const QStringList lines = rig.progressLines();
    QCOMPARE(lines.value(0), QStringLiteral("Halvex ZP4 Utility for Linux Version 1.25.6.16"));
    QCOMPARE(lines.value(1), QStringLiteral("ZP4 MCU revision 01.07.  RS232 speed 9600 bit/s."));
    QVERIFY(lines.contains(QStringLiteral("Starting MCU firmware load")));
    QCOMPARE(lines.last(), QStringLiteral("Click \"Close\" to close this window"));
    QCOMPARE(progress->ProgressBar1->maximum(), 100);
    QCOMPARE(progress->ProgressBar1->value(), 100);
    QVERIFY(rig.logLines().contains(QStringLiteral("MCU firmware load failed")));
    QVERIFY(!rig.radio->rawReceived().contains("LD;"));
}

void TestFirmwareLoad::closeDuringTheCheckBeforeALoad_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("the button") << "button" << QStringList{QStringLiteral("I;")};
    QTest::newRow("the new-files timer") << "timer" << QStringList{QStringLiteral("OM;"), QStringLiteral("I;")};
}

// A close asked while the radio check before a load runs: the check ends
// after the exchange in progress, no load starts (the radio stays in its
// firmware, nothing opens), and the program ends.
void TestFirmwareLoad::closeDuringTheCheckBeforeALoad()
{
    QFETCH(QString, start);
    QFETCH(QStringList, commands);
    Rig rig;
    QVERIFY(rig.ok);
    rig.writeFirmware();
    rig.radio->setReply("OM;", "OMABCDEFGHIJKL1;"); // a ZP4
    rig.radio->setDelayFor("I;", 300);               // the close comes while it answers
    Window1Class *w = rig.window;
    w->show();
    w->newMCUavailable = true;
    const WhenHolds close([&rig] { return rig.commands().contains(QStringLiteral("I;")); }, [w] { w->close(); });

    if (start == QLatin1String("button")) {
        w->SendZP4Button->setEnabled(true);
        w->SendZP4Button_Action();
    } else {
        w->SendNewTimer_Action();
    }
    QTRY_COMPARE_WITH_TIMEOUT(rig.rec->quits, QList<int>{0}, 10000);

    QVERIFY(close.done());
    QCOMPARE(rig.commands(), commands);
    QCOMPARE(rig.bootLoader->state(), FakeBootLoader::State::Main);
    QVERIFY(!rig.log().contains(QStringLiteral("Starting MCU firmware load")));
    QCOMPARE(rig.boxTexts(), QStringList());
}

QTEST_MAIN(TestFirmwareLoad)
#include "tst_firmwareload.moc"
