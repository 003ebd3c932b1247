// The main window's start-up and shutdown, end to end: licence text and
// agreement, preferences, default folders, the saved serial port or serial
// server, the radio check, and the preferences written at close.
#include "ConnectionTestSupport.h"

#include <QPushButton>

using namespace ConnectionTest;

namespace {
// kPlainTitle repeats this version as a literal rather than building on it, so a version change
// has to be made in both constants or the title comparisons fail.
const QString kVersion = QStringLiteral("1.25.6.16");
// The expected title while no radio has been identified, used after first runs and after every
// failed serial start.
const QString kPlainTitle = QStringLiteral("Halvex ZP4 Utility Revision 1.25.6.16");

// The keys the close sequence sets, in its order (with "First" after an
// accepted agreement).
QStringList CloseKeys(bool first)
{
    // The geometry keys go left, width, top, height, not left, top, width, height.
    // firstRunAccepted keeps only these keys in file order, so any reordering of the close
    // sequence has to be mirrored here.
    QStringList keys{"PortCheck", "PortField", "winLEFT", "winWIDTH", "winTOP", "winHEIGHT", "Verbose"};
    // "First" is only expected when the agreement was accepted in this run. laterRun instead
    // checks that an older "First" keeps its place at the head of the file.
    if (first)
        keys << "First";
    keys << "Tab" << "FolderPath" << "Port" << "PortName" << "TraceMode";
    // After the seven keys come sixteen button names and then sixteen commands, each numbered 1 to
    // 16. With first set the list holds 7 + 1 + 5 + 32 = 45 keys, and without it 44.
    for (int n = 1; n <= 16; ++n)
        keys << QStringLiteral("Macro%1Button").arg(n);
    for (int n = 1; n <= 16; ++n)
        keys << QStringLiteral("Macro%1Command").arg(n);
    return keys;
}
} // namespace

