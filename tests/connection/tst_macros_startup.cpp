// The macro buttons as a user meets them: the commands come from the
// preferences file that start-up reads, the radio is the test radio on the
// saved port or serial server, and a press puts exactly the stored command
// on the wire.
#include "ConnectionTestSupport.h"

#include <QTextBlock>

using ConnectionTest::Desk;
using ConnectionTest::PortOf;

class TestMacrosStartup : public QObject {
    Q_OBJECT

private slots:
    void storedMacroGoesOut_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<bool>("silent");
        QTest::newRow("serial port") << false << false;
        QTest::newRow("serial server") << true << false;
        QTest::newRow("radio silent: buttons disabled") << false << true;
    }
    void storedMacroGoesOut()
    {
        QFETCH(bool, tcp);
        QFETCH(bool, silent);
        FakeRadio radio;
        if (silent)
            radio.setMode(FakeRadio::Mode::Silent);
        Desk desk;
        QStringList prefs{"Tab", "3", "Macro1Button", "VFO A", "Macro1Command", "FA;"};
        if (tcp) {
            QVERIFY(radio.startTcp());
            prefs << "Network" << "true" << "NetworkIP" << "127.0.0.1" << "NetworkPort" << QString::number(radio.port());
        } else {
            QVERIFY(radio.startPty());
            desk.ports = {PortOf(radio)};
            prefs << "PortName" << PortOf(radio).name;
        }
        desk.writeAcceptedPrefs(prefs);
        // The radio check's retries need no real time.
        Clock::setVirtual(silent);
        Window1Class *w = desk.start();
        Clock::setVirtual(false);
        QCOMPARE(Globals::m_FirmwareStatus, silent ? QStringLiteral("Unknown") : QStringLiteral("Main"));
        QCOMPARE(w->TabPanel1->currentIndex(), 3);
        QCOMPARE(w->CommandMacroButton[0]->text(), QStringLiteral("VFO A"));
        QCOMPARE(w->mCommandMacroCommandText.at(0), QStringLiteral("FA;"));
        QVERIFY(w->EditMacrosButton->isEnabled());
        radio.clearLog();

        for (QPushButton *button : w->CommandMacroButton)
            QCOMPARE(button->isEnabled(), !silent);
        QTest::mouseClick(w->CommandMacroButton[0], Qt::LeftButton);
        if (silent) {
            QTest::qWait(50);
            QCOMPARE(radio.rawReceived(), QByteArray());
            return;
        }
        QVERIFY(radio.waitForCommands(1, 2000));
        QTest::qWait(50);
        QCOMPARE(radio.rawReceived(), QByteArray("FA;"));
        // The echo is the terminal's last line, in green.
        const QTextBlock last = w->TesterTermField->document()->lastBlock();
        QCOMPARE(last.text(), QStringLiteral("FA;"));
        QTextCursor cursor(last);
        cursor.setPosition(last.position() + 3);
        QCOMPARE(cursor.charFormat().foreground().color(), QColor(0, 136, 0));
    }
};

QTEST_MAIN(TestMacrosStartup)
#include "tst_macros_startup.moc"
