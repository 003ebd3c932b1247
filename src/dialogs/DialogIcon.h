#pragma once
// The program's dialog icon, shown by the message box, the two question
// windows and the About box.
//
// The picture "icon-48.png" and its mask "icon-481.png" are read from the
// program's picture resources (built into the program, folder ":/pictures")
// once per run and then shared. The mask is a grey picture whose shade is the
// opacity of the icon pixel under it: white opaque, black transparent. A
// missing or unreadable picture is no error: the icon is then empty (the
// dialogs show without it), a missing mask leaves the icon unmasked.
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The icon with its mask applied (null when "icon-48.png" cannot be read).
QPixmap icon48();
// The mask as loaded (null when "icon-481.png" cannot be read).
QPixmap icon48mask();

namespace DialogIcon {

// The icon with the mask's grey levels as its opacity; pixels outside the
// mask stay opaque. A null mask gives the icon unchanged.
QImage applyMask(const QImage &icon, const QImage &mask);

// --- for tests ---
// Where the pictures are read from (default ":/pictures"); setting it forgets
// the cached pictures, so the next use reads the files again.
void setPictureFolder(const QString &folder);
QString pictureFolder();
// The file names read so far, in order, one entry per read.
QStringList &fileReads();

} // namespace DialogIcon
