// placeholder until the firmware area lands
#include "dialogs/ReleaseNotesPlaceholder.h"

#include "link/Globals.h"
#include "platform/Modal.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ReleaseNotesPlaceholder {

bool ShowReleaseNotes(QWidget *parent)
{
    const QString name = QStringLiteral("zp4fwnotes.rtf");
    // The notes are looked up in Globals::m_FolderPath. isFile() fails both for a missing path and
    // for a directory of that name.
    const QFileInfo notes(QDir(Globals::m_FolderPath).filePath(name));
    if (!notes.isFile()) {
        Modal::messageBox(parent, QString(), QStringLiteral("ERROR: File not found! (%1)").arg(name));
        return false;
    }
    // The result is whatever Modal::openUrl reports.
    return Modal::openUrl(QUrl::fromLocalFile(notes.absoluteFilePath()));
}

} // namespace ReleaseNotesPlaceholder
