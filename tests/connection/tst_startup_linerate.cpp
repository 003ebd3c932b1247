// Start-up after start-up against a radio that sends its replies byte by
// byte at 9600 baud, as a real line does, over TCP and over a
// pseudo-terminal: each one reads the revision and the serial number.
#include "ConnectionTestSupport.h"

using namespace ConnectionTest;

namespace {
// Every start-up expects this version in the window title, ahead of the serial number and the link
// it ran on.
const QString kVersion = QStringLiteral("1.25.6.16");
// Twenty start-ups per transport; each builds a fresh Desk against the same running radio, so any
// run that goes wrong is caught.
constexpr int kStartups = 20;
} // namespace

class TestStartupLineRate : public QObject {
    Q_OBJECT

private slots:
    void startupsReadRevisionAndSerialNumber_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("pty") << false;
        QTest::newRow("tcp") << true;
    }
    void startupsReadRevisionAndSerialNumber()
    {
        QFETCH(bool, tcp);
        FakeRadio radio;
        QVERIFY(tcp ? radio.startTcp() : radio.startPty());
        // Line rate on: the radio paces each reply byte by byte at 9600 baud, so a start-up must
        // read replies that arrive in pieces.
        radio.setLineRate(true);
        radio.setRevision("01.07");
        radio.setSerial("00042");
        // Failures are collected, not asserted at once, so one test run reports every bad start-up
        // with its details.
        QStringList failed;
        for (int run = 0; run < kStartups; ++run) {
            Desk desk;
            QString shown;
            if (tcp) {
                const QString port = QString::number(radio.port());
                desk.writeAcceptedPrefs({"Network", "true", "NetworkIP", "127.0.0.1", "NetworkPort", port, "Tab", "1"});
                shown = "127.0.0.1:" + port;
            } else {
                // Over the pseudo-terminal the radio's port is the only one offered and is chosen
                // by name, so the title ends with its name and "at 9600 bps".
                const PortSelection::Port port = PortOf(radio);
                desk.ports = {port};
                desk.writeAcceptedPrefs({"PortName", port.name, "Tab", "1"});
                shown = port.name + " at 9600 bps";
            }
            // Clearing the log first means the commands listed in a failure are only this
            // start-up's.
            radio.clearLog();
            Window1Class *w = desk.start();
            const QString expected = "Halvex ZP4 Utility v" + kVersion + " - S/N 00042 on " + shown;
            // A run passes only if the title, the revision field ("01.07") and the serial-number
            // flag all show that both replies were read.
            if (w->windowTitle() != expected || w->MCUinstalledText->text() != QLatin1String("01.07")
                || !Globals::m_SerialNumberRead)
                failed << QStringLiteral("start-up %1: \"%2\", revision %3, commands %4")
                              .arg(run + 1)
                              .arg(w->windowTitle(), w->MCUinstalledText->text(),
                                   QString::fromLatin1(radio.commands().join(' ')));
        }
        QVERIFY2(failed.isEmpty(), qPrintable(failed.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestStartupLineRate)
#include "tst_startup_linerate.moc"
