// The serial-port choice on the Port tab: the port list, the menu, the
// device-path check box and field, and "Refresh Port List", with test radios
// on pseudo-terminals.
#include "ConnectionTestSupport.h"

using namespace ConnectionTest;

namespace {
// Whether bytes written now reach the radio.
bool Reaches(Window1Class *w, FakeRadio &radio)
{
    radio.clearLog();
    w->DataIO1->Write("XQ;");
    return radio.waitForCommands(1, 1000) && radio.commands() == QList<QByteArray>{"XQ;"};
}

void FocusAway(Window1Class *w, QWidget *field)
{
    w->TabPanel1->setCurrentIndex(0);
    w->activateWindow();
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    w->TestCommunicationsButton->setFocus();
    QTRY_VERIFY(!field->hasFocus());
}
} // namespace

class TestPorts : public QObject {
    Q_OBJECT

private slots:
    void catalogue()
    {
        Desk desk;
        desk.ports = {{"ttyS0", "/dev/ttyS0"}, {"ttyUSB0", "/dev/ttyUSB0"}};
        QCOMPARE(PortSelection::AvailablePorts().size(), 2);
        QCOMPARE(PortSelection::FindByPath(QStringLiteral("/dev/ttyUSB0"))->name, QStringLiteral("ttyUSB0"));
        QVERIFY(!PortSelection::FindByPath(QStringLiteral("/dev/ttyUSB1")));
        QVERIFY(!PortSelection::FindByPath(QString()));
        QCOMPARE(PortSelection::NameForPath(QStringLiteral("/dev/ttyS0")), QStringLiteral("ttyS0"));
        QCOMPARE(PortSelection::NameForPath(QStringLiteral("/dev/pts/7")), QStringLiteral("pts/7"));
        QCOMPARE(PortSelection::NameForPath(QStringLiteral("/tmp/x")), QStringLiteral("/tmp/x"));
        QVERIFY(PortSelection::IsModem(QStringLiteral("MODEM")));
        QVERIFY(!PortSelection::IsModem(QStringLiteral("modem0")));
    }

    // The system's own list: each row has a name and a device path.
    void systemList()
    {
        PortSelection::SetCatalogueForTests(nullptr);
        const auto ports = PortSelection::AvailablePorts();
        for (const PortSelection::Port &port : ports) {
            QVERIFY(!port.name.isEmpty());
            QVERIFY(port.path.endsWith(port.name));
        }
    }

    // Choosing a row while the typed path is in use: the box is unticked,
    // the path's port closed and the row's port opened.
    void menuChoiceReplacesTheTypedPath()
    {
        FakeRadio a, b;
        QVERIFY(a.startPty() && b.startPty());
        Desk desk;
        desk.ports = {PortOf(a), PortOf(b)};
        Window1Class *w = ReadyWindow();
        w->RefreshPortButton->click();
        w->PortField->setText(a.slavePath());
        w->PortCheck->setChecked(true);
        QVERIFY(Globals::m_PortCheck);
        QVERIFY(Reaches(w, a));
        a.clearLog();

        w->SerialPortMenu->setCurrentIndex(1);
        QVERIFY(!w->PortCheck->isChecked());
        QVERIFY(!Globals::m_PortCheck);
        QCOMPARE(w->m_Port, qint64(1));
        QCOMPARE(w->m_PortName, PortOf(b).name);
        QVERIFY(Reaches(w, b));
        QVERIFY(a.commands().isEmpty());
        QVERIFY(desk.rec->boxes.isEmpty());
    }

    // The row is found again by its device path: a port unplugged since the
    // list was built is reported and nothing else is opened in its place.
    void unpluggedPortIsNotReplaced()
    {
        FakeRadio a, b;
        QVERIFY(a.startPty() && b.startPty());
        Desk desk;
        desk.ports = {PortOf(a), PortOf(b)};
        Window1Class *w = ReadyWindow();
        w->RefreshPortButton->click();
        w->SerialPortMenu->setCurrentIndex(1);
        QVERIFY(Reaches(w, b));

        desk.ports = {PortOf(b)};   // a was unplugged; b is first in the list now
        w->SerialPortMenu->setCurrentIndex(0);
        QCOMPARE(desk.boxTexts(), QStringList{"Unable to open serial port " + PortOf(a).name});
        QVERIFY(!IsOpen(w));
        QCOMPARE(w->m_PortName, PortOf(a).name);
        QCOMPARE(w->m_Port, qint64(0));
        w->DataIO1->Write("ZZ;");
        QVERIFY(!b.waitForCommands(2, 200));   // nothing reaches b
    }

    void portThatDoesNotOpen()
    {
        FakeRadio a;
        QVERIFY(a.startPty());
        Desk desk;
        desk.ports = {PortOf(a), {"ttyUSB9", desk.home.filePath(QStringLiteral("ttyUSB9"))}};
        EasyPrefs::InitPrefFile(QStringLiteral(".ZP4UtilPrefs"));
        Window1Class *w = ReadyWindow();
        w->RefreshPortButton->click();
        w->SerialPortMenu->setCurrentIndex(0);
        QVERIFY(IsOpen(w));
        w->SerialPortMenu->setCurrentIndex(1);
        QCOMPARE(desk.boxTexts(), QStringList{"Unable to open serial port ttyUSB9"});
        QVERIFY(!IsOpen(w));
        QCOMPARE(w->m_PortName, QStringLiteral("ttyUSB9"));
        // Closing the window saves that choice.
        w->close();
        QCOMPARE(desk.pref("PortName"), QStringLiteral("ttyUSB9"));
        QCOMPARE(desk.pref("Port"), QStringLiteral("1"));
    }

