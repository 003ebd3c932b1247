// The firmware load against a test radio whose bytes cross the line at 9600
// baud (about 1.04 ms each, 71 ms per block): resynchronisation after bytes
// lost on the line, the progress window's log menu left open between the
// blocks, and one full load through the button while the user presses every
// control that would change the link or the firmware folder, and asks for
// release notes that are not there; Ctrl+Q in the middle of a load whose
// radio is slow to restart.
// These measure real waits on the wire and run alone.
#include "FirmwareRig.h"

#include "connection/PortSelection.h"
#include "firmware/Download.h"
#include "platform/Events.h"
#include "platform/TextEditing.h"
#include "support/LoopbackPort.h"
#include "support/WhenHolds.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

using namespace FirmwareTest;

namespace {
constexpr double kByteMs = 10.0 * 1000.0 / 9600.0;
}

class TestFirmwareLoadPaced : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QApplication::closeAllWindows(); }
    void lostBytesOnAPacedLine();
    void logMenuLeftOpenHoldsNoBlock();
    void fullLoadAtLineRate();
    void quitDuringALoadWithASlowRestart_data();
    void quitDuringALoadWithASlowRestart();
};

void TestFirmwareLoadPaced::lostBytesOnAPacedLine()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.radio->setLineRate(true);
    rig.bootLoader->startInBootLoader();
    rig.bootLoader->dropBytes(1, 3);
    Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
    Globals::m_TraceMode = true;
    Globals::m_Verbose = true;
    ProgressWin()->show();
    const DataIO::Exchange link(rig.window->DataIO1);
    QVERIFY(MCULoader::EnterDownloadMode());

    const BootBlock::Plan plan = BootBlock::MakePlan(rig.firmware);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(MCULoader::WriteBlockToRadio(plan.blocks.at(0).data(), 68, 0, QStringLiteral("A")));
    const qint64 oneBlockMs = timer.elapsed();
    // 68 bytes out and one back: the wire's time, and not much more.
    QVERIFY2(oneBlockMs >= qint64(68 * kByteMs) && oneBlockMs < 250, qPrintable(QString::number(oneBlockMs)));
    QCOMPARE(MCULoader::m_dwCurrentBlockRetries, quint32(0));

    QVERIFY(MCULoader::WriteBlockToRadio(plan.blocks.at(1).data(), 68, 1, QStringLiteral("A")));
    QCOMPARE(MCULoader::m_dwCurrentBlockRetries, quint32(1));
    const QByteArray blocks = blockPhaseBytes(rig);
    QCOMPARE(blocks.size(), 68 + 68 + 3 + 68);
    QCOMPARE(blocks.mid(136, 3), QByteArray(3, '\xAA'));
    QCOMPARE(blocks.mid(139), blocks.mid(68, 68));
    QCOMPARE(rig.bootLoader->acceptedBlocks(), 2);
    QVERIFY(rig.logLines().contains(QStringLiteral("Regained synchronization with N after 3 bytes")));
    QVERIFY(rig.logLines().contains(QStringLiteral("Resynchronized at block 1, response N, sent 3, 2 attempts")));
}

