/*
 * Builds the texts that report the radio's state, and runs the two radio checks: the Test
 * Communications button and CheckZP4Revisions. Each check marks m_radioCheckRunning through
 * CheckScope and holds a radio action. It then refreshes RadioState, sets a failed refresh to
 * "Unknown" unless the boot loader was found, and stops at ShowNotZP4 for a main firmware that is
 * not a ZP4. Otherwise it writes the report and sets the revision label, window title and the four
 * configuration buttons to match.
 */
#include "connection/RadioStatus.h"

#include "app/App.h"
#include "app/Window1.h"
#include "link/CommandExchange.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "link/RadioState.h"
#include "platform/Events.h"
#include "platform/Modal.h"

#include <QTcpSocket>
#include <cmath>

namespace RadioStatusText {

namespace {
// Whole text, any case: "main" matches "Main", "Main " does not.
bool Is(const QString &status, const char *word) { return status.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; }
} // namespace

QString PlainTitle(const QString &version) { return QStringLiteral("Halvex ZP4 Utility Revision ") + version; }

// Rounded to the nearest whole number: 38400.4 gives "38400".
QString Speed(double baud) { return QString::number(qint64(std::llround(baud))); }

// Zero-padded to five digits: 42 gives "00042". Longer numbers are kept whole.
QString Serial(qint64 serialNumber) { return QStringLiteral("%1").arg(serialNumber, 5, 10, QLatin1Char('0')); }

QString Server(const QString &address, qint64 port) { return address + QLatin1Char(':') + QString::number(port); }

QString ConnectedTitle(const QString &version, qint64 serialNumber, const Link &link)
{
    QString title = QStringLiteral("Halvex ZP4 Utility v") + version + QStringLiteral(" - S/N ") + Serial(serialNumber)
                    + QStringLiteral(" on ");
    if (link.networked)
        return title + link.server;
    return title + link.port + QStringLiteral(" at ") + link.speed + QStringLiteral(" bps");
}

namespace {
// The joint goes between the revision and the link part: TestReport's box uses ". \n" to put the
// link on a second line, while the log line uses ". ".
QString MainLine(const Link &link, const QString &revision, const QString &joint)
{
    const QString tail = link.networked ? QStringLiteral("RS-232 via ") + link.server + QLatin1Char('.')
                                        : QStringLiteral("RS-232 speed ") + link.speed + QStringLiteral(" bps.");
    return QStringLiteral("ZP4 MCU revision ") + revision + joint + tail;
}
} // namespace

Report TestReport(const QString &status, const Link &link, const QString &revision)
{
    if (Is(status, "BootLoader")) {
        const QString text = link.networked
                                 ? QStringLiteral("ZP4 boot loader is ready for MCU firmware load. RS-232 via ")
                                       + link.server + QLatin1Char('.')
                                 : QStringLiteral("ZP4 boot loader is ready for MCU firmware load. RS-232 ")
                                       + link.speed + QStringLiteral(" bps.");
        return {text, text};
    }
    // Any status other than BootLoader or Main, "Unknown" among them, falls through to the
    // not-responding text.
    if (Is(status, "Main"))
        return {MainLine(link, revision, QStringLiteral(". \n")), MainLine(link, revision, QStringLiteral(". "))};
    // A log line that says what the box said, not a bare time stamp.
    const QString silent = QStringLiteral("ZP4 is not responding.");
    return {silent, silent};
}

QString CheckLine(const QString &status, const Link &link, const QString &revision)
{
    // Unlike TestReport, only "Unknown" reads as not responding here. Every status other than
    // BootLoader gets the main-firmware line.
    if (Is(status, "Unknown"))
        return QStringLiteral("ZP4 is not responding.");
    if (Is(status, "BootLoader"))
        return QStringLiteral("ZP4 boot loader is waiting for MCU firmware load.");
    return MainLine(link, revision, QStringLiteral(". "));
}

bool OptionModulesSayZP4(const QByteArray &reply)
{
    // A reply that is not exactly 16 characters, lacks the closing ';' or does not start with "OM"
    // in any case counts as a ZP4. Only a well-formed reply can say otherwise, by its 15th
    // character not being '1'.
    if (reply.size() != 16 || !reply.endsWith(';') || !reply.left(2).toUpper().startsWith("OM"))
        return true;
    return reply.at(14) == '1';
}

} // namespace RadioStatusText

// ---- the radio status display ----