// Qt Test runs each private slot as one case, and each slot ending in _data supplies the rows for
// the slot of the same name. Every case builds its own Desk, so no state in Desk carries from one
// case to the next.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void missingLicenseStopsTheProgram()
    {
        // Built with false, the Desk gives a start that ends at the help-folder check, with the
        // window left hidden.
        Desk desk(false);
        Window1Class *w = desk.start();
        QVERIFY(!w->isVisible());
        // The window sits at y 10000 with mStartup still set and killTimer running. The quit
        // arrives later, so it is awaited with QTRY for up to 2000 ms.
        QCOMPARE(w->y(), 10000);
        QVERIFY(w->mStartup);
        QVERIFY(w->killTimer->isActive());
        // A failed start: not the clean exit code.
        QTRY_COMPARE_WITH_TIMEOUT(desk.rec->quits, QList<int>{LicenseAgreementClass::kMissingLicenceExitCode}, 2000);
        // If this code were 0, a missing licence could not be told apart from a clean quit in the
        // quits list.
        QVERIFY(LicenseAgreementClass::kMissingLicenceExitCode != 0);
        QCOMPARE(desk.boxTexts(),
                 QStringList{"ERROR: The HELP folder must be in the\nsame location as the ZP4 Utility app."});
        // Nothing after the licence check ran: no agreement was shown, no preferences file was
        // written and no Halvex folder was made.
        QCOMPARE(desk.agreementShown, 0);
        QVERIFY(!QFile::exists(desk.prefsPath()));
        QVERIFY(!QDir(desk.home.filePath(QStringLiteral("Halvex"))).exists());
    }

    // First run, serial mode, no saved port: the agreement, the defaults, the
    // "Port" tab, and at close a file that lists the keys in their order.
    void firstRunAccepted()
    {
        Desk desk;
        // One listed port and no saved PortName, so the menu ends with one entry, none selected
        // (-1), and m_Port stays -1.
        desk.ports = {{"ttyS0", "/dev/ttyS0"}};
        Window1Class *w = desk.start();
        QCOMPARE(desk.agreementShown, 1);
        QVERIFY(desk.mainHiddenDuringAgreement);
        QVERIFY(w->isVisible());
        QVERIFY(!w->mStartup);
        QVERIFY(w->m_Agree);
        QCOMPARE(w->windowTitle(), kPlainTitle);
        QCOMPARE(Desk::logLines(w), QStringList{"Halvex ZP4 Utility for Linux Version " + kVersion});
        // The status text starts with a time stamp that changes from run to run, so its HH:MM:SS
        // form is matched by pattern instead of compared.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d Halvex"))
                    .match(w->StatusField->toPlainText())
                    .hasMatch());
        QVERIFY(desk.rec->boxes.isEmpty());
        QCOMPARE(desk.rec->beeps, 0);

        const QString firmware = desk.home.filePath(QStringLiteral("Halvex/ZP4_Firmware"));
        const QString config = desk.home.filePath(QStringLiteral("Halvex/ZP4_Configuration"));
        QVERIFY(QDir(firmware).exists());
        QVERIFY(QDir(config).exists());
        // Both global folder paths carry a trailing slash that the directory paths lack.
        QCOMPARE(Globals::m_FolderPath, firmware + "/");
        QCOMPARE(Globals::m_ConfigFolderPath, config + "/");
        QCOMPARE(w->FolderPath->text(), firmware + "/");
        QCOMPARE(w->MCUavailableText->text(), QStringLiteral("missing"));

        for (int i = 0; i < 16; ++i) {
            QCOMPARE(w->CommandMacroButton[size_t(i)]->text(), QStringLiteral("Macro %1").arg(i + 1));
            QCOMPARE(w->mCommandMacroCommandText.at(i), QString());
        }
        // Every QPushButton under the window counts here, the sixteen macro buttons included, and
        // each must be 25 pixels tall.
        const auto buttons = w->findChildren<QPushButton *>();
        for (QPushButton *b : buttons)
            QCOMPARE(b->height(), 25);
        QCOMPARE(w->TabPanel1->currentIndex(), 0);
        QCOMPARE(w->m_Port, qint64(-1));
        QCOMPARE(w->SerialPortMenu->count(), 1);
        QCOMPARE(w->SerialPortMenu->currentIndex(), -1);
        QVERIFY(!IsOpen(w));
        // The network address and port are in force even in serial mode, and they are written at
        // close.
        QCOMPARE(Globals::m_IP, QStringLiteral("10.10.100.254"));   // loaded, never contacted
        QCOMPARE(Globals::m_PortNum, qint64(8899));

        w->close();
        QCOMPARE(desk.rec->quits, QList<int>{0});
        // Other keys may come between the close keys, but the close keys themselves must appear in
        // exactly CloseKeys(true) order.
        const QStringList keys = desk.prefKeys();
        QStringList order;
        for (const QString &key : keys)
            if (CloseKeys(true).contains(key))
                order << key;
        QCOMPARE(order, CloseKeys(true));
        // Exactly three more keys are allowed, the network ones, making 45 + 3 = 48.
        // ConfigFolderPath is never written.
        for (const char *key : {"Network", "NetworkIP", "NetworkPort"})
            QVERIFY2(keys.contains(QLatin1String(key)), key);
        QVERIFY(!keys.contains(QStringLiteral("ConfigFolderPath")));
        QCOMPARE(keys.size(), CloseKeys(true).size() + 3);
        QCOMPARE(desk.pref("First"), QStringLiteral("1"));
        QCOMPARE(desk.pref("Tab"), QStringLiteral("0"));
        QCOMPARE(desk.pref("Port"), QStringLiteral("-1"));
        QCOMPARE(desk.pref("Macro16Button"), QStringLiteral("Macro 16"));
        QCOMPARE(desk.pref("Network"), QStringLiteral("false"));
        QCOMPARE(desk.pref("NetworkIP"), QStringLiteral("10.10.100.254"));
        QCOMPARE(desk.pref("NetworkPort"), QStringLiteral("8899"));
        // The field text saved when no typed path was used, even though no such port was listed.
        QCOMPARE(desk.pref("PortField"), QStringLiteral("/dev/ttyUSB0"));
    }

    // A later run: no agreement, stored values in force (geometry unchecked,
    // a saved folder kept even though the default one had to be made), and
    // "First" stays 1 without being set again.
    void laterRun()
    {
        Desk desk;
        // The saved folder differs from the default one, and both end up existing: the default is
        // still created.
        const QString saved = desk.home.filePath(QStringLiteral("fw")) + "/";
        QVERIFY(QDir().mkpath(saved));
        // Keys and values alternate. winTOP 20000 is used as stored. "TRUE" in upper case is read
        // as true and written back as "true". Tab 3 is ignored because no port opens, and 0 is
        // written back.
        desk.writeAcceptedPrefs({"FolderPath", saved, "winLEFT", "40", "winTOP", "20000", "winWIDTH", "700",
                                 "winHEIGHT", "540", "Verbose", "true", "TraceMode", "TRUE", "Tab", "3",
                                 "Macro5Button", "Freq", "Macro5Command", "FA;"});
        Window1Class *w = desk.start();
        QCOMPARE(desk.agreementShown, 0);
        QVERIFY(!w->m_Agree);
        QCOMPARE(Globals::m_FolderPath, saved);
        QVERIFY(QDir(desk.home.filePath(QStringLiteral("Halvex/ZP4_Firmware"))).exists());
        QCOMPARE(w->pos(), QPoint(40, 20000));
        // The stored height is the content's, below the menu bar.
        QCOMPARE(QSize(w->width(), w->ContentHeight()), QSize(700, 540));
        QCOMPARE(w->height(), 540 + w->MenuBarHeight());
        QVERIFY(Globals::m_Verbose && w->ViewVerboseLogging()->isChecked());
        QVERIFY(Globals::m_TraceMode && w->ViewTrace()->isChecked());
        // Stored names are numbered from 1 and the array from 0, so Macro5 is index 4.
        QCOMPARE(w->CommandMacroButton[4]->text(), QStringLiteral("Freq"));
        QCOMPARE(w->mCommandMacroCommandText.at(4), QStringLiteral("FA;"));
        QCOMPARE(w->TabPanel1->currentIndex(), 0);   // no port: the "Port" tab
        w->close();
        // "First" stays the file's first key and appears only once, with its old value.
        QCOMPARE(desk.prefKeys().first(), QStringLiteral("First"));
        QCOMPARE(desk.prefKeys().count(QStringLiteral("First")), 1);
        QCOMPARE(desk.pref("First"), QStringLiteral("1"));
        QCOMPARE(desk.pref("Tab"), QStringLiteral("0"));
        QCOMPARE(desk.pref("winTOP"), QStringLiteral("20000"));
        QCOMPARE(desk.pref("winHEIGHT"), QStringLiteral("540"));
        QCOMPARE(desk.pref("TraceMode"), QStringLiteral("true"));
    }

    void firstRunDeclined()
    {
        Desk desk;
        desk.accept = false;
        desk.ports = {{"ttyS0", "/dev/ttyS0"}};
        Window1Class *w = desk.start();
        QCOMPARE(desk.agreementShown, 1);
        // Declining quits with 0, the clean code, unlike a missing licence. The window stays
        // hidden and mStartup is cleared.
        QCOMPARE(desk.rec->quits, QList<int>{0});
        QVERIFY(!w->isVisible());
        QVERIFY(!w->mStartup);
        // Nothing after the agreement ran: no folders, no log line.
        QVERIFY(!QDir(desk.home.filePath(QStringLiteral("Halvex"))).exists());
        QVERIFY(w->StatusField->toPlainText().isEmpty());
        // A file is still written, holding Port and the macro defaults, but without "First". That
        // absence is what makes the next start ask again.
        QVERIFY(!desk.prefKeys().contains(QStringLiteral("First")));
        QCOMPARE(desk.pref("Port"), QStringLiteral("-1"));
        QCOMPARE(desk.pref("Macro1Button"), QStringLiteral("Macro 1"));

        // The next start asks again.
        delete w;
        EasyPrefs::reset();
        desk.accept = true;
        desk.start();
        QCOMPARE(desk.agreementShown, 2);
    }

    // The saved port holds a radio in its main firmware: it is identified
    // during start-up and the saved tab comes up.
    void serialRadio_data()
    {
        QTest::addColumn<bool>("typedPath");
        QTest::newRow("port from the list") << false;
        QTest::newRow("typed device path") << true;
    }
    void serialRadio()
    {
        QFETCH(bool, typedPath);
        FakeRadio radio;
        QVERIFY(radio.startPty());
        radio.setRevision("01.07");
        radio.setSerial("00042");
        Desk desk;
        // The name and device path of the fake radio's pty.
        const PortSelection::Port port = PortOf(radio);
        if (typedPath) {
            // The list's port is only the anchor; the typed path is opened.
            desk.ports = {{"ttyS0", "/dev/ttyS0"}, {"ttyUSB0", desk.home.filePath(QStringLiteral("no-such-tty"))}};
            desk.writeAcceptedPrefs({"PortName", "TTYUSB0", "PortCheck", "true", "PortField", port.path, "Tab", "2"});
        } else {
            // Without a typed path the pty itself is the list's entry at index 1.
            desk.ports = {{"ttyS0", "/dev/ttyS0"}, port};
            desk.writeAcceptedPrefs({"PortName", port.name, "Tab", "2"});
        }
        Window1Class *w = desk.start();

        // Identification sends "I;", "RV;" and "SN;", in that order and once each.
        QCOMPARE(radio.commands(), (QList<QByteArray>{"I;", "RV;", "SN;"}));
        QVERIFY(IsOpen(w));
        QCOMPARE(w->m_Port, qint64(1));
        QCOMPARE(w->SerialPortMenu->currentIndex(), 1);
        QCOMPARE(w->MCUinstalledText->text(), QStringLiteral("01.07"));
        const QString shown = typedPath ? port.path : port.name;
        // The title names the typed path when one was used and the list name otherwise. The serial
        // number comes from the SN reply, and the speed is 9600 bps.
        QCOMPARE(w->windowTitle(), "Halvex ZP4 Utility v" + kVersion + " - S/N 00042 on " + shown + " at 9600 bps");
        for (QPushButton *b : {w->SaveConfigButton, w->RestoreConfigButton, w->EditCWMemoriesButton,
                               w->EditBannerButton})
            QVERIFY(b->isEnabled());
        QVERIFY(w->SendZP4Button->isEnabled());
        QCOMPARE(w->TabPanel1->currentIndex(), 2);
        QCOMPARE(Desk::logLines(w).last(), QStringLiteral("ZP4 MCU revision 01.07. RS-232 speed 9600 bps."));
        QVERIFY(desk.rec->boxes.isEmpty());
        // With no typed path the field keeps "/dev/ttyUSB0" and its box stays unchecked.
        QCOMPARE(w->PortCheck->isChecked(), typedPath);
        QCOMPARE(w->PortField->text(), typedPath ? port.path : QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(!w->mStartup);

        // At close the run's port settings are saved.
        w->close();
        // PortName is written back in the saved case, and Port holds the menu index 1.
        QCOMPARE(desk.pref("PortName"), typedPath ? QStringLiteral("TTYUSB0") : port.name);
        QCOMPARE(desk.pref("PortCheck"), typedPath ? QStringLiteral("true") : QStringLiteral("false"));
        QCOMPARE(desk.pref("Port"), QStringLiteral("1"));
        QCOMPARE(desk.pref("Tab"), QStringLiteral("2"));
    }

    // Serial mode: what start-up does when the saved port cannot be used.
    void serialPortProblems_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<qint64>("port");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("radioCheck");
        const QString noPorts = QStringLiteral("System has no serial ports!  No way to communicate with ZP4!");
        // With no ports there is one box and one beep, since the beep count must equal the box
        // count.
        QTest::newRow("no serial ports") << QStringList{} << "ttyUSB0" << qint64(-1) << QStringList{noPorts} << false;
        // A saved name that is not listed gives no box and no radio check, and the tab falls back
        // to 0.
        QTest::newRow("saved name missing") << QStringList{"ttyS0"} << "ttyUSB0" << qint64(-1) << QStringList{}
                                            << false;
        // The saved "modem" matches "Modem" at index 1. Its path does not exist, yet no opening
        // box appears while the radio check still runs.
        QTest::newRow("modem") << QStringList{"ttyS0", "Modem"} << "modem" << qint64(1) << QStringList{} << true;
        // Both ttyUSB0 and TTYUSB0 match "ttyusb0" regardless of case. The later one, index 1, is
        // chosen, and its missing path brings up the opening error.
        QTest::newRow("later of two equal names, not openable")
            << QStringList{"ttyUSB0", "TTYUSB0", "ttyS0"} << "ttyusb0" << qint64(1)
            << QStringList{"Error opening serial port"} << true;
    }
    void serialPortProblems()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, saved);
        QFETCH(qint64, port);
        QFETCH(QStringList, boxes);
        QFETCH(bool, radioCheck);
        Desk desk;
        for (const QString &name : names)
            desk.ports.append({name, desk.home.filePath(QStringLiteral("missing-") + name)});
        desk.writeAcceptedPrefs({"PortName", saved, "Tab", "3"});
        VirtualClock clock;   // the radio check finds no radio: no need to wait for it
        Window1Class *w = desk.start();
        QCOMPARE(desk.boxTexts(), boxes);
        QCOMPARE(desk.rec->beeps, boxes.size());
        QVERIFY(!IsOpen(w));
        QCOMPARE(w->m_Port, port);
        QCOMPARE(w->SerialPortMenu->count(), names.size());
        QCOMPARE(w->SerialPortMenu->currentIndex(), int(port));
        // The saved tab 3 is kept only in the rows where the radio check ran.
        QCOMPARE(w->TabPanel1->currentIndex(), radioCheck ? 3 : 0);
        QStringList expectedLog{"Halvex ZP4 Utility for Linux Version " + kVersion};
        if (radioCheck)
            expectedLog << QStringLiteral("ZP4 is not responding.");
        QCOMPARE(Desk::logLines(w), expectedLog);
        // The radio check during start-up leaves the display as it was.
        QCOMPARE(w->MCUinstalledText->text(), QStringLiteral("??.??"));
        QCOMPARE(w->windowTitle(), kPlainTitle);
        QVERIFY(!w->SaveConfigButton->isEnabled());
    }

    // Network mode connects to the serial server whatever serial ports the
    // machine has (none, or only a "modem").
    void networkRadio_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("no serial ports") << QStringList{};
        QTest::newRow("only a modem") << QStringList{"modem"};
        QTest::newRow("saved port listed") << QStringList{"ttyS0", "ttyUSB0"};
    }
    void networkRadio()
    {
        QFETCH(QStringList, names);
        FakeRadio radio;
        QVERIFY(radio.startTcp());
        radio.setSerial("00042");
        Desk desk;
        for (const QString &name : names)
            desk.ports.append({name, desk.home.filePath(name)});
        // The fake radio's TCP port as text, used both in the preferences and in the expected
        // title and log.
        const QString port = QString::number(radio.port());
        desk.writeAcceptedPrefs({"Network", "true", "NetworkIP", "127.0.0.1", "NetworkPort", port, "PortName",
                                 "ttyUSB0", "Tab", "1"});
        Window1Class *w = desk.start();
        QVERIFY(desk.rec->boxes.isEmpty());
        QCOMPARE(desk.rec->beeps, 0);
        QCOMPARE(radio.commands(), (QList<QByteArray>{"I;", "RV;", "SN;"}));
        // The network form of the title names address:port and no speed.
        QCOMPARE(w->windowTitle(), "Halvex ZP4 Utility v" + kVersion + " - S/N 00042 on 127.0.0.1:" + port);
        QCOMPARE(Desk::logLines(w).last(), "ZP4 MCU revision 01.07. RS-232 via 127.0.0.1:" + port + ".");
        QCOMPARE(w->TabPanel1->currentIndex(), 1);
        QVERIFY(w->NetworkCB->isChecked());
        QVERIFY(!w->SerialPortMenu->isEnabled() && !w->RefreshPortButton->isEnabled());
        QVERIFY(w->IPField->isEnabled() && w->PortNumField->isEnabled());
        QCOMPARE(w->SerialPortMenu->count(), names.size());   // still listed
        // Only a non-negative m_Port is required, even in the row with no serial ports.
        QVERIFY(w->m_Port >= 0);

        w->close();
        QCOMPARE(desk.pref("Network"), QStringLiteral("true"));
        QCOMPARE(desk.pref("NetworkIP"), QStringLiteral("127.0.0.1"));
        QCOMPARE(desk.pref("NetworkPort"), port);
    }

    void networkServerNotFound()
    {
        Desk desk;
        desk.ports = {{"ttyS0", "/dev/ttyS0"}};
        // The row would be meaningless if ClosedLoopbackPort returned 0, so that value is rejected
        // first.
        const QString port = QString::number(ClosedLoopbackPort());
        QVERIFY(port != QLatin1String("0"));
        desk.writeAcceptedPrefs({"Network", "true", "NetworkIP", "127.0.0.1", "NetworkPort", port, "Tab", "2"});
        QElapsedTimer timer;
        timer.start();
        Window1Class *w = desk.start();
        // The failure has to be reported within 5000 ms of the start.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(desk.boxTexts().size(), 1);
        QVERIFY(desk.boxTexts().first().startsWith("RS232 Server not found on 127.0.0.1:" + port + "\nSocket Error: "));
        // The box must carry a real socket error, not 0. The saved tab 2 gives way to tab 0.
        QVERIFY(!desk.boxTexts().first().endsWith(QStringLiteral("Socket Error: 0")));
        QCOMPARE(w->m_Port, qint64(-1));
        QCOMPARE(w->TabPanel1->currentIndex(), 0);
        QCOMPARE(Desk::logLines(w), QStringList{"Halvex ZP4 Utility for Linux Version " + kVersion});
        QCOMPARE(w->SerialPortMenu->count(), 1);
    }

    // Closing the window while start-up waits on the radio: the close waits
    // until start-up is over, whose radio check ends after the exchange in
    // progress, and (asked during start-up) writes nothing.
    void closeDuringStartupWaits()
    {
        FakeRadio radio;
        QVERIFY(radio.startPty());
        // Each reply is delayed by 300 ms, so the close at 100 ms lands inside the first exchange.
        radio.setDelay(300);
        Desk desk;
        desk.ports = {PortOf(radio)};
        desk.writeAcceptedPrefs({"PortName", PortOf(radio).name});
        // A byte snapshot of the preferences file, or empty if it cannot be read, to compare with
        // the file after the quit.
        const QByteArray before = [&] {
            QFile f(desk.prefsPath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The window is fetched before start() so the timer can be aimed at it.
        Window1Class *w = Window1();
        bool closedInside = true;
        QTimer::singleShot(100, w, [&] {
            w->close();
            // Records whether the window was already hidden when close() returned.
            closedInside = !w->isVisible();
        });
        desk.start();
        QVERIFY(!closedInside);   // not while the radio was being asked
        // Only "I;" was sent: the check stopped after the exchange in progress, and the quit was
        // still pending when start() returned.
        QCOMPARE(radio.commands(), QList<QByteArray>{"I;"});
        QVERIFY(desk.rec->quits.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(desk.rec->quits, QList<int>{0}, 2000);
        QVERIFY(!w->isVisible());
        QFile after(desk.prefsPath());
        QVERIFY(after.open(QIODevice::ReadOnly));
        // The file is byte for byte as before, because a close asked for during start-up writes
        // nothing.
        QCOMPARE(after.readAll(), before);
    }

    // Quitting while "Test Communications" waits for the radio: the test
    // ends after the exchange in progress, and the quit happens then, with
    // its exit code.
    void quitDuringRadioCheckWaits()
    {
        FakeRadio radio;
        QVERIFY(radio.startPty());
        Desk desk;
        desk.ports = {PortOf(radio)};
        desk.writeAcceptedPrefs({"PortName", PortOf(radio).name});
        Window1Class *w = desk.start();
        QVERIFY(IsOpen(w));
        // The log is cleared and the delay set only after start-up, so start-up identifies quickly
        // and only the test's commands are counted.
        radio.clearLog();
        radio.setDelay(300);
        bool visibleAfterQuit = false;
        QTimer::singleShot(100, w, [&] {
            // The quit is asked for at 100 ms, inside the 300 ms first exchange, and the window is
            // still visible when QuitProgram returns.
            Window1Class::QuitProgram(5);
            visibleAfterQuit = w->isVisible();
        });
        w->TestCommunicationsButton->click();
        QVERIFY(visibleAfterQuit);
        QCOMPARE(radio.commands(), QList<QByteArray>{"I;"});
        // "--" shows that no revision question followed "I;".
        QCOMPARE(w->MCUinstalledText->text(), QStringLiteral("--"));   // its revision was not asked for
        QTRY_COMPARE_WITH_TIMEOUT(desk.rec->quits, QList<int>{5}, 2000);
        QVERIFY(!w->isVisible());
        // Unlike a close during start-up, this quit writes the preferences.
        QCOMPARE(desk.pref("PortName"), PortOf(radio).name);   // written: asked after start-up
    }

    // After start-up the device path shown in the field is the one in use:
    // leaving the field without an edit keeps the port open.
    void leavingThePathFieldAfterStartupKeepsThePort()
    {
        FakeRadio radio;
        QVERIFY(radio.startPty());
        Desk desk;
        desk.ports = {PortOf(radio)};
        desk.writeAcceptedPrefs({"PortName", PortOf(radio).name});
        Window1Class *w = desk.start();
        QVERIFY(IsOpen(w));
        // The window must be exposed before focus can move into PortField and out again without
        // any edit.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->TabPanel1->setCurrentIndex(0);
        w->activateWindow();
        w->PortField->setFocus();
        QTRY_VERIFY(w->PortField->hasFocus());
        w->RefreshPortButton->setFocus();
        QTRY_VERIFY(!w->PortField->hasFocus());
        QVERIFY(IsOpen(w));
    }

    void releaseNotesFromTheHelpMenu()
    {
        Desk desk;
        desk.ports = {{"ttyS0", "/dev/ttyS0"}};
        desk.writeAcceptedPrefs();
        Window1Class *w = desk.start();
        QVERIFY(desk.rec->boxes.isEmpty());
        // With no notes file in the folder the command returns false, shows the error box and
        // opens no URL.
        QVERIFY(!w->InvokeMenuCommand(QStringLiteral("HelpReleaseNotes")));
        QCOMPARE(desk.boxTexts(), QStringList{"ERROR: File not found! (zp4fwnotes.rtf)"});
        QVERIFY(desk.rec->urls.isEmpty());

        // A folder name a shell would act on: handed over as a file.
        const QString folder = desk.home.filePath(QStringLiteral("fw $(touch x); y")) + "/";
        QVERIFY(QDir().mkpath(folder));
        QFile notes(folder + "zp4fwnotes.rtf");
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.close();
        // The command reads Globals::m_FolderPath when it runs, so setting it directly redirects
        // it.
        Globals::m_FolderPath = folder;
        QVERIFY(w->InvokeMenuCommand(QStringLiteral("HelpReleaseNotes")));
        // The expected URL is QUrl::fromLocalFile of the whole path, so the spaces, "$",
        // parentheses and ";" travel percent-encoded inside one file URL.
        QCOMPARE(desk.rec->urls, QStringList{QUrl::fromLocalFile(folder + "zp4fwnotes.rtf").toString()});
    }
};

// QTEST_MAIN supplies main() with a QApplication, and the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
