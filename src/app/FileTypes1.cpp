/*
 * Defines the two configuration file types, which differ only in name and Mac type code. Both are
 * built by Make on their first use and kept for the rest of the run. All and the dialog filter
 * functions build their text from those records.
 */
#include "app/FileTypes1.h"

namespace FileTypes1 {

namespace {
FileType Make(const char *name, const char *macType)
{
    FileType type;
    type.Name = QString::fromLatin1(name);
    type.Extensions = QStringLiteral("ZP4Config");
    type.MacType = QString::fromLatin1(macType);
    type.MacCreator = QStringLiteral("ZP4U");
    type.Imported = true;
    return type;
}
} // namespace

const FileType &ZP4Config()
{
    // A function-local static is built once on the first call; later calls return the same record.
    static const FileType type = Make("ZP4 Configuration File", "ttxt");
    return type;
}

const FileType &WindowsZP4Config()
{
    static const FileType type = Make("Windows ZP4 Config File", "????");
    return type;
}

QString All() { return ZP4Config().Name + QLatin1Char(';') + WindowsZP4Config().Name + QLatin1Char(';'); }

// Example: ZP4Config() gives "ZP4 Configuration File (*.ZP4Config *.zp4config)".
QString DialogFilter(const FileType &type)
{
    // The extension in either case: files copied from other systems may
    // arrive in lower case.
    return type.Name + QStringLiteral(" (*.") + type.Extensions + QStringLiteral(" *.")
        + type.Extensions.toLower() + QLatin1Char(')');
}

// File dialogs treat ";;" as the separator between filters, so the save and restore dialogs offer
// one entry per type.
QString AllDialogFilter() { return DialogFilter(ZP4Config()) + QStringLiteral(";;") + DialogFilter(WindowsZP4Config()); }

} // namespace FileTypes1