// The Menu key in the progress window's log while the blocks go out, the
// menu left open: the blocks go on at the line's pace, with no gap.
void TestFirmwareLoadPaced::logMenuLeftOpenHoldsNoBlock()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.radio->setLineRate(true);
    rig.bootLoader->startInBootLoader();
    Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
    TextEditing::setPopup(nullptr);   // the real menu
    ProgressWinClass *progress = ProgressWin();
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    const DataIO::Exchange link(rig.window->DataIO1);
    QVERIFY(MCULoader::EnterDownloadMode());

    // A menu that waited for the choice would hold the blocks until this
    // closes it: the test then fails on the gap instead of hanging.
    QTimer closeMenu;
    closeMenu.setSingleShot(true);
    QObject::connect(&closeMenu, &QTimer::timeout, [] {
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    });
    QPointer<QMenu> menu;
    const WhenHolds press([&rig] { return rig.bootLoader->acceptedBlocks() >= 5; }, [&] {
        closeMenu.start(5000);
        progress->ActivityLog->setFocus();
        QTest::keyClick(progress->ActivityLog, Qt::Key_Menu);
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    });

    constexpr int kBlocks = 40;
    const BootBlock::Plan plan = BootBlock::MakePlan(rig.firmware);
    QList<qint64> acknowledged;
    for (quint32 block = 0; block < kBlocks; ++block) {
        QVERIFY(MCULoader::WriteBlockToRadio(plan.blocks.at(block).data(), BootBlock::Length, block,
                                             QStringLiteral("A"), [] { Events::doEvents(-1); }));
        acknowledged << Clock::msecs();
    }
    QVERIFY(press.done());
    QCOMPARE(rig.bootLoader->acceptedBlocks(), kBlocks);
    qint64 longestGap = 0;
    for (int i = 1; i < acknowledged.size(); ++i)
        longestGap = qMax(longestGap, acknowledged.at(i) - acknowledged.at(i - 1));
    QVERIFY2(longestGap < 500, qPrintable(QStringLiteral("%1 ms between two blocks").arg(longestGap)));

    // The menu opened from the key and is still open after the last block.
    QVERIFY(menu);
    QCOMPARE(QApplication::activePopupWidget(), menu.data());
    QStringList items;
    for (QAction *action : menu->actions())
        items << action->text();
    QCOMPARE(items, (QStringList{QStringLiteral("Copy"), QStringLiteral("Cut"), QStringLiteral("Delete")}));
    menu->close();
}