    void checkBox()
    {
        FakeRadio a, b;
        QVERIFY(a.startPty() && b.startPty());
        Desk desk;
        desk.ports = {PortOf(a)};
        Window1Class *w = ReadyWindow();
        w->RefreshPortButton->click();
        w->SerialPortMenu->setCurrentIndex(0);

        // Ticked with an empty field: the port in use stays open.
        w->PortField->clear();
        w->PortCheck->setChecked(true);
        QVERIFY(Globals::m_PortCheck);
        QVERIFY(Reaches(w, a));
        // Unticked: closed.
        w->PortCheck->setChecked(false);
        QVERIFY(!Globals::m_PortCheck);
        QVERIFY(!IsOpen(w));

        // Ticked with a path: that device is opened; a bad one is reported.
        w->PortField->setText(b.slavePath());
        w->PortCheck->setChecked(true);
        QVERIFY(Reaches(w, b));
        w->PortCheck->setChecked(false);
        w->PortField->setText(QStringLiteral("/dev/zp4-none"));
        w->PortCheck->setChecked(true);
        QCOMPARE(desk.boxTexts(), QStringList{"Unable to open serial port zp4-none"});
        QVERIFY(!IsOpen(w));
    }

    void pathField()
    {
        FakeRadio a, b;
        QVERIFY(a.startPty() && b.startPty());
        Desk desk;
        desk.ports = {PortOf(a)};
        Window1Class *w = ReadyWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->RefreshPortButton->click();
        w->SerialPortMenu->setCurrentIndex(0);
        QVERIFY(IsOpen(w));

        // Left without an edit: nothing happens.
        w->bPortFieldChange = false;
        FocusAway(w, w->PortField);
        QVERIFY(Reaches(w, a));

        // Edited with the box unticked, then left: the link is closed.
        w->PortField->setText(b.slavePath());
        QVERIFY(w->bPortFieldChange);
        QCOMPARE(Globals::m_PortField, b.slavePath());
        FocusAway(w, w->PortField);
        QVERIFY(!IsOpen(w));
        QVERIFY(!w->bPortFieldChange);

        // Box ticked, field emptied and left: nothing closed or opened, the
        // edit stays pending; a path typed later is applied on leaving.
        w->PortCheck->setChecked(true);
        QVERIFY(Reaches(w, b));
        w->PortField->clear();
        FocusAway(w, w->PortField);
        QVERIFY(w->bPortFieldChange);
        QVERIFY(Reaches(w, b));
        w->PortField->setText(a.slavePath());
        FocusAway(w, w->PortField);
        QVERIFY(Reaches(w, a));
        QVERIFY(!w->bPortFieldChange);
        QVERIFY(desk.rec->boxes.isEmpty());
    }

    void refreshList()
    {
        FakeRadio a;
        QVERIFY(a.startPty());
        Desk desk;
        desk.ports = {PortOf(a)};
        Window1Class *w = ReadyWindow();
        w->RefreshPortButton->click();
        w->SerialPortMenu->setCurrentIndex(0);
        QVERIFY(IsOpen(w));

        desk.ports = {{"ttyS0", "/dev/ttyS0"}, PortOf(a), {"ttyUSB0", "/dev/ttyUSB0"}};
        w->RefreshPortButton->click();
        QCOMPARE(w->SerialPortMenu->count(), 3);
        QCOMPARE(w->SerialPortMenu->itemText(2), QStringLiteral("ttyUSB0"));
        QCOMPARE(w->SerialPortMenu->itemData(2).toString(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(w->SerialPortMenu->currentIndex(), -1);
        QVERIFY(!w->mStartup);
        QCOMPARE(w->m_Port, qint64(0));
        QCOMPARE(w->m_PortName, PortOf(a).name);
        QVERIFY(Reaches(w, a));
        // The menu's selection is what the window keeps at close.
        w->SerialPortMenu_Close();
        QCOMPARE(w->m_Port, qint64(-1));

        desk.ports.clear();
        w->RefreshPortButton->click();
        QCOMPARE(w->SerialPortMenu->count(), 0);
        QVERIFY(desk.rec->boxes.isEmpty());
    }

    // While the window starts up the handlers open nothing.
    void quietDuringStartup()
    {
        FakeRadio a;
        QVERIFY(a.startPty());
        Desk desk;
        desk.ports = {PortOf(a)};
        Window1Class *w = Window1();
        QVERIFY(w->mStartup);
        w->RefreshPortButton->click();
        QVERIFY(w->mStartup);   // the refresh leaves the flag as it found it
        w->SerialPortMenu->setCurrentIndex(0);
        QVERIFY(!IsOpen(w));
        w->PortField->setText(a.slavePath());
        w->PortCheck->setChecked(true);
        QVERIFY(Globals::m_PortCheck);
        QVERIFY(!IsOpen(w));
        QVERIFY(desk.rec->boxes.isEmpty());
    }
};

QTEST_MAIN(TestPorts)
#include "tst_ports.moc"
