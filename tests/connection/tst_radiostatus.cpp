// The radio status: its texts, "Test Communications", the revision check
// and the option-module check, against the test radio over a pseudo-terminal
// and over TCP on 127.0.0.1.
#include "ConnectionTestSupport.h"

#include "connection/ConfigTabButtons.h"
#include "connection/RadioStatus.h"
#include "dialogs/MyMsgBoxWin.h"

#include <QLabel>
#include <QPushButton>

using namespace ConnectionTest;

namespace {
const QString kPlainTitle = QStringLiteral("Halvex ZP4 Utility Revision 1.25.6.16");

// Stored in the data table as an int and cast back in the test.
enum class Transport { Pty, Tcp };

// The four configuration buttons, which testCommunications expects enabled only after a
// main-firmware answer.
QList<QPushButton *> ConfigButtons(Window1Class *w)
{
    return {w->SaveConfigButton, w->RestoreConfigButton, w->EditCWMemoriesButton, w->EditBannerButton};
}

// The text of the open message box ("" when none is open).
QString MessageBoxText()
{
    // Returns the text of the first visible MyMsgBoxWinClass among the top-level widgets.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (auto *box = qobject_cast<MyMsgBoxWinClass *>(window); box && box->isVisible())
            return box->MyMsgBoxText->text();
    return QString();
}

void CloseMessageBoxes()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (qobject_cast<MyMsgBoxWinClass *>(window))
            window->close();
    // Pending deferred deletions are delivered so that closed boxes are destroyed before the next
    // test scans the top-level widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The main window after start-up, with the test radio's port open as if
// chosen from the menu.
Window1Class *ConnectedWindow(const FakeRadio &radio)
{
    Window1Class *w = ReadyWindow();
    w->setWindowTitle(kPlainTitle);
    // An empty slave path marks a radio started on TCP, so the link is pointed at its loopback
    // port through Globals.
    if (radio.slavePath().isEmpty()) {
        Globals::m_Networked = true;
        Globals::m_IP = QStringLiteral("127.0.0.1");
        Globals::m_PortNum = radio.port();
    } else {
        // With the menu's signals blocked, adding and selecting the row does not run the window's
        // change handler; the port is opened once, below, through OpenLink.
        const QSignalBlocker quiet(w->SerialPortMenu);
        w->SerialPortMenu->addItem(PortOf(radio).name, PortOf(radio).path);
        w->SerialPortMenu->setCurrentIndex(0);
        w->DataIO1->SerialPort = radio.slavePath();
    }
    // A failed open only logs a warning; the calling test then fails on its own checks.
    if (!w->OpenLink(PortOf(radio).name))
        qWarning("could not open the test radio");
    return w;
}
} // namespace