void TestFirmwareLoadPaced::fullLoadAtLineRate()
{
    Rig rig;
    QVERIFY(rig.ok);
    rig.radio->setLineRate(true);
    rig.writeFirmware();
    Window1Class *w = rig.window;

    // The Port tab lists the radio's port and another one; the link runs on
    // the radio's. Nothing may reach a real server.
    FakeRadio other;
    QVERIFY(other.startPty());
    PortSelection::SetCatalogueForTests([&] {
        return QList<PortSelection::Port>{{QStringLiteral("radio"), rig.radio->slavePath()},
                                          {QStringLiteral("other"), other.slavePath()}};
    });
    Download::m_FTPServer = QStringLiteral("ftp://127.0.0.1:%1").arg(ClosedLoopbackPort());
    w->RefreshPortButton->click();
    w->SerialPortMenu->setCurrentIndex(0);
    QVERIFY(w->Serial1->isOpen());
    w->Checklocalfiles();
    const QString folder = Globals::m_FolderPath;
    const QString folderShown = w->FolderPath->text();
    QTemporaryDir elsewhere;
    Globals::m_IP = QStringLiteral("127.0.0.1");
    Globals::m_PortNum = ClosedLoopbackPort();

    // In the middle of the blocks, every control that would change the link
    // or the folder is pressed once, and the release notes are asked for
    // (there are none in the folder, and a box would hold the load until it
    // is closed): each beeps and changes nothing.
    int presses = 0;
    int beepsBefore = 0;
    const WhenHolds user([&rig] { return rig.bootLoader->acceptedBlocks() >= 20; },
                         [&] {
                             beepsBefore = rig.rec->beeps;
                             const auto press = [&presses](const std::function<void()> &action) {
                                 ++presses;
                                 action();
                             };
                             press([&] { w->SerialPortMenu->setCurrentIndex(1); });
                             press([&] { w->RefreshPortButton->click(); });
                             press([&] { w->PortField->setText(other.slavePath()); });
                             press([&] { w->PortCheck->click(); });
                             press([&] { w->NetworkCB->click(); });
                             press([&] { w->TestCommunicationsButton->click(); });
                             press([&] {
                                 w->FolderPath->setText(elsewhere.path());
                                 QTest::keyClick(w->FolderPath, Qt::Key_Return);
                             });
                             press([&] { w->DefaultButton->click(); });
                             press([&] { w->BrowseButton->click(); });
                             press([&] { w->GetRevButton->click(); });
                             press([&] { w->CopyNewFilesButton->click(); });
                             press([&] { w->HelpReleaseNotes()->trigger(); });
                         });

    w->SendZP4Button->setEnabled(true);
    w->SendZP4Button_Action();
    QTRY_VERIFY_WITH_TIMEOUT(rig.logLines().contains(QStringLiteral("Ready")), 180000);
    PortSelection::SetCatalogueForTests(nullptr);

    // Every press was refused with a beep, and nothing changed under the load.
    QVERIFY(user.done());
    QCOMPARE(presses, 12);
    QCOMPARE(rig.rec->beeps - beepsBefore, presses);
    QCOMPARE(w->SerialPortMenu->currentIndex(), 0);
    QCOMPARE(w->SerialPortMenu->count(), 2);
    QVERIFY(!w->PortCheck->isChecked());
    QVERIFY(!Globals::m_PortCheck);
    QVERIFY(w->PortField->text() != other.slavePath());
    QVERIFY(!w->NetworkCB->isChecked());
    QVERIFY(!Globals::m_Networked);
    QCOMPARE(Globals::m_FolderPath, folder);
    QCOMPARE(w->FolderPath->text(), folderShown);
    QCOMPARE(w->MCUavailableText->text(), QStringLiteral("01.08"));
    QVERIFY(other.rawReceived().isEmpty());

    QVERIFY(rig.bootLoader->endAccepted());
    QCOMPARE(rig.bootLoader->groups().size(), 993);
    QCOMPARE(rig.bootLoader->refusals(), 0);
    QVERIFY(rig.bootLoader->image() == rig.expectedFlash());
    QVERIFY(rig.log().contains(QStringLiteral("Loaded MCU firmware revision 01.08\nZP4 responded with revision 01.08")));
    QVERIFY(rig.logLines().contains(QStringLiteral("MCU firmware load is complete")));
    QCOMPARE(rig.window->MCUinstalledText->text(), QStringLiteral("01.08"));
    QVERIFY(rig.boxTexts().isEmpty());
    QVERIFY(!rig.log().contains(QStringLiteral("failed")));
    QVERIFY(rig.logLines().contains(QStringLiteral("ERROR: File not found! (zp4fwnotes.rtf)")));

    // The block phase runs at the line's pace: 993 blocks of 69 byte times.
    const MCULoader::Timing &timing = MCULoader::lastTiming();
    const double floorMs = 993 * 69 * kByteMs;
    const double blockMs = double(timing.blockPhaseEndMs - timing.blockPhaseStartMs);
    qInfo("block phase %.0f ms, wire floor %.0f ms (%+.1f %%)", blockMs, floorMs, (blockMs / floorMs - 1) * 100);
    QVERIFY(blockMs >= floorMs * 0.99);
    QVERIFY(blockMs < floorMs * 1.10);
}

void TestFirmwareLoadPaced::quitDuringALoadWithASlowRestart_data()
{
    QTest::addColumn<bool>("inProgressWindow");
    QTest::newRow("the main window's Quit") << false;
    QTest::newRow("Ctrl+Q in the progress window") << true;
}

