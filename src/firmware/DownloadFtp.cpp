#include "firmware/DownloadFtp.h"

#include "app/Window1.h"
#include "firmware/Download.h"
#include "firmware/FirmwareFiles.h"
#include "firmware/IntelHex.h"
#include "firmware/RadioCheck.h"
#include "link/Globals.h"
#include "platform/Events.h"
#include "platform/Modal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

QString Quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

void RefreshTimeStamp()
{
    if (Window1Class *w = Window1Class::instance())
        w->UpdateTimeStamp();
}

// Waits, letting events run, until the operation started last has reported
// its end; true when it ended well. A close or quit ends the operation: the
// session goes, and with it its connection and what arrived of a file.
bool WaitForKit()
{
    while (!Globals::FTPDone) {
        if (Events::stopAsked()) {
            FTP::Session.reset();
            Globals::FTPError = true;
            break;
        }
        Events::doEvents(5);
    }
    return !Globals::FTPError;
}

void ClearFlags()
{
    Globals::FTPDone = false;
    Globals::FTPError = false;
}

// The firmware folder the running download took at its start ("" between
// downloads).
QString g_folder;

QString FirmwareFolder() { return g_folder.isEmpty() ? Globals::m_FolderPath : g_folder; }

// The folder where a fetched file waits for its check.
QString ArrivalFolder()
{
    return FTP::m_StagingFolder.isEmpty() ? FirmwareFolder() : FTP::m_StagingFolder;
}

// Moves a checked file from the staging folder into the firmware folder
// (replacing an older copy in one step); true when it is there.
bool MoveIntoFolder(const QString &name)
{
    if (FTP::m_StagingFolder.isEmpty())
        return true;
    const QString from = QDir(FTP::m_StagingFolder).filePath(name);
    const QString to = QDir(FirmwareFolder()).filePath(name);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    Globals::SetStatusText(QStringLiteral("Unable to copy file ") + Quoted(name) + QStringLiteral(". Error ")
                               + QString::number(errno) + QLatin1Char('.'),
                           false);
    QFile::remove(from);
    return false;
}

} // namespace

// ---- the status object ----

void FTPStatusClass::Error_FTP(const QString &message)
{
    RefreshTimeStamp();
    Globals::FTPError = true;
    Globals::FTPDone = true;
    Globals::SetStatusText(message, true);
}

void FTPStatusClass::Progress_FTP(qint64) {}

void FTPStatusClass::Successful_FTP(const QString &message)
{
    bool verboseOnly = true;
    RefreshTimeStamp();
    QString text = message;
    if (text.compare(QLatin1String("File Transfer Complete."), Qt::CaseInsensitive) == 0) {
        text = QStringLiteral("Copied ") + Quoted(Globals::FTPFile) + QStringLiteral(" from Halvex");
        verboseOnly = false;
    } else if (text.compare(QLatin1String("Connected to Halvex server."), Qt::CaseInsensitive) == 0) {
        verboseOnly = false;
    } else if (text.compare(QLatin1String("Logoff Complete."), Qt::CaseInsensitive) == 0) {
        text = QStringLiteral("Ready");
        verboseOnly = false;
    }
    Globals::FTPDone = true;
    Globals::SetStatusText(text, verboseOnly);
}

void FTPStatusClass::Response_FTP(const QString &message)
{
    bool verboseOnly = true;
    RefreshTimeStamp();
    QString text = message;
    if (text.isEmpty())
        return;
    if (text.left(4).compare(QLatin1String("RETR"), Qt::CaseInsensitive) == 0 && !Globals::mRETR) {
        text = QStringLiteral("Copying files to ") + Quoted(FirmwareFolder());
        verboseOnly = false;
        Globals::mRETR = true;
    }
    Globals::SetStatusText(Download::MaskPassword(text), verboseOnly);
}

QString FTPStatusClass::FormatBytes(qint64 count)
{
    if (count > 1048576)
        return QString::number(double(count) / 1048576.0, 'f', 1) + QStringLiteral(" MB");
    if (count > 1024)
        return QString::number(qint64(std::llround(double(count) / 1024.0))) + QStringLiteral(" KB");
    return QString::number(count) + QStringLiteral(" bytes");
}

void FTPStatusClass::Status_FTP(const QString &message)
{
    bool verboseOnly = true;
    RefreshTimeStamp();
    if (message.compare(FTP::ConnectingNotice(), Qt::CaseInsensitive) == 0)
        verboseOnly = false;
    Globals::SetStatusText(message, verboseOnly);
}

