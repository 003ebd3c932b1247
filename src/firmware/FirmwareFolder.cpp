// The firmware folder check: the folder must be there (else the default
// folder takes its place), and its newest firmware file is chosen.
#include "app/Window1.h"

#include "firmware/FirmwareFiles.h"
#include "link/Globals.h"
#include "platform/Modal.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char *const kInvalidFolder = "The firmware folder path is invalid.  It will be set to the default.";
const char *const kNoDefaultFolder = "Unable to create default folder.. Something appears to be wrong with your hard "
                                     "drive!! You may be out of disk space.";

bool IsFolder(const QString &path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

} // namespace

void Window1Class::Checklocalfiles()
{
    // A plain file of that name is no firmware folder.
    if (!IsFolder(Globals::m_FolderPath)) {
        Modal::beep();
        Modal::messageBox(this, QString(), QString::fromLatin1(kInvalidFolder));
        const QString home = QDir::homePath();
        QDir homeDir(home);
        const QString folder = homeDir.absoluteFilePath(FirmwareFiles::DefaultFolderUnderHome());
        if (home.isEmpty() || !homeDir.exists() || !(QDir().mkpath(folder) && IsFolder(folder))) {
            // The path stays as it was: the next check tells the user again.
            Modal::beep();
            Modal::messageBox(this, QString(), QString::fromLatin1(kNoDefaultFolder));
            return;
        }
        Globals::m_FolderPath = FirmwareFiles::StoredFolderForm(folder);
    } else {
        // The same folder, in the form every caller joins names to.
        Globals::m_FolderPath = FirmwareFiles::StoredFolderForm(Globals::m_FolderPath);
    }
    FolderPath->setText(FirmwareFiles::DisplayFolderForm(Globals::m_FolderPath));

    // Regular files only (and links to them): a sub-folder, a pipe or a
    // dangling link named like a firmware file is none.
    const QStringList names = QDir(Globals::m_FolderPath)
                                  .entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    qsizetype index = -1;
    hmcuRevision = FirmwareFiles::GetNewestRevision(FirmwareFiles::Prefix(), names, index);
    if (!hmcuRevision.isEmpty()) {
        MCUavailableText->setText(FirmwareFiles::RevisionDisplay(FirmwareFiles::RevisionNumber(hmcuRevision)));
        RevisionedFilename::m_mstrPath = names.at(index);
    } else {
        MCUavailableText->setText(QStringLiteral("missing"));
        RevisionedFilename::m_mstrPath = QStringLiteral("-");
        SendZP4Button->setEnabled(false);
    }
}

bool Window1Class::HasRequiredFiles() const { return RevisionedFilename::m_mstrPath != QLatin1String("-"); }