// Ctrl+Q ten seconds into the blocks, with a radio that needs 4.5 s to
// restart after the end block while the load waits 4 s: the quit waits for
// the load, whose check after the restart keeps trying until the radio
// answers. The load is reported as it went (the new revision, no "failed"
// line or box), no further radio check follows it, and the program then
// ends by itself. The same whether the quit is asked in the main window or
// with the keys in the progress window, the window in front during a load.
void TestFirmwareLoadPaced::quitDuringALoadWithASlowRestart()
{
    QFETCH(bool, inProgressWindow);
    Rig rig;
    QVERIFY(rig.ok);
    rig.radio->setLineRate(true);
    rig.bootLoader->setRestartDelayMs(4500);
    rig.writeFirmware();
    Window1Class *w = rig.window;
    w->show();

    // The progress window is the active one when the keys are pressed in it.
    const WhenHolds inFront(
        [inProgressWindow] {
            ProgressWinClass *progress = ProgressWinClass::openWindow();
            return inProgressWindow && progress && progress->isVisible();
        },
        [] { ProgressWinClass::openWindow()->activateWindow(); });
    QElapsedTimer blocks;
    bool heard = false;   // the quit was taken when asked: the close waits for the load
    const WhenHolds quit(
        [&] {
            if (!blocks.isValid() && rig.bootLoader->acceptedBlocks() > 0)
                blocks.start();
            return blocks.isValid() && blocks.elapsed() >= 10000;
        },
        [w, inProgressWindow, &heard] {
            if (!inProgressWindow) {
                w->FileQuit()->trigger();
            } else {
                ProgressWinClass *progress = ProgressWinClass::openWindow();
                QVERIFY(progress && progress->isActiveWindow());
                QVERIFY(progress->ActivityLog->hasFocus());
                QTest::keyClick(progress->ActivityLog, Qt::Key_Q, Qt::ControlModifier);
            }
            heard = Events::closeWaiting();
        });
    int acceptedAtQuit = -1;
    const WhenHolds quitAsked([&] { return quit.done(); }, [&] { acceptedAtQuit = rig.bootLoader->acceptedBlocks(); });

    w->SendZP4Button->setEnabled(true);
    w->SendZP4Button_Action();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.rec->quits.isEmpty() || (quit.done() && !heard), 180000);

    // The quit came in the middle of the blocks and waited for the load.
    QVERIFY(quit.done());
    QVERIFY(heard);
    QVERIFY2(acceptedAtQuit > 0 && acceptedAtQuit < 900, qPrintable(QString::number(acceptedAtQuit)));
    QCOMPARE(rig.rec->quits, QList<int>{0});
    QVERIFY(rig.bootLoader->endAccepted());
    QCOMPARE(rig.bootLoader->refusals(), 0);
    QVERIFY(rig.bootLoader->image() == rig.expectedFlash());

    // Reported as it went.
    const QStringList lines = rig.logLines();
    QCOMPARE(lines.count(QStringLiteral("The ZP4 Utility will close when the running radio action has ended.")), 1);
    QVERIFY(rig.log().contains(QStringLiteral("Loaded MCU firmware revision 01.08\nZP4 responded with revision 01.08")));
    QVERIFY(lines.contains(QStringLiteral("MCU firmware load is complete")));
    QVERIFY2(!rig.log().contains(QStringLiteral("failed")), qPrintable(rig.log()));
    QVERIFY2(!rig.log().contains(QStringLiteral("not responding")), qPrintable(rig.log()));
    QCOMPARE(rig.boxTexts(), QStringList());
    QCOMPARE(w->MCUinstalledText->text(), QStringLiteral("01.08"));

    // After the end block: identifications until the restarted radio
    // answered, its revision and serial number, and nothing after them.
    const QStringList commands = rig.commands();
    const qsizetype entry = commands.indexOf(QStringLiteral("LD;"));
    QVERIFY(entry >= 0);
    QCOMPARE(commands.at(entry + 1), QStringLiteral("I;"));   // the boot loader answered at once
    const QStringList afterLoad = commands.mid(entry + 2);
    QVERIFY2(afterLoad.count(QStringLiteral("I;")) >= 2, qPrintable(afterLoad.join(' ')));
    QCOMPARE(afterLoad.mid(afterLoad.size() - 2), (QStringList{QStringLiteral("RV;"), QStringLiteral("SN;")}));
    QCOMPARE(afterLoad.count(QStringLiteral("RV;")), 1);
}

QTEST_MAIN(TestFirmwareLoadPaced)
#include "tst_firmwareload_paced.moc"