// ---- the module ----

namespace FTP {

std::unique_ptr<FTPSessionClass> Session;
QString strFileName;
QString m_Password = QStringLiteral("ftp@example.com");
int m_TimeoutSeconds = 60;
bool m_Chosen = false;
QString m_StagingFolder;

QString ConnectingNotice()
{
    return QStringLiteral("Connecting to ") + Download::ServerHost(Download::m_FTPServer)
           + QStringLiteral(". Please be patient, this takes a few seconds.");
}

bool FTPLogon()
{
    FTPSessionClass::SetStatusFactory(
        [](FTPSessionClass *session) { return std::make_unique<FTPStatusClass>(session); });
    Session = std::make_unique<FTPSessionClass>();
    Session->SetLoginInfo(Download::ServerAddress(Download::m_FTPServer), QStringLiteral("anonymous"), m_Password);
    Session->SetStatusReporting(true);
    Session->SetTimeoutSeconds(m_TimeoutSeconds);
    ClearFlags();
    Session->Logon();
    return WaitForKit();
}

void FTPLogoff()
{
    if (!Session)
        return;
    ClearFlags();
    Session->Logoff();
}

bool FTPChangeDir(const QString &path)
{
    if (!Session)
        return false;
    Session->SetServerDirectoryPathName(path);
    ClearFlags();
    Session->ChangeDir();
    return WaitForKit();
}

QString FTPGetDirectory()
{
    if (!Session)
        return QStringLiteral("ERROR");
    ClearFlags();
    Session->UseNameList = true;
    Session->GetDirList();
    if (!WaitForKit())
        return QStringLiteral("ERROR");
    QString list = Session->DirectoryFileList;
    list.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    list.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return list;
}

bool FTPGetFile(const QString &name)
{
    if (!Session)
        return false;
    ClearFlags();
    Globals::FTPFile = name;
    Session->AddFileName(name);
    Session->GetSingleFile();
    return WaitForKit();
}

bool FTPGetNewRevision(const QStringList &lines, const QString &prefix, const QString &suffix, int &count)
{
    Window1Class *w = Window1Class::instance();
    const QString chosen = FirmwareFiles::NewerOnServer(lines, prefix, suffix, w ? w->hmcuRevision : QString());
    if (chosen.isEmpty())
        return false;
    ++count;
    strFileName = chosen;
    return true;
}

bool FTPHexVerify()
{
    const QString path = QDir(ArrivalFolder()).filePath(strFileName);
    QString reason;
    if (IntelHex::CheckFirmwareFile(path, &reason)) {
        Globals::SetStatusText(Quoted(strFileName) + QStringLiteral(" verification succeeded"), true);
        return MoveIntoFolder(strFileName);
    }
    // The reader's findings, as it reports them while it reads.
    const QStringList findings = reason.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &finding : findings)
        Globals::SetStatusText(finding, false);
    Globals::SetStatusText(Quoted(strFileName) + QStringLiteral(" verification failed"), false);
    errno = 0;
    if (std::remove(QFile::encodeName(path).constData()) == 0)
        Globals::SetStatusText(QStringLiteral("Deleted file ") + Quoted(strFileName), false);
    else
        Globals::SetStatusText(QStringLiteral("Delete failed on ") + Quoted(strFileName) + QStringLiteral(". Error ")
                                   + QString::number(errno) + QLatin1Char('.'),
                               false);
    return false;
}

bool FTPGetNewHexRevision(const QStringList &lines, const QString &prefix, int &count)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!FTPGetNewRevision(lines, prefix, QStringLiteral(".hex"), count))
            return true;
        m_Chosen = true;
        if (FTPGetFile(strFileName) && FTPHexVerify())
            return true;
        // This attempt brought no file: the count holds what arrived.
        --count;
        if (Events::stopAsked())
            return true;
    }
    Globals::SetStatusText(QStringLiteral("Unable to copy file ") + Quoted(strFileName), false);
    return true;
}

} // namespace FTP

// ---- the main window's part ----

void Window1Class::FTPTimer_Action() { DoMacDownload(); }