class TestRadioStatus : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function, so a box left open by one row cannot be matched by
    // MessageBoxText in the next.
    void cleanup() { CloseMessageBoxes(); }

    // ---- texts ----

    void titles()
    {
        using namespace RadioStatusText;
        QCOMPARE(PlainTitle(QStringLiteral("1.25.6.16")), kPlainTitle);
        // The Link fields are, in order: network flag, server text, device path and speed text.
        // Serial 42 becomes "00042", and the network title shows host:port with no speed.
        Link serial{false, QString(), QStringLiteral("/dev/ttyUSB0"), Speed(9600)};
        QCOMPARE(ConnectedTitle(QStringLiteral("1.25.6.16"), 42, serial),
                 QStringLiteral("Halvex ZP4 Utility v1.25.6.16 - S/N 00042 on /dev/ttyUSB0 at 9600 bps"));
        Link network{true, Server(QStringLiteral("127.0.0.1"), 8899), QString(), Speed(9600)};
        QCOMPARE(ConnectedTitle(QStringLiteral("1.25.6.16"), 0, network),
                 QStringLiteral("Halvex ZP4 Utility v1.25.6.16 - S/N 00000 on 127.0.0.1:8899"));
        // Serial numbers wider than five digits are kept whole, and Speed(9600.4) drops the
        // fraction to "9600".
        QCOMPARE(Serial(123456), QStringLiteral("123456"));
        QCOMPARE(Speed(9600.4), QStringLiteral("9600"));
    }

    void reports_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("networked");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("checkLine");
        // The status text is matched regardless of case, as the "MAIN" and "bootloader" rows show.
        // For the main firmware the box has a line break that the log drops. For the boot loader
        // the check line says "waiting" while the box says "ready".
        QTest::newRow("main, serial") << "Main" << false << "ZP4 MCU revision 01.07. \nRS-232 speed 9600 bps."
                                      << "ZP4 MCU revision 01.07. RS-232 speed 9600 bps."
                                      << "ZP4 MCU revision 01.07. RS-232 speed 9600 bps.";
        QTest::newRow("main, network") << "MAIN" << true << "ZP4 MCU revision 01.07. \nRS-232 via 127.0.0.1:8899."
                                       << "ZP4 MCU revision 01.07. RS-232 via 127.0.0.1:8899."
                                       << "ZP4 MCU revision 01.07. RS-232 via 127.0.0.1:8899.";
        QTest::newRow("boot loader, serial")
            << "BootLoader" << false << "ZP4 boot loader is ready for MCU firmware load. RS-232 9600 bps."
            << "ZP4 boot loader is ready for MCU firmware load. RS-232 9600 bps."
            << "ZP4 boot loader is waiting for MCU firmware load.";
        QTest::newRow("boot loader, network")
            << "bootloader" << true << "ZP4 boot loader is ready for MCU firmware load. RS-232 via 127.0.0.1:8899."
            << "ZP4 boot loader is ready for MCU firmware load. RS-232 via 127.0.0.1:8899."
            << "ZP4 boot loader is waiting for MCU firmware load.";
        // No radio: the log says so as the box does.
        QTest::newRow("unknown") << "Unknown" << false << "ZP4 is not responding." << "ZP4 is not responding."
                                 << "ZP4 is not responding.";
    }
    void reports()
    {
        QFETCH(QString, status);
        QFETCH(bool, networked);
        QFETCH(QString, box);
        QFETCH(QString, log);
        QFETCH(QString, checkLine);
        const RadioStatusText::Link link{networked, QStringLiteral("127.0.0.1:8899"), QStringLiteral("ttyS0"),
                                         QStringLiteral("9600")};
        const RadioStatusText::Report report = RadioStatusText::TestReport(status, link, QStringLiteral("01.07"));
        QCOMPARE(report.box, box);
        QCOMPARE(report.log, log);
        QCOMPARE(RadioStatusText::CheckLine(status, link, QStringLiteral("01.07")), checkLine);
    }

    void optionModules_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("zp4");
        // Only the "module clear" and "lower-case prefix" rows count as not ZP4: a 16-byte reply
        // starting with OM in either case and ending in "0;". Any other length, prefix or ending,
        // and an empty reply, counts as ZP4.
        QTest::newRow("module set") << QByteArray("OM0123456789AB1;") << true;
        QTest::newRow("module clear") << QByteArray("OM0123456789AB0;") << false;
        QTest::newRow("lower-case prefix") << QByteArray("om0123456789AB0;") << false;
        QTest::newRow("15 characters") << QByteArray("OM0123456789A0;") << true;
        QTest::newRow("17 characters") << QByteArray("OM0123456789ABC0;") << true;
        QTest::newRow("no final ;") << QByteArray("OM0123456789AB00") << true;
        QTest::newRow("other prefix") << QByteArray("XM0123456789AB0;") << true;
        QTest::newRow("no reply") << QByteArray() << true;
    }
    void optionModules()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, zp4);
        QCOMPARE(RadioStatusText::OptionModulesSayZP4(reply), zp4);
    }

    void isZP4AsksTheRadio()
    {
        FakeRadio radio;
        QVERIFY(radio.startPty());
        Desk desk;
        Window1Class *w = ConnectedWindow(radio);
        // isZP4 sends "OM;" on each call, so changing the reply between calls changes the answer
        // and two commands reach the wire.
        radio.setReply("OM;", "OM0000000000000;");
        QVERIFY(!w->isZP4());
        radio.setReply("OM;", "OM0000000000001;");
        QVERIFY(w->isZP4());
        QCOMPARE(radio.commands(), (QList<QByteArray>{"OM;", "OM;"}));
    }

    // ---- Test Communications ----

    void testCommunications_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<int>("mode");
        QTest::newRow("pty, main firmware") << int(Transport::Pty) << int(FakeRadio::Mode::Main);
        QTest::newRow("pty, boot loader") << int(Transport::Pty) << int(FakeRadio::Mode::BootLoader);
        QTest::newRow("pty, silent") << int(Transport::Pty) << int(FakeRadio::Mode::Silent);
        QTest::newRow("tcp, main firmware") << int(Transport::Tcp) << int(FakeRadio::Mode::Main);
        QTest::newRow("tcp, boot loader") << int(Transport::Tcp) << int(FakeRadio::Mode::BootLoader);
    }
    void testCommunications()
    {
        QFETCH(int, transport);
        QFETCH(int, mode);
        const bool tcp = transport == int(Transport::Tcp);
        FakeRadio radio;
        QVERIFY(tcp ? radio.startTcp() : radio.startPty());
        radio.setMode(FakeRadio::Mode(mode));
        radio.setSerial("00042");
        Desk desk;
        desk.ports = {PortOf(radio)};
        Window1Class *w = ConnectedWindow(radio);
        // The host:port text that the TCP boxes and title are expected to contain.
        const QString where = tcp ? "127.0.0.1:" + QString::number(radio.port()) : QString();
        // Kept so the end of the test can show that the socket was reconnected.
        const quint16 firstLocalPort = w->NetworkSocket->localPort();

        w->TestCommunicationsButton->click();

        QString box, log, label, title;
        bool configOn = false;
        QList<QByteArray> wire;
        // Main firmware: the log is the box without its line break. The title adds the serial
        // number and the port, with "at 9600 bps" only on serial. The configuration buttons are
        // enabled and the wire sees I; RV; SN;. Boot loader and silent modes: two I; attempts, the
        // plain title and "--".
        switch (FakeRadio::Mode(mode)) {
        case FakeRadio::Mode::Main:
            box = tcp ? "ZP4 MCU revision 01.07. \nRS-232 via " + where + "."
                      : QStringLiteral("ZP4 MCU revision 01.07. \nRS-232 speed 9600 bps.");
            log = QString(box).remove(QLatin1Char('\n'));
            label = QStringLiteral("01.07");
            title = "Halvex ZP4 Utility v1.25.6.16 - S/N 00042 on "
                    + (tcp ? where : PortOf(radio).name + " at 9600 bps");
            configOn = true;
            wire = {"I;", "RV;", "SN;"};
            break;
        case FakeRadio::Mode::BootLoader:
            box = tcp ? "ZP4 boot loader is ready for MCU firmware load. RS-232 via " + where + "."
                      : QStringLiteral("ZP4 boot loader is ready for MCU firmware load. RS-232 9600 bps.");
            log = box;
            label = QStringLiteral("--");
            title = kPlainTitle;
            wire = {"I;", "I;"};
            break;
        case FakeRadio::Mode::Silent:
            box = log = QStringLiteral("ZP4 is not responding.");
            label = QStringLiteral("--");
            title = kPlainTitle;
            wire = {"I;", "I;"};
            break;
        }
        QCOMPARE(MessageBoxText(), box);
        QCOMPARE(Desk::logLines(w).first(), log);
        QCOMPARE(w->MCUinstalledText->text(), label);
        QCOMPARE(w->windowTitle(), title);
        for (QPushButton *b : ConfigButtons(w))
            QCOMPARE(b->isEnabled(), configOn);
        // These two buttons are enabled whatever the radio answered.
        QVERIFY(w->SendZP4Button->isEnabled());
        QVERIFY(w->GetRevButton->isEnabled());
        QVERIFY(radio.waitForCommands(wire.size(), 1000));
        QCOMPARE(radio.commands(), wire);
        QVERIFY(desk.rec->boxes.isEmpty());   // no blocking box, no new-firmware notice
        QVERIFY(!w->mStartup);
        if (FakeRadio::Mode(mode) != FakeRadio::Mode::Main) {
            // Half a second between the attempts (after the identification
            // itself has waited half a second for a silent radio).
            const QList<FakeRadio::Command> received = radio.received();
            // The gap is the time between the first two commands the radio received, taken from
            // its own timestamps.
            const qint64 gap = received.at(1).atMs - received.at(0).atMs;
            const qint64 wait = FakeRadio::Mode(mode) == FakeRadio::Mode::Silent ? 500 : 0;
            // Trace: the boot loader expects 490 to 799 ms, and the silent radio the same shifted
            // by 500 ms (990 to 1299 ms). The upper bound allows for timer delay.
            QVERIFY2(gap >= 490 + wait && gap < 800 + wait, qPrintable(QString::number(gap)));
        }
        if (tcp) // the connection was made afresh for the test
            QVERIFY(w->NetworkSocket->localPort() != firstLocalPort);
    }

    // The title names the port that was opened, whatever the menu and the
    // path field show afterwards.
    void titleNamesTheOpenedPort()
    {
        FakeRadio radio;
        QVERIFY(radio.startPty());
        radio.setSerial("00042");
        Desk desk;
        desk.ports = {{"ttyS0", "/dev/ttyS0"}, PortOf(radio)};
        Window1Class *w = ReadyWindow();
        // Opened by its typed device path.
        w->PortField->setText(radio.slavePath());
        w->PortCheck->setChecked(true);
        QVERIFY(IsOpen(w));
        w->PortField->setText(QStringLiteral("/dev/ttyUSB7"));   // typed, not applied
        w->RefreshPortButton->click();
        // Rebuilding the list leaves no row selected.
        QCOMPARE(w->SerialPortMenu->currentText(), QString());
        w->TestCommunicationsButton->click();
        // The port was opened by its typed path, so the title shows the pseudo-terminal path
        // rather than a menu name or the later, unapplied text.
        QCOMPARE(w->windowTitle(),
                 "Halvex ZP4 Utility v1.25.6.16 - S/N 00042 on " + radio.slavePath() + " at 9600 bps");

        // Opened from the menu, then the list rebuilt: no row is selected.
        w->SerialPortMenu->setCurrentIndex(1);
        QVERIFY(IsOpen(w));
        QVERIFY(!w->PortCheck->isChecked());
        w->RefreshPortButton->click();
        w->TestCommunicationsButton->click();
        // The port was opened from the menu, so the title shows the row's name even though the
        // refresh cleared the selection.
        QCOMPARE(w->windowTitle(),
                 "Halvex ZP4 Utility v1.25.6.16 - S/N 00042 on " + PortOf(radio).name + " at 9600 bps");
    }

    void serverNotFoundLeavesTheDisplay()
    {
        Desk desk;
        Window1Class *w = ReadyWindow();
        w->setWindowTitle(QStringLiteral("before"));
        w->MCUinstalledText->setText(QStringLiteral("01.05"));
        w->SaveConfigButton->setEnabled(true);
        Globals::m_Networked = true;
        Globals::m_IP = QStringLiteral("127.0.0.1");
        // ClosedLoopbackPort supplies the loopback port the test connects to, and the message
        // checked below is the one expected when nothing answers there.
        Globals::m_PortNum = ClosedLoopbackPort();
        QElapsedTimer timer;
        timer.start();
        w->TestCommunicationsButton->click();
        // The failure must be reported within five seconds.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(desk.boxTexts().size(), 1);
        QVERIFY(desk.boxTexts().first().startsWith(
            QStringLiteral("RS232 Server not found on 127.0.0.1:%1\nSocket Error: ").arg(Globals::m_PortNum)));
        QVERIFY(w->StatusField->toPlainText().isEmpty());
        QCOMPARE(w->windowTitle(), QStringLiteral("before"));
        QCOMPARE(w->MCUinstalledText->text(), QStringLiteral("01.05"));
        QVERIFY(w->SaveConfigButton->isEnabled());
        // The error is expected only among the recorded boxes; no MyMsgBoxWinClass is left open
        // and the display keeps its earlier state.
        QCOMPARE(MessageBoxText(), QString());
    }

    // A second press while the radio is being asked: refused, no second
    // conversation on the wire.
    void secondPressWhileWaitingIsRefused()
    {
        FakeRadio radio;
        QVERIFY(radio.startPty());
        // With a 200 ms delay on each reply, the first conversation is still running when the
        // timer fires at 50 ms.
        radio.setDelay(200);
        Desk desk;
        Window1Class *w = ConnectedWindow(radio);
        // The timer fires while the first click is still waiting for the radio, which is why the
        // second press lands mid-conversation.
        QTimer::singleShot(50, w, [w] { w->TestCommunicationsButton->click(); });
        w->TestCommunicationsButton->click();
        QCOMPARE(desk.rec->beeps, 1);
        // Waiting 300 ms for a fourth command that never arrives shows that the refused press
        // started nothing.
        QVERIFY(!radio.waitForCommands(4, 300));
        QCOMPARE(radio.commands(), (QList<QByteArray>{"I;", "RV;", "SN;"}));
        QCOMPARE(w->MCUinstalledText->text(), QStringLiteral("01.07"));
    }

    // Save and Restore pressed while "Test Communications" waits for the
    // serial number, with half of the reply already in: both refused with a
    // beep before they touch the link, and the check gets its whole reply.
    void configButtonsWhileTestCommunicationsWaits_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("pty") << false;
        QTest::newRow("tcp") << true;
    }
    void configButtonsWhileTestCommunicationsWaits()
    {
        QFETCH(bool, tcp);
        FakeRadio radio;
        QVERIFY(tcp ? radio.startTcp() : radio.startPty());
        radio.setSerial("00042");
        FakeRadio *r = &radio;
        // Only SN; is intercepted: "SN0" goes out at once and "0042;" 300 ms later, and the empty
        // return leaves those two pieces as the whole reply. std::nullopt gives every other
        // command its normal reply.
        radio.setCommandHook([r](const QByteArray &command) -> std::optional<QByteArray> {
            if (command != "SN;")
                return std::nullopt;
            r->sendUnsolicited("SN0");
            r->sendUnsolicited("0042;", 300);
            return QByteArray();
        });
        Desk desk;
        Window1Class *w = ConnectedWindow(radio);
        int toolRuns = 0;
        const auto tool = [&] {
            ++toolRuns;
            return true;
        };
        // Both configuration tools are replaced by a counter, so toolRuns shows whether either
        // ran.
        ConfigTabButtons::setTools({tool, tool});
        QElapsedTimer sinceQuery;
        bool pressed = false;
        QTimer poll;
        // Polling every 5 ms, the handler waits until SN; has been seen, then 100 more ms, which
        // is inside the 300 ms gap between the halves, and presses both buttons exactly once.
        connect(&poll, &QTimer::timeout, w, [&] {
            if (pressed || !radio.commands().contains("SN;"))
                return;
            if (!sinceQuery.isValid())
                sinceQuery.start();
            if (sinceQuery.elapsed() < 100)
                return;
            pressed = true;
            w->SaveConfigButton_Action();
            w->RestoreConfigButton_Action();
        });
        poll.start(5);
        w->TestCommunicationsButton->click();
        poll.stop();
        // The tools are cleared again so later tests do not use the counter.
        ConfigTabButtons::setTools({});

        QVERIFY(pressed);
        // Two beeps, one for each refused button, with neither tool run. The serial number 42 is
        // still put together from the two halves.
        QCOMPARE(desk.rec->beeps, 2);
        QCOMPARE(toolRuns, 0);
        QVERIFY(Globals::m_SerialNumberRead);
        QCOMPARE(Globals::m_SerialNumber, qint64(42));
        QVERIFY2(w->windowTitle().contains(QStringLiteral(" - S/N 00042 on ")), qPrintable(w->windowTitle()));
        QCOMPARE(w->MCUinstalledText->text(), QStringLiteral("01.07"));
        QVERIFY(w->TabPanel1->isEnabled());
    }

    // ---- the revision check ----

    void revisionCheck_data()
    {
        QTest::addColumn<bool>("startup");
        QTest::newRow("after start-up") << false;
        QTest::newRow("during start-up") << true;
    }
    void revisionCheck()
    {
        QFETCH(bool, startup);
        FakeRadio radio;
        QVERIFY(radio.startPty());
        Desk desk;
        Window1Class *w = ConnectedWindow(radio);
        QVERIFY(w->CheckZP4Revisions());
        QCOMPARE(w->MCUinstalledText->text(), QStringLiteral("01.07"));
        QCOMPARE(Desk::logLines(w), QStringList{"ZP4 MCU revision 01.07. RS-232 speed 9600 bps."});
        QVERIFY(w->SaveConfigButton->isEnabled());

        radio.setMode(FakeRadio::Mode::Silent);
        radio.clearLog();
        // mStartup chooses which branch of the failed check is exercised below.
        w->mStartup = startup;
        {
            // The clock is virtual only inside this scope, so the silent radio's retries take no
            // real time.
            VirtualClock clock;
            QVERIFY(!w->CheckZP4Revisions());
        }
        QCOMPARE(Desk::logLines(w).last(), QStringLiteral("ZP4 is not responding."));
        QCOMPARE(Globals::m_FirmwareStatus, QStringLiteral("Unknown"));
        if (startup) {
            // The display stays as it was.
            QCOMPARE(w->MCUinstalledText->text(), QStringLiteral("01.07"));
            QVERIFY(w->SaveConfigButton->isEnabled());
            QVERIFY(w->windowTitle().contains(QStringLiteral("S/N")));
        } else {
            QCOMPARE(w->MCUinstalledText->text(), QStringLiteral("--"));
            QCOMPARE(w->windowTitle(), kPlainTitle);
            for (QPushButton *b : ConfigButtons(w))
                QVERIFY(!b->isEnabled());
        }
        // Exactly eleven I; commands: they all arrive within two seconds, and no twelfth follows
        // within 100 ms.
        QVERIFY(radio.waitForCommands(11, 2000));
        QVERIFY(!radio.waitForCommands(12, 100));
        QCOMPARE(radio.commands(), QList<QByteArray>(11, "I;"));
        QVERIFY2(desk.rec->boxes.isEmpty(), qPrintable(desk.rec->boxes.join(QLatin1Char(','))));
        QCOMPARE(MessageBoxText(), QString());
    }
};

QTEST_MAIN(TestRadioStatus)
#include "tst_radiostatus.moc"