namespace {

void SetConfigButtons(Window1Class *w, bool enabled)
{
    w->SaveConfigButton->setEnabled(enabled);
    w->RestoreConfigButton->setEnabled(enabled);
    w->EditCWMemoriesButton->setEnabled(enabled);
    w->EditBannerButton->setEnabled(enabled);
}

// A failed refresh that did not find the boot loader leaves "Unknown".
void Normalise(bool refreshed)
{
    // A boot loader found by the failed refresh keeps its status, so the reports can still say it
    // waits for firmware.
    if (!refreshed && !Globals::FirmwareStatusIs("BootLoader"))
        Globals::m_FirmwareStatus = QStringLiteral("Unknown");
}

void ShowResult(Window1Class *w, bool refreshed)
{
    if (refreshed) {
        w->MCUinstalledText->setText(Globals::m_strMcuRevision);
        w->setWindowTitle(
            RadioStatusText::ConnectedTitle(AppShortVersion(), Globals::m_SerialNumber, w->CurrentLink()));
        SetConfigButtons(w, true);
    } else {
        w->MCUinstalledText->setText(QStringLiteral("--"));
        w->setWindowTitle(RadioStatusText::PlainTitle(AppShortVersion()));
        SetConfigButtons(w, false);
    }
}

// Marks a radio check as running for its lifetime.
class CheckScope {
public:
    // The earlier value is saved and put back on destruction, so an inner scope restores true
    // rather than clearing the flag.
    explicit CheckScope(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~CheckScope() { m_flag = m_was; }
    CheckScope(const CheckScope &) = delete;
    CheckScope &operator=(const CheckScope &) = delete;
private:
    bool &m_flag;
    bool m_was;
};

} // namespace

void Window1Class::TestCommunicationsButton_Action()
{
    // Pressed while the radio is being asked something already (the button
    // works while a wait lets events run): not a second conversation.
    if (RefusedWhileRadioInUse())
        return;
    CheckScope check(m_radioCheckRunning);
    RadioActionScope operation(this, RadioAction::TestCommunications);

    if (Globals::m_Networked) {
        // A connected socket is closed and reopened through OpenLink. With the link networked,
        // OpenLink ignores the empty name and builds the address:port name itself.
        if (NetworkSocket->state() == QAbstractSocket::ConnectedState)
            NetworkSocket->close();
        if (!OpenLink(QString()))
            return;   // the link has shown its own message
    }
    const bool refreshed = RadioState::Refresh(1);
    Normalise(refreshed);
    // Main firmware on a device that is not a ZP4 skips the report and ShowResult; ShowNotZP4 sets
    // the display instead.
    if (Globals::FirmwareStatusIs("Main") && !Globals::m_isZP4) {
        ShowNotZP4();
        return;
    }
    const RadioStatusText::Report report =
        RadioStatusText::TestReport(Globals::m_FirmwareStatus, CurrentLink(), Globals::m_strMcuRevision);
    MyMsgBox(report.box);
    Globals::SetStatusText(report.log, false);
    ShowResult(this, refreshed);

    CheckNewRevisionsQuietly();   // the box above said it all
}

RadioStatusText::Link Window1Class::CurrentLink() const
{
    RadioStatusText::Link link;
    link.networked = Globals::m_Networked;
    // Exactly one of server and port is filled, by the link kind. The speed is given for both.
    link.server = link.networked ? OpenedLinkName() : QString();
    link.port = link.networked ? QString() : OpenedLinkName();
    link.speed = RadioStatusText::Speed(Globals::m_dwBaudRate);
    return link;
}

void Window1Class::ShowNotZP4(bool plainTitle)
{
    // No box while a close waits for the running work; the line tells it.
    if (!Events::closeWaiting())
        Modal::messageBox(this, QString(), QStringLiteral("Connected device does not appear\n to be an Halvex ZP4"));
    Globals::SetStatusText(QStringLiteral("Connected device does not appear to be an Halvex ZP4"), false);
    MCUinstalledText->setText(QStringLiteral("N/A"));
    if (plainTitle)
        setWindowTitle(RadioStatusText::PlainTitle(AppShortVersion()));
    SetConfigButtons(this, false);
    SendZP4Button->setEnabled(false);
}

bool Window1Class::CheckZP4Revisions()
{
    // Called from inside the radio actions that own the link (start-up, a
    // load), so a running action cannot be the test here: only a second radio
    // check, or a call from inside an exchange's wait, is refused.
    if (m_radioCheckRunning || ExchangeRunning()) {
        // A refused check changes nothing on screen and reports false, as a failed one does.
        Modal::beep();
        return false;
    }
    CheckScope check(m_radioCheckRunning);
    RadioActionScope operation(this, RadioAction::RadioCheck);

    const bool refreshed = RadioState::Refresh(10);
    Normalise(refreshed);
    if (Globals::FirmwareStatusIs("Main") && !Globals::m_isZP4) {
        ShowNotZP4();
        return false;
    }
    Globals::SetStatusText(
        RadioStatusText::CheckLine(Globals::m_FirmwareStatus, CurrentLink(), Globals::m_strMcuRevision), false);
    // During start-up a failed refresh leaves the display as it was. At any other time, or on
    // success, the result is shown.
    if (refreshed || !mStartup)
        ShowResult(this, refreshed);
    return refreshed;
}

bool Window1Class::isZP4()
{
    // Sends "OM;" and judges the reply by OptionModulesSayZP4, so an odd or missing reply counts
    // as a ZP4.
    return RadioStatusText::OptionModulesSayZP4(SaveRestoreZP4Config::SendCommandGetResponse(QByteArrayLiteral("OM;")));
}
