// The serial server settings on the Port tab: network mode and the controls
// it switches, the address and port fields with their checks, and where the
// settings are kept.
#include "ConnectionTestSupport.h"

#include "connection/NetworkSettings.h"

#include <QLabel>

using namespace ConnectionTest;

class TestNetwork : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a text with the verdict of NetworkSettings::IsValidAddress. The rows cover
    // the number of dot-separated parts, the 0–255 range, empty, blank and negative parts, and an
    // empty string. The "letters count 0" row shows that a part which is not a number is read as 0
    // and passes, so "10.abc.0.1" is accepted.
    void addressCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("dotted address") << "192.168.1.1" << true;
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("three parts") << "192.168.1" << false;
        QTest::newRow("five parts") << "192.168.1.1.5" << false;
        QTest::newRow("part above 255") << "192.168.1.256" << false;
        QTest::newRow("empty part") << "192.168..1" << false;
        QTest::newRow("blank part") << "192.168. .1" << false;
        QTest::newRow("negative part") << "192.-1.1.1" << false;
        QTest::newRow("letters count 0") << "10.abc.0.1" << true;
        QTest::newRow("empty") << "" << false;
    }
    void addressCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(NetworkSettings::IsValidAddress(text), valid);
    }

    // The third column is what NetworkSettings::PortNumber makes of the text, which does not
    // follow the check. "0.5" passes but converts to 0, and "8899x" keeps its leading digits. "-1"
    // and "65536" fail but still convert to themselves. "port" gives 0, and "1e300" fails and
    // clamps to the largest qint64.
    void portCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("stored");
        QTest::newRow("8899") << "8899" << true << qint64(8899);
        QTest::newRow("65535") << "65535" << true << qint64(65535);
        QTest::newRow("0") << "0" << false << qint64(0);
        QTest::newRow("-1") << "-1" << false << qint64(-1);
        QTest::newRow("65536") << "65536" << false << qint64(65536);
        QTest::newRow("no number") << "port" << false << qint64(0);
        QTest::newRow("fraction") << "0.5" << true << qint64(0);
        QTest::newRow("digits then text") << "8899x" << true << qint64(8899);
        QTest::newRow("huge") << "1e300" << false << std::numeric_limits<qint64>::max();
    }
    void portCheck()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, stored);
        QCOMPARE(NetworkSettings::IsValidPort(text), valid);
        // PortNumber runs whatever IsValidPort says, so a rejected text still yields a stored
        // number.
        QCOMPARE(NetworkSettings::PortNumber(text), stored);
    }

    // Typing: the address field refuses letters and punctuation but ".",
    // the device-path field takes digits only.
    void keyFilters()
    {
        Desk desk;
        Window1Class *w = ReadyWindow();
        // The window must be exposed before key clicks and focus changes reach the fields.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->TabPanel1->setCurrentIndex(0);
        w->IPField->show();
        // Network mode is ticked because the IP field is enabled only in that mode, and a disabled
        // field takes no key input.
        w->NetworkCB->setChecked(true);
        w->IPField->setText(QString());
        w->IPField->setFocus();
        QTest::keyClicks(w->IPField, QStringLiteral("1a0.Z0!.0/.8 "));
        QCOMPARE(w->IPField->text(), QStringLiteral("10.0.0.8 "));
        // Backspace is not filtered here, so the trailing space can be removed.
        QTest::keyClick(w->IPField, Qt::Key_Backspace);
        QCOMPARE(w->IPField->text(), QStringLiteral("10.0.0.8"));

        // Network mode is switched off so the device-path field is enabled.
        w->NetworkCB->setChecked(false);
        w->PortField->setText(QStringLiteral("/dev/ttyUSB"));
        w->PortField->setFocus();
        // The cursor goes to the end without a selection, so the typed keys append to
        // "/dev/ttyUSB" instead of replacing it.
        w->PortField->end(false);
        // Trace: '1' and '2' are appended, while 'x', '/' and the Backspace below are all refused,
        // so the text ends in "12".
        QTest::keyClicks(w->PortField, QStringLiteral("1x/2"));
        QTest::keyClick(w->PortField, Qt::Key_Backspace);
        QCOMPARE(w->PortField->text(), QStringLiteral("/dev/ttyUSB12"));
    }

    // The fields keep Globals in step as their text changes, and check their
    // text when they lose the focus.
    void fields()
    {
        Desk desk;
        Window1Class *w = ReadyWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // (the program never shows these controls; a test may)
        w->TabPanel1->setCurrentIndex(0);
        w->IPField->show();
        w->PortNumField->show();
        w->NetworkCB->setChecked(true);   // the fields take input in network mode
        // Globals::m_IP follows the text at once, even for an address that fails the check; the
        // check waits until the field loses focus.
        w->IPField->setText(QStringLiteral("192.168.1"));
        QCOMPARE(Globals::m_IP, QStringLiteral("192.168.1"));
        // "0.5" is stored through the same conversion as in portCheck, which gives 0.
        w->PortNumField->setText(QStringLiteral("0.5"));
        QCOMPARE(Globals::m_PortNum, qint64(0));

        // The focus is put on the field and then moved to another control, which fires the field's
        // focus-out check. QTRY_VERIFY waits until each focus change has been delivered.
        const auto leave = [w](QWidget *field) {
            w->activateWindow();
            field->setFocus();
            QTRY_VERIFY(field->hasFocus());
            w->TestCommunicationsButton->setFocus();
            QTRY_VERIFY(!field->hasFocus());
        };
        leave(w->IPField);
        // "192.168.1" has three parts, so the warning label is shown.
        QVERIFY(!w->InvalidIPLabel->isHidden());
        w->IPField->setText(QStringLiteral("127.0.0.1"));
        leave(w->IPField);
        QVERIFY(w->InvalidIPLabel->isHidden());
        QCOMPARE(Globals::m_IP, QStringLiteral("127.0.0.1"));

        leave(w->PortNumField);   // 0.5 passes the check
        QVERIFY(w->InvalidPortLabel->isHidden());
        w->PortNumField->setText(QStringLiteral("65536"));
        leave(w->PortNumField);
        QVERIFY(!w->InvalidPortLabel->isHidden());
        QCOMPARE(Globals::m_PortNum, qint64(65536));   // the check stores nothing of its own
    }

    void modeSwitchesTheControls()
    {
        Desk desk;
        Window1Class *w = ReadyWindow();
        const QList<QWidget *> network{w->PortLabel, w->PortNumField, w->IPLabel, w->IPField};
        const QList<QWidget *> serial{w->SerialPortMenu, w->PortCheck, w->PortField, w->RefreshPortButton};
        // The on, off, on order checks both directions and a return to network mode. Each toggle
        // writes Globals::m_Networked and enables one group of controls while disabling the other.
        for (bool on : {true, false, true}) {
            w->NetworkCB->setChecked(on);
            QCOMPARE(Globals::m_Networked, on);
            for (QWidget *c : network)
                QCOMPARE(c->isEnabled(), on);
            for (QWidget *c : serial)
                QCOMPARE(c->isEnabled(), !on);
        }
    }

    // With "Network" saved as false the Port tab keeps its design state,
    // nothing is connected, and the settings go back to the file as loaded.
    void settingsKeptAtClose()
    {
        Desk desk;
        desk.ports = {{"ttyS0", "/dev/ttyS0"}};
        desk.writeAcceptedPrefs({"Network", "false", "NetworkIP", "127.0.0.1", "NetworkPort", "7001"});
        Window1Class *w = desk.start();
        QVERIFY(!w->NetworkCB->isChecked());
        for (QWidget *c : {static_cast<QWidget *>(w->IPField), static_cast<QWidget *>(w->PortNumField),
                           static_cast<QWidget *>(w->IPLabel), static_cast<QWidget *>(w->PortLabel)})
            QVERIFY(!c->isEnabled());
        for (QWidget *c : {static_cast<QWidget *>(w->SerialPortMenu), static_cast<QWidget *>(w->PortCheck),
                           static_cast<QWidget *>(w->PortField), static_cast<QWidget *>(w->RefreshPortButton)})
            QVERIFY(c->isEnabled());
        QCOMPARE(w->IPField->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(w->PortNumField->text(), QStringLiteral("7001"));
        // With network mode off, start-up leaves the socket unconnected even though an address and
        // port are saved.
        QCOMPARE(w->NetworkSocket->state(), QAbstractSocket::UnconnectedState);
        // Closing the window runs the close handlers, which write the three network preferences
        // back.
        w->close();
        QCOMPARE(desk.pref("Network"), QStringLiteral("false"));
        QCOMPARE(desk.pref("NetworkIP"), QStringLiteral("127.0.0.1"));
        QCOMPARE(desk.pref("NetworkPort"), QStringLiteral("7001"));
    }

    // The close handlers store the run's values (not the fields' texts).
    void closeHandlersStoreGlobals()
    {
        Desk desk;
        Window1Class *w = ReadyWindow();
        w->IPField->setText(QStringLiteral("127.0.0.1"));
        // Globals::m_IP is made to differ from the field's text so the check below can tell which
        // of the two is stored.
        Globals::m_IP = QStringLiteral("127.0.0.2");
        Globals::m_PortNum = 1234;
        Globals::m_Networked = true;
        // The handlers are called directly; the window stays open.
        w->NetworkCB_Close();
        w->IPField_Close();
        w->PortNumField_Close();
        QCOMPARE(EasyPrefs::GetPrefString(QStringLiteral("NetworkIP"), QString()), QStringLiteral("127.0.0.2"));
        QCOMPARE(EasyPrefs::GetPrefNumber(QStringLiteral("NetworkPort"), 0), qint64(1234));
        QVERIFY(EasyPrefs::GetPrefBoolean(QStringLiteral("Network"), false));
    }
};

QTEST_MAIN(TestNetwork)
#include "tst_network.moc"
