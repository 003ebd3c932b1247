#pragma once
// The configuration file types on which the configuration save and restore
// dialogs filter. Both share the extension "ZP4Config".
#include <QString>

namespace FileTypes1 {

struct FileType {
    QString Name;
    QString Extensions;   // without the dot
    QString MacType;
    QString MacCreator;
    QString MimeType;
    bool Imported = false;
    QString ConformsTo;
};

// "ZP4 Configuration File": the filter of the save dialog.
const FileType &ZP4Config();
// "Windows ZP4 Config File" (no accessor of its own elsewhere).
const FileType &WindowsZP4Config();

// The display names of both types, each followed by ";":
// "ZP4 Configuration File;Windows ZP4 Config File;".
QString All();

// The same as file dialog filters: "ZP4 Configuration File (*.ZP4Config)",
// and both types separated by ";;".
QString DialogFilter(const FileType &type);
QString AllDialogFilter();

} // namespace FileTypes1
