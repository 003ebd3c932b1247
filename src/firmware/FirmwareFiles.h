#pragma once
// The firmware folder's names and numbers, apart from any window: which file
// names are firmware, the revision number of a text, its "01.07" display
// form, the newest of a list of names, and the forms of the folder path.
//
// A firmware file is "zp4fw" + revision digits + ".hex" (prefix and ending in
// any letter case); the release notes beside them are "zp4fwnotes.rtf",
// those of the newest firmware file, or an older one's when the newest came
// without notes (their transfer failed, or the server had none).
#include <QString>
#include <QStringList>

namespace FirmwareFiles {

// "zp4fw": the prefix of every firmware file name.
QString Prefix();
// "zp4fwnotes.rtf": the release notes in the firmware folder.
QString NotesFileName();
// "Halvex/ZP4_Firmware": the default firmware folder, under the home folder.
QString DefaultFolderUnderHome();

// The revision number of a text: its leading decimal number (blanks before
// it and a sign allowed, no exponent: LeadingNumber::Of), 0 when it has none.
// "01.07" counts 1.07, "0108" 108, "1e3" 1, "missing", "--", "N/A" and ""
// count 0.
double RevisionNumber(const QString &text);

// A revision number written with the mask "00\.00": at least four digits,
// leading zeros, a "." before the last two (107 -> "01.07", 5 -> "00.05",
// 10203 -> "102.03"). A number that is not whole is rounded first.
QString RevisionDisplay(double number);

// Whether name is prefix + something + ".hex" (letter case ignored).
bool QualifiesAsFirmware(const QString &prefix, const QString &name);

// The revision text of a qualifying name: what stands between the prefix and
// ".hex", exactly as written ("0107" for zp4fw0107.hex, "" for zp4fw.hex).
QString RevisionTextOf(const QString &prefix, const QString &name);

// The revision text of the name with the greatest revision number among the
// qualifying names; index becomes that name's position. Of equal numbers the
// first in the list wins; a number of 0 or less is never chosen. No name
// chosen: an empty text, index unchanged.
QString GetNewestRevision(const QString &prefix, const QStringList &names, qsizetype &index);

// The server's firmware file to fetch: among the lines of the server's
// listing (each trimmed), the newest by the same pick as the folder's, but
// taking only names made of the prefix, decimal digits and the ending
// (letter case ignored), so that nothing else the server lists is ever
// fetched or used as a file name. Returns that trimmed line when its
// revision is above the folder's newest revision text, else "".
QString NewerOnServer(const QStringList &listing, const QString &prefix, const QString &ending,
                      const QString &folderRevision);

// Whether the server's release notes are those of a folder revision: the
// listing (each line trimmed) names the notes, and its newest firmware file,
// by the pick of NewerOnServer, has that revision's number.
bool ServerNotesFor(const QStringList &listing, const QString &prefix, const QString &ending,
                    const QString &revision);
// The two halves of that: whether the listing names the release notes, and
// whether its newest firmware file has that revision's number.
bool ServerListsNotes(const QStringList &listing);
bool ServerNewestIs(const QStringList &listing, const QString &prefix, const QString &ending,
                    const QString &revision);

// The revision text of the folder's newest firmware file when that file came
// without its release notes: there are no notes beside it, or only notes
// older than it (a download stores the notes after their firmware, so notes
// from an earlier download are older). "" when the notes are its own or the
// folder holds no firmware file.
QString RevisionWithoutNotes(const QString &folder);

// A folder path in its stored form: absolute, cleaned, with a closing "/".
// Empty stays empty.
QString StoredFolderForm(const QString &path);

// The firmware folder as the Firmware tab shows it.
QString DisplayFolderForm(const QString &stored);

// The folder a path typed into the Firmware tab names, in its stored form. A
// typed path is read from the root "/" also when it does not begin with "/"
// (fw/new names /fw/new), "\" separates folders like "/", and "." and ".."
// are resolved. Empty (or blank) text gives an empty path.
QString TypedFolderPath(const QString &typed);

// The path of a file in a folder (the folder with or without its closing "/").
QString FileInFolder(const QString &folder, const QString &name);

} // namespace FirmwareFiles
