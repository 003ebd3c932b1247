// The new-firmware check: the installed revision against the newest local
// one, the notice and the status line, "Check Version Now" and its timers,
// the comparison at start-up, and the radio check after a download or a load
// as each of them does it.
#include "support/TestPictures.h"
#include "FirmwareDesk.h"
#include "FirmwareRig.h"

#include "connection/RadioOnWindow.h"
#include "firmware/RadioCheck.h"
#include "support/WhenHolds.h"

#include <QAction>

using namespace ConnectionTest;
using namespace FirmwareTest;

namespace {
const QString kNewLine = QStringLiteral("New firmware is available for your ZP4");
} // namespace

class TestRevisionCheck : public QObject {
    Q_OBJECT

private slots:
    void compare_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("startup");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("line");
        QTest::addColumn<bool>("newMCU");
        QTest::newRow("newer, after start-up") << "01.07" << "01.08" << "Main" << false << true << true << true;
        QTest::newRow("newer, status word in any case") << "01.07" << "01.08" << "MAIN" << false << true << true << true;
        QTest::newRow("newer, during start-up") << "01.07" << "01.08" << "Main" << true << false << true << true;
        QTest::newRow("not a ZP4") << "N/A" << "01.08" << "Main" << false << false << false << false;
        QTest::newRow("no radio") << "--" << "01.08" << "Unknown" << false << false << false << true;
        QTest::newRow("boot loader") << "--" << "01.08" << "BootLoader" << false << false << true << true;
        QTest::newRow("boot loader, no file") << "--" << "missing" << "BootLoader" << false << false << false << true;
        QTest::newRow("equal") << "01.08" << "01.08" << "Main" << false << false << false << false;
        QTest::newRow("older file") << "01.09" << "01.08" << "Main" << false << false << false << false;
        QTest::newRow("numbers, not texts") << "99.99" << "102.03" << "Main" << false << true << true << true;
        QTest::newRow("while loading") << "Loading" << "01.08" << "Main" << false << true << true << true;
    }
    void compare()
    {
        QFETCH(QString, installed);
        QFETCH(QString, available);
        QFETCH(QString, status);
        QFETCH(bool, startup);
        QFETCH(bool, notice);
        QFETCH(bool, line);
        QFETCH(bool, newMCU);
        Desk desk;
        Window1Class *w = ReadyWindow();
        w->mStartup = startup;
        Globals::m_FirmwareStatus = status;
        w->MCUinstalledText->setText(installed);
        w->MCUavailableText->setText(available);
        w->SendZP4Button->setEnabled(false);
        w->GetRevButton->setEnabled(false);
        w->newMCUavailable = !newMCU;
        Dialogs dialogs;
        int linesAtNotice = -1;
        dialogs.install();
        auto shown = Modal::hooks().exec;
        Modal::hooks().exec = [&](QDialog *dialog) {
            linesAtNotice = int(Desk::logLines(w).size());
            return shown(dialog);
        };

        w->CheckNewRevisions();
        QCOMPARE(dialogs.notices, notice ? 1 : 0);
        QCOMPARE(desk.rec->beeps, notice ? 1 : 0);
        QCOMPARE(Desk::logLines(w), line ? QStringList{kNewLine} : QStringList{});
        if (notice)
            QCOMPARE(linesAtNotice, 0);   // the line follows the notice
        QCOMPARE(w->newMCUavailable, newMCU);
        QVERIFY(w->SendZP4Button->isEnabled());
        QVERIFY(w->GetRevButton->isEnabled());
        QVERIFY(desk.rec->boxes.isEmpty());
    }

    // Start-up with 01.07 in the radio and 01.08 in the folder: the line, no
    // notice. "Check Version Now" then asks the radio, shows the notice once
    // and enables itself again.
    void startupThenCheckVersionNow()
    {
        FakeRadio radio;
        QVERIFY(radio.startPty());
        radio.setRevision("01.07");
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(MakeFolder(folder, {"zp4fw0107.hex", "zp4fw0108.hex"}));
        desk.ports = {PortOf(radio)};
        desk.writeAcceptedPrefs({"PortName", PortOf(radio).name, "FolderPath", folder});
        Dialogs dialogs;
        dialogs.install();
        Window1Class *w = desk.start();
        QCOMPARE(w->MCUinstalledText->text(), QStringLiteral("01.07"));
        QCOMPARE(w->MCUavailableText->text(), QStringLiteral("01.08"));
        QCOMPARE(Desk::logLines(w).count(kNewLine), 1);
        QCOMPARE(dialogs.notices, 0);
        QVERIFY(w->newMCUavailable);
        QVERIFY(w->SendZP4Button->isEnabled());
        w->TabPanel1->setCurrentIndex(1);
        TestPictures::keep(w, QStringLiteral("fw-folder-tab"));

        radio.clearLog();
        QTest::mouseClick(w->GetRevButton, Qt::LeftButton);
        QVERIFY(!w->GetRevButton->isEnabled());
        QVERIFY(w->ZP4RevisionsTimer->isActive());
        QVERIFY(w->NewRevisionsTimer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(w->GetRevButton->isEnabled(), 10000);
        QCOMPARE(dialogs.notices, 1);
        QCOMPARE(radio.commands(), (QList<QByteArray>{"I;", "RV;", "SN;"}));
        QCOMPARE(Desk::logLines(w).count(kNewLine), 2);
        // The comparison came after the radio's line, not in its middle.
        QCOMPARE(Desk::logLines(w).last(), kNewLine);
        QTest::qWait(300);
        QCOMPARE(dialogs.notices, 1);
        QVERIFY(!w->ZP4RevisionsTimer->isActive() && !w->NewRevisionsTimer->isActive());
        QVERIFY(desk.rec->boxes.isEmpty());
    }

    // One radio check, as each place needs it, with 01.07 in the radio and
    // 01.08 in the folder: after the curl download the option modules are
    // asked and the notice may show; after the kit's download the radio's
    // line is written and the notice may show; after a load the main
    // window's revision check writes its line, no option modules are asked,
    // and the comparison runs as at start-up, without the notice.
    void radioCheckAsEachPlaceNeedsIt_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("optionModules");
        QTest::addColumn<bool>("radioLine");
        QTest::addColumn<int>("notices");
        QTest::newRow("after the curl download") << "curl" << true << false << 1;
        QTest::newRow("after the kit's download") << "kit" << false << true << 1;
        QTest::newRow("after a load") << "load" << false << true << 0;
    }
    void radioCheckAsEachPlaceNeedsIt()
    {
        QFETCH(QString, place);
        QFETCH(bool, optionModules);
        QFETCH(bool, radioLine);
        QFETCH(int, notices);
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(MakeFolder(folder, {"zp4fw0108.hex"}));
        Window1Class *w = ReadyWith(folder);
        RadioOnWindow link;
        QVERIFY(link.open(w, false));
        link.radio->setRevision("01.07");
        link.radio->setReply("OM;", "OM0000000000001;");   // a ZP4
        Dialogs dialogs;
        dialogs.install();
        w->Checklocalfiles();
        w->newMCUavailable = false;
        const RadioCheck::Found found =
            place == QLatin1String("curl")  ? RadioCheck::AfterDownload(w, RadioCheck::kAfterDownload)
            : place == QLatin1String("kit") ? RadioCheck::AfterDownload(w, RadioCheck::kAfterKitDownload)
                                            : RadioCheck::AfterLoad(w);

        QCOMPARE(found, RadioCheck::Found::MainFirmware);

        QCOMPARE(link.radio->commands().contains(QByteArray("OM;")), optionModules);
        QCOMPARE(dialogs.notices, notices);
        QCOMPARE(desk.rec->beeps, notices);
        const QStringList log = Desk::logLines(w);
        const QString line = QStringLiteral("ZP4 MCU revision 01.07. RS-232 speed 9600 bps.");
        QCOMPARE(log, radioLine ? (QStringList{line, kNewLine}) : (QStringList{kNewLine}));
        QCOMPARE(w->MCUinstalledText->text(), QStringLiteral("01.07"));
        QVERIFY(w->newMCUavailable);
        QVERIFY(w->SendZP4Button->isEnabled());
        QVERIFY(!w->mStartup);
        QVERIFY(!w->WorkRunning());
        link.close(w);
    }

    // A close asked while the radio check after a download runs ends the
    // check after the exchange in progress: no further query (the revision,
    // the serial number, the option modules of a radio that would answer as
    // another model). The check reports what the radio answered so far and
    // compares only a revision it read, opens no notice, and the window
    // closes once it has ended.
    void closeEndsTheCheckAfterTheExchangeInProgress_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QByteArray>("closeIn");   // the command whose exchange runs when the close comes
        QTest::addColumn<QList<QByteArray>>("commands");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QStringList>("log");
        const QString unread = QStringLiteral("ZP4 MCU revision --. RS-232 speed 9600 bps.");
        const QString read = QStringLiteral("ZP4 MCU revision 01.07. RS-232 speed 9600 bps.");
        using Commands = QList<QByteArray>;
        QTest::newRow("curl, in the identification")
            << "curl" << QByteArray("I;") << Commands{"I;"} << "--" << QStringList{};
        QTest::newRow("kit, in the identification")
            << "kit" << QByteArray("I;") << Commands{"I;"} << "--" << QStringList{unread};
        QTest::newRow("curl, in the serial number")
            << "curl" << QByteArray("SN;") << Commands{"I;", "RV;", "SN;"} << "01.07" << QStringList{kNewLine};
        QTest::newRow("kit, in the serial number")
            << "kit" << QByteArray("SN;") << Commands{"I;", "RV;", "SN;"} << "01.07" << QStringList{read, kNewLine};
    }
    void closeEndsTheCheckAfterTheExchangeInProgress()
    {
        QFETCH(QString, place);
        QFETCH(QByteArray, closeIn);
        QFETCH(QList<QByteArray>, commands);
        QFETCH(QString, installed);
        QFETCH(QStringList, log);
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(MakeFolder(folder, {"zp4fw0108.hex"}));
        Window1Class *w = ReadyWith(folder);
        RadioOnWindow link;
        QVERIFY(link.open(w, false));
        link.radio->setRevision("01.07");
        link.radio->setReply("OM;", "OM0000000000000;");   // another model, if asked
        link.radio->setDelayFor(closeIn, 300);             // the close comes while it answers
        Dialogs dialogs;
        dialogs.install();
        w->Checklocalfiles();
        const WhenHolds close([&] { return link.radio->commands().contains(closeIn); }, [w] { w->close(); });

        const RadioCheck::Found found = RadioCheck::AfterDownload(
            w, place == QLatin1String("curl") ? RadioCheck::kAfterDownload : RadioCheck::kAfterKitDownload);

        QVERIFY(close.done());
        QCOMPARE(found, RadioCheck::Found::MainFirmware);
        QCOMPARE(link.radio->commands(), commands);
        QCOMPARE(w->MCUinstalledText->text(), installed);
        QStringList lines = Desk::logLines(w);
        QCOMPARE(lines.removeAll(QStringLiteral("The ZP4 Utility will close when the running radio action has ended.")), 1);
        QCOMPARE(lines, log);
        QCOMPARE(dialogs.notices, 0);
        QCOMPARE(desk.rec->boxes, QStringList());
        QTRY_COMPARE(desk.rec->quits, QList<int>{0});
        link.close(w);
    }

    // "Check Version Now" against a radio that answers "I;" but never "RV;",
    // Ctrl+Q while the revision is awaited: the quit is heard in that wait,
    // no query follows it, no box or notice opens, and the program ends by
    // itself once that wait is over.
    void quitWhileCheckVersionNowAwaitsTheRevision()
    {
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(MakeFolder(folder, {"zp4fw0108.hex"}));
        Window1Class *w = ReadyWith(folder);
        RadioOnWindow link;
        QVERIFY(link.open(w, false));
        link.radio->setReply("RV;", QByteArray());   // never answered
        Dialogs dialogs;
        dialogs.install();
        const WhenHolds quit([&] { return link.radio->commands().contains("RV;"); }, [w] { w->FileQuit()->trigger(); });

        QTest::mouseClick(w->GetRevButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(desk.rec->quits, QList<int>{0}, 10000);

        QVERIFY(quit.done());
        QVERIFY(!w->isVisible());
        QTest::qWait(100);   // nothing more reaches the radio
        QCOMPARE(link.radio->commands(), (QList<QByteArray>{"I;", "RV;"}));
        QCOMPARE(Desk::logLines(w).count(QStringLiteral("The ZP4 Utility will close when the running radio action has ended.")),
                 1);
        QCOMPARE(dialogs.notices, 0);
        QCOMPARE(desk.rec->boxes, QStringList());
        link.close(w);
    }

    // The load of new files ends with the main window's revision check: no
    // option modules asked once the firmware is in, and the radio's line
    // written by that check and again by the finish.
    void loadOfNewFilesEndsWithTheRevisionCheck()
    {
        Rig rig;
        QVERIFY(rig.ok);
        rig.writeFirmware();
        rig.radio->setReply("OM;", "OMABCDEFGHIJKL1;");   // a ZP4
        rig.window->newMCUavailable = true;
        Dialogs dialogs;
        dialogs.install();

        rig.window->SendNewTimer_Action();

        QVERIFY(rig.bootLoader->endAccepted());
        const QStringList commands = rig.commands();
        const qsizetype load = commands.indexOf(QStringLiteral("LD;"));
        QVERIFY(load >= 0);
        QVERIFY2(!commands.mid(load).contains(QStringLiteral("OM;")), qPrintable(commands.join(' ')));
        const QStringList lines = rig.logLines();
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^ZP4 MCU revision 01\\.08\\. RS-232 speed 9600 bps\\.$")))
                     .size(),
                 2);
        QCOMPARE(dialogs.notices, 0);
        QCOMPARE(lines.last(), QStringLiteral("Ready"));
        QVERIFY(!rig.window->mStartup);
    }

    // While another action holds the link, both checks wait for it.
    void checksWaitForTheLink()
    {
        Desk desk;
        const QString folder = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(MakeFolder(folder, {"zp4fw0108.hex"}));
        Window1Class *w = ReadyWith(folder);
        RadioOnWindow link;
        QVERIFY(link.open(w, false));
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        w->MCUinstalledText->setText(QStringLiteral("01.07"));
        Dialogs dialogs;
        dialogs.install();
        w->Checklocalfiles();
        {
            RadioActionScope busy(w, RadioAction::ConfigurationSave);
            // "Check Version Now" is refused while the action runs.
            w->GetRevButton->click();
            QCOMPARE(desk.rec->beeps, 1);
            QVERIFY(w->GetRevButton->isEnabled());
            QVERIFY(!w->ZP4RevisionsTimer->isActive() && !w->NewRevisionsTimer->isActive());
            // Checks asked for just before the action began wait for it.
            w->ZP4RevisionsTimer->start();
            w->NewRevisionsTimer->start();
            QTest::qWait(800);
            QVERIFY(link.radio->commands().isEmpty());
            QCOMPARE(dialogs.notices, 0);
            QVERIFY(w->ZP4RevisionsTimer->isActive() || w->NewRevisionsTimer->isActive());
        }
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.notices, 1, 10000);
        QCOMPARE(link.radio->commands(), (QList<QByteArray>{"I;", "RV;", "SN;"}));
        QCOMPARE(desk.rec->beeps, 2); // the refusal, then the notice
        link.close(w);
    }
};

QTEST_MAIN(TestRevisionCheck)
#include "tst_revisioncheck.moc"
