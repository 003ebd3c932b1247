// Members of the main window that the program keeps but nothing calls: the
// operating-system version line, the option-module test and the key-name
// table. They stay callable, and tested, for whoever needs them again.
#include "app/Window1.h"

#include "link/Globals.h"
#include "link/RadioState.h"
#include "platform/OSXVersionInfo.h"

#include <QKeySequence>

void Window1Class::GetOSVersion()
{
    const OSVersionInfo version = OSXVersionInfo::OSVersion();
    Globals::SetStatusText(QStringLiteral("OS X Version %1.%2.%3").arg(version.major).arg(version.minor).arg(version.patch),
                           false);
}

bool Window1Class::isOptionModule13()
{
    const QString &modules = RadioState::m_strOptionModules;
    return modules.size() >= 13 && modules.at(12).toUpper() == QLatin1Char('I');
}

QString Window1Class::KeyName(int code)
{
    // The toolkit's key codes: below 128 they are the printable ASCII keys
    // (Space to "~"); the codes below Space name no key.
    if (code < 0x20 || code > 0x7E)
        return QString();
    return QKeySequence(code).toString(QKeySequence::PortableText);
}

void Window1Class::initKeycodes()
{
    dKeyCodes.clear();
    for (int code = 0; code <= 127; ++code)
        dKeyCodes.insert(KeyName(code), code);   // a later code of the same name wins
}
