/*
 * Holds the checks and handlers of the Port tab's network fields. Typing copies the check box,
 * address and port into Globals at once; leaving a field only shows or hides its "invalid" label
 * and never blocks the value; closing stores the Globals value as a preference. The port kept in
 * Globals is PortNumber's integer, so it can be out of range while its label shows.
 */
#include "connection/NetworkSettings.h"

#include "app/EasyPrefs.h"
#include "app/Window1.h"
#include "link/Globals.h"
#include "platform/LeadingNumber.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <cmath>

namespace NetworkSettings {

namespace {
double FieldNumber(const QString &text) { return LeadingNumber::Of(text, LeadingNumber::Exponent::Read); }
} // namespace

qint64 PortNumber(const QString &text)
{
    // Truncated, then clamped just inside the 64-bit range, so the cast cannot overflow: "8899.7"
    // gives 8899 and "1e30" gives the largest qint64.
    const double value = std::trunc(FieldNumber(text));
    if (value >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (value <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

bool IsValidAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        const double value = FieldNumber(part);
        // The blank test is needed because a blank part's number counts 0: "10..0.1" splits into
        // four parts, but the empty one is refused, while " 7" passes once trimmed.
        if (value > 255 || value < 0 || part.trimmed().isEmpty())
            return false;
    }
    return true;
}

bool IsValidPort(const QString &text)
{
    const double value = FieldNumber(text);
    // Fractions are not refused: "80.5" passes, and PortNumber stores 80. "0", "-1" and "65536"
    // fail.
    return value > 0 && value <= 65535;
}

} // namespace NetworkSettings

// ---- the Port tab's network handlers ----

void Window1Class::NetworkCB_Action()
{
    // The link is not switched between the port and the server under a
    // radio action (start-up sets the box itself while it runs).
    if (!mStartup && RefusedWhileRadioInUse()) {
        // The blocker stops setChecked from running this handler again while the box goes back to
        // the current link kind.
        const QSignalBlocker blocker(NetworkCB);
        NetworkCB->setChecked(Globals::m_Networked);
        return;
    }
    const bool on = NetworkCB->isChecked();
    Globals::m_Networked = on;
    // The network controls are on exactly when the serial ones are off, so only one kind of link
    // can be edited.
    for (QWidget *control : {static_cast<QWidget *>(PortLabel), static_cast<QWidget *>(PortNumField),
                             static_cast<QWidget *>(IPLabel), static_cast<QWidget *>(IPField)})
        control->setEnabled(on);
    for (QWidget *control : {static_cast<QWidget *>(SerialPortMenu), static_cast<QWidget *>(PortCheck),
                             static_cast<QWidget *>(PortField), static_cast<QWidget *>(RefreshPortButton)})
        control->setEnabled(!on);
}

void Window1Class::NetworkCB_Close() { EasyPrefs::SetPrefBoolean(QStringLiteral("Network"), Globals::m_Networked); }

void Window1Class::IPField_TextChange() { Globals::m_IP = IPField->text(); }

void Window1Class::IPField_LostFocus() { InvalidIPLabel->setVisible(!NetworkSettings::IsValidAddress(IPField->text())); }

void Window1Class::IPField_Close() { EasyPrefs::SetPrefString(QStringLiteral("NetworkIP"), Globals::m_IP); }

void Window1Class::PortNumField_TextChange() { Globals::m_PortNum = NetworkSettings::PortNumber(PortNumField->text()); }

void Window1Class::PortNumField_LostFocus()
{
    InvalidPortLabel->setVisible(!NetworkSettings::IsValidPort(PortNumField->text()));
}

void Window1Class::PortNumField_Close() { EasyPrefs::SetPrefNumber(QStringLiteral("NetworkPort"), Globals::m_PortNum); }

void Window1Class::NetworkSocket_Connected() {}

// Letters and punctuation other than "." never belong in an address; digits,
// ".", the space and editing keys pass.
bool Window1Class::IPField_KeyDown(QKeyEvent *key)
{
    static const QString filter = QStringLiteral("abcdefghijklmnopqrstuvwxyz!@#$%^&*()_+=-`~:;\"'{[}]|\\?/<>,");
    const QString text = key->text();
    // True only for one typed character found in the filter, in either case. Keys with no text, or
    // with more than one character, give false.
    return text.size() == 1 && filter.contains(text, Qt::CaseInsensitive);
}
