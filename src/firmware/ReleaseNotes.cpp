// The firmware release notes, opened in the desktop's own program for them.
#include "firmware/ReleaseNotes.h"

#include "app/Window1.h"
#include "firmware/FirmwareFiles.h"
#include "link/Globals.h"
#include "platform/Modal.h"

#include <QFileInfo>
#include <QUrl>

namespace ReleaseNotes {

bool Show(Window1Class *window, bool workWaitsOnCaller)
{
    const QString name = FirmwareFiles::NotesFileName();
    const QFileInfo notes(FirmwareFiles::FileInFolder(Globals::m_FolderPath, name));
    if (Globals::m_FolderPath.isEmpty() || !notes.isFile()) {
        const QString missing = QStringLiteral("ERROR: File not found! (%1)").arg(name);
        // A box would hold a running radio action (a firmware load stops
        // between two blocks) until it is closed: the log says it instead.
        // Work that waits on the caller is held up by the caller already.
        if (!workWaitsOnCaller && window->BoxRefusedWhileWorkRuns()) {
            Globals::SetStatusText(missing, false);
            return false;
        }
        Modal::messageBox(window, QString(), missing);
        return false;
    }
    // Handed to the desktop's opener as one file argument, never through a
    // shell line: whatever the path holds, it names only this file. Whether
    // the opener could show it is not known here.
    Modal::openUrl(QUrl::fromLocalFile(notes.absoluteFilePath()));
    return true;
}

} // namespace ReleaseNotes

bool Window1Class::ShowReleaseNotes() { return ReleaseNotes::Show(this, false); }
