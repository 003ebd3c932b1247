/*
 * Names, compares and picks firmware files by revision, both in a server listing and in the local
 * firmware folder, and converts folder paths between their stored, shown and typed forms. A
 * firmware name is the prefix, a revision and ".hex", matched in any letter case. Every revision
 * query goes through Newest, so the server checks and the folder check agree on which file is
 * newest. Revisions are compared by the number read from them, not as text.
 */
#include "firmware/FirmwareFiles.h"

#include "platform/LeadingNumber.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace FirmwareFiles {

namespace {
const QLatin1String kHexEnding(".hex");
} // namespace

QString Prefix() { return QStringLiteral("zp4fw"); }
QString NotesFileName() { return QStringLiteral("zp4fwnotes.rtf"); }
QString DefaultFolderUnderHome() { return QStringLiteral("Halvex/ZP4_Firmware"); }

double RevisionNumber(const QString &text) { return LeadingNumber::Of(text, LeadingNumber::Exponent::NotRead); }

// Rounds to a whole number, pads its digits to at least four and puts a dot before the last two:
// 109 gives "01.09", 7 gives "00.07", -5 gives "-00.05". NaN or infinity give "00.00".
QString RevisionDisplay(double number)
{
    if (!std::isfinite(number))
        return QStringLiteral("00.00");
    const double whole = std::round(number);
    QString digits = QString::number(std::fabs(whole), 'f', 0);
    if (digits.size() < 4)
        digits = QString(4 - digits.size(), QLatin1Char('0')) + digits;
    digits.insert(digits.size() - 2, QLatin1Char('.'));
    return whole < 0 ? QLatin1Char('-') + digits : digits;
}

namespace {

bool HasEnds(const QString &prefix, const QString &ending, const QString &name)
{
    // The length check keeps the prefix and the ending from overlapping, so "zp4fw.hex" passes
    // with an empty revision, which AllDigits refuses when digits are required.
    return name.size() >= prefix.size() + ending.size() && name.startsWith(prefix, Qt::CaseInsensitive)
           && name.endsWith(ending, Qt::CaseInsensitive);
}

bool AllDigits(const QString &text)
{
    // Only ASCII 0 to 9 count, and an empty revision is refused.
    return !text.isEmpty()
           && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The one newest-revision pick. A name counts when it begins with the prefix
// and ends with the ending (and, with digitsOnly, holds nothing but decimal
// digits between them); the first of the greatest numbers above 0 wins.
QString Newest(const QString &prefix, const QString &ending, const QStringList &names, qsizetype &index,
               bool digitsOnly)
{
    QString newest;
    double newestNumber = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        if (!HasEnds(prefix, ending, name))
            continue;
        const QString revision = name.mid(prefix.size(), name.size() - prefix.size() - ending.size());
        if (digitsOnly && !AllDigits(revision))
            continue;
        const double number = RevisionNumber(revision);
        // The comparison is strictly greater, so among equal numbers the earliest name stays and a
        // number of 0 or less is never picked. When no name counts, index keeps the value the
        // caller gave it.
        if (number > newestNumber) {
            newest = revision;
            newestNumber = number;
            index = i;
        }
    }
    return newest;
}

// The names of a server listing, without the blanks around them.
QStringList ListedNames(const QStringList &listing)
{
    QStringList names;
    names.reserve(listing.size());
    for (const QString &line : listing)
        names << line.trimmed();
    return names;
}

} // namespace

bool QualifiesAsFirmware(const QString &prefix, const QString &name) { return HasEnds(prefix, kHexEnding, name); }

QString RevisionTextOf(const QString &prefix, const QString &name)
{
    return name.mid(prefix.size(), name.size() - prefix.size() - kHexEnding.size());
}

QString GetNewestRevision(const QString &prefix, const QStringList &names, qsizetype &index)
{
    return Newest(prefix, kHexEnding, names, index, false);
}

QString NewerOnServer(const QStringList &listing, const QString &prefix, const QString &ending,
                      const QString &folderRevision)
{
    const QStringList names = ListedNames(listing);
    qsizetype index = -1;
    const QString newest = Newest(prefix, ending, names, index, true);
    // Nothing is offered when no listed name counts or when the server's newest number is not
    // above the folder's. Otherwise the whole trimmed listed name is returned, not just its
    // revision.
    if (index < 0 || RevisionNumber(newest) <= RevisionNumber(folderRevision))
        return QString();
    return names.at(index);
}

bool ServerNotesFor(const QStringList &listing, const QString &prefix, const QString &ending,
                    const QString &revision)
{
    return ServerListsNotes(listing) && ServerNewestIs(listing, prefix, ending, revision);
}

// Unlike the firmware names, which match in any letter case, the notes need an exact,
// case-sensitive match on the trimmed name.
bool ServerListsNotes(const QStringList &listing) { return ListedNames(listing).contains(NotesFileName()); }

bool ServerNewestIs(const QStringList &listing, const QString &prefix, const QString &ending,
                    const QString &revision)
{
    qsizetype index = -1;
    const QString newest = Newest(prefix, ending, ListedNames(listing), index, true);
    // The revisions are compared by number rather than text; the result is false when the listing
    // has no firmware name that counts.
    return index >= 0 && RevisionNumber(newest) == RevisionNumber(revision);
}

QString RevisionWithoutNotes(const QString &folder)
{
    const QDir dir(folder);
    // Hidden files count too, and the firmware pick here does not require digits only. Because of
    // the case-insensitive name order, the first of equal-numbered files is the alphabetically
    // first.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    qsizetype index = -1;
    const QString revision = GetNewestRevision(Prefix(), names, index);
    if (revision.isEmpty())
        return QString();
    const QFileInfo notes(dir.filePath(NotesFileName()));
    // The notes belong to the newest firmware only when they exist and were modified no earlier
    // than it; missing or older notes make this return that revision.
    if (notes.isFile() && notes.lastModified() >= QFileInfo(dir.filePath(names.at(index))).lastModified())
        return QString();
    return revision;
}

QString StoredFolderForm(const QString &path)
{
    if (path.isEmpty())
        return QString();
    // The result is absolute and cleaned with one trailing slash, so two spellings of one folder
    // are stored alike; an empty path stays empty.
    QString stored = QDir::cleanPath(QDir(path).absolutePath());
    if (!stored.endsWith(QLatin1Char('/')))
        stored += QLatin1Char('/');
    return stored;
}

QString DisplayFolderForm(const QString &stored) { return QDir::toNativeSeparators(stored); }

QString TypedFolderPath(const QString &typed)
{
    if (typed.trimmed().isEmpty())
        return QString();
    QString path = typed;
    // Backslashes become slashes and a leading slash is forced, so "Users\me" is stored as
    // "/Users/me/"; a blank entry gives "".
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    return StoredFolderForm(path);
}

QString FileInFolder(const QString &folder, const QString &name) { return QDir(folder).filePath(name); }

} // namespace FirmwareFiles