void Window1Class::DoMacDownload()
{
    // A radio action from here to the end of the radio check; the folder is
    // taken once. A close or quit ends an operation of the kit under way and
    // the download with it; a radio check already under way is waited for.
    if (RefusedWhileRadioInUse())
        return;
    const RadioActionScope operation(this, RadioAction::FirmwareDownload);
    struct TakenFolder {
        explicit TakenFolder(const QString &folder) { g_folder = folder; }
        ~TakenFolder() { g_folder.clear(); }
        TakenFolder(const TakenFolder &) = delete;
        TakenFolder &operator=(const TakenFolder &) = delete;
    } const taken(Globals::m_FolderPath);
    const QString folder = g_folder;

    int count = 0;
    FTP::m_Chosen = false;
    const auto finish = [this] { CopyNewFilesButton->setEnabled(true); };
    // A step that failed: its box, unless a close or quit ended it.
    const auto failed = [this, &finish](const QString &text) {
        if (!Events::stopAsked())
            Modal::messageBox(this, QString(), text);
        finish();
    };

    if (!FTP::FTPLogon()) {
        failed(QStringLiteral("Logon to Halvex FTP server failed"));
        return;
    }
    if (!FTP::FTPChangeDir(QStringLiteral("/ZP4/firmware"))) {
        failed(QStringLiteral("Could not find /ZP4/firmware directory on Halvex server"));
        return;
    }
    const QString listing = FTP::FTPGetDirectory();
    if (listing.compare(QLatin1String("ERROR"), Qt::CaseInsensitive) == 0) {
        failed(QStringLiteral("Error getting directory listing from ftp server."));
        return;
    }
    const QStringList lines = listing.split(QLatin1Char('\n'));

    // Fetched files wait in a private folder until they have passed their
    // checks; the folder goes, with whatever it still holds, whichever way
    // the download ends.
    struct Staging {
        std::optional<QTemporaryDir> folder;
        ~Staging() { FTP::m_StagingFolder.clear(); }
    } staging;
    if (QFileInfo(folder).isDir())
        staging.folder.emplace(QDir(folder).filePath(QStringLiteral(".zp4download-XXXXXX")));
    if (!staging.folder || !staging.folder->isValid()) {
        Globals::SetStatusText(QStringLiteral("Unable to copy files to ") + Quoted(folder), false);
        FTP::FTPLogoff();
        finish();
        return;
    }
    FTP::m_StagingFolder = staging.folder->path();
    FTP::Session->SetLocalDirectoryPathName(FTP::m_StagingFolder);

    FTP::FTPGetNewHexRevision(lines, FirmwareFiles::Prefix(), count);
    // The release notes belong to the firmware: the folder's own stay
    // unless the firmware was accepted. With nothing newer on the server,
    // a newest firmware that came without its notes (their transfer failed
    // or was stopped) gets the server's, when they are its own. A server
    // that lists no notes has none for that firmware, and the log says so.
    const QString notes = FirmwareFiles::NotesFileName();
    const bool accepted = FTP::m_Chosen && count > 0;
    const QString bare = FTP::m_Chosen ? QString() : FirmwareFiles::RevisionWithoutNotes(folder);
    const bool newestOnServer
        = !bare.isEmpty() && FirmwareFiles::ServerNewestIs(lines, FirmwareFiles::Prefix(), QStringLiteral(".hex"), bare);
    const bool notesAlone = newestOnServer && FirmwareFiles::ServerListsNotes(lines);
    bool notesCopied = false;
    if ((accepted || notesAlone) && !Events::stopAsked() && FTP::FTPGetFile(notes) && MoveIntoFolder(notes)) {
        ++count;
        notesCopied = true;
    }
    if (Events::stopAsked()) {
        finish();
        return;
    }
    if (!FirmwareFiles::ServerListsNotes(lines) && ((accepted && !notesCopied) || newestOnServer))
        Globals::SetStatusText(
            Download::NoServerNotes(accepted ? FirmwareFiles::RevisionTextOf(FirmwareFiles::Prefix(), FTP::strFileName)
                                             : bare,
                                    folder),
            false);
    if (FTP::m_Chosen || notesAlone) {
        Globals::SetStatusText(QStringLiteral("Copied ") + QString::number(count) + QStringLiteral(" files from Halvex to ")
                                   + Quoted(folder),
                               false);
    } else {
        Globals::SetStatusText(QStringLiteral("Your folder has the most recent ZP4 firmware files from Halvex."), false);
    }
    FTP::m_StagingFolder.clear();
    staging.folder.reset();
    FTP::FTPLogoff();

    Checklocalfiles();

    // A close asked by now starts no radio check.
    if (!Events::stopAsked())
        RadioCheck::AfterDownload(this, RadioCheck::kAfterKitDownload);
    finish();
}
