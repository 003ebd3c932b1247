#include "firmware/Download.h"

#include "app/App.h"
#include "app/Window1.h"
#include "firmware/FirmwareFiles.h"
#include "firmware/IntelHex.h"
#include "firmware/RadioCheck.h"
#include "link/Globals.h"
#include "platform/Events.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Download {

QString m_FTPServer = DefaultServer();
int m_ConnectTimeout = 20;
int m_ListingTimeout = 60;
int m_TransferTimeout = 60;
QString m_CurlProgram = QStringLiteral("curl");

QString DefaultServer() { return QStringLiteral("ftp://ftp.halvex.com"); }

QString ServerAddress(const QString &setting)
{
    QString server = setting.trimmed();
    if (server.isEmpty())
        server = DefaultServer();
    // Always an FTP address: curl never takes it for an option or another
    // protocol.
    if (!server.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive)
        && !server.startsWith(QLatin1String("ftps://"), Qt::CaseInsensitive))
        server.prepend(QLatin1String("ftp://"));
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

QString ServerHost(const QString &setting)
{
    const QString host = QUrl(ServerAddress(setting)).host();
    return host.isEmpty() ? setting.trimmed() : host;
}

QString MaskPassword(const QString &line)
{
    static const QRegularExpression pass(QStringLiteral("^(>?\\s*PASS)(\\s.*)?$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pass.match(line);
    if (!match.hasMatch())
        return line;
    return match.captured(1) + QStringLiteral(" ********");
}

QString CurlReason(const QString &output)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString line = lines.at(i).trimmed();
        const qsizetype at = line.indexOf(QLatin1String("curl: ("));
        if (at >= 0)
            return line.mid(at);
    }
    return QString();
}

QString NoServerNotes(const QString &revision, const QString &folder)
{
    QString line = QStringLiteral("The Halvex server has no release notes for firmware revision ")
                   + FirmwareFiles::RevisionDisplay(FirmwareFiles::RevisionNumber(revision)) + QLatin1Char('.');
    if (QFileInfo(FirmwareFiles::FileInFolder(folder, FirmwareFiles::NotesFileName())).isFile())
        line += QStringLiteral(" The release notes in the folder are those of an older revision.");
    return line;
}

} // namespace Download

// ---- the download ----

static void TraceLine(Window1Class *w, const QString &field);

namespace {

// The state of one download's curl runs.
struct ShellRun {
    bool synchronous = false;   // output is read whole at the end
    QString folder;             // the firmware folder the download took at its start
    QString output;             // what curl reported (not a listing's names), for its reason
    QByteArray listing;         // a listing's standard output: the names
    QElapsedTimer quiet;        // since curl's last output
};
ShellRun g_run;

// Complete trace lines not yet logged, oldest first. Every status line lets
// events run, and they may bring the output handler more output while it
// logs: that output waits here behind the lines already taken, and the call
// that is logging logs it too, so the lines keep their order.
QStringList g_traceLines;
bool g_tracing = false;

void LogTraceLines(Window1Class *w)
{
    if (g_tracing)
        return;   // the call further up logs them, after its own
    g_tracing = true;
    while (!g_traceLines.isEmpty())
        TraceLine(w, g_traceLines.takeFirst());
    g_tracing = false;
}

QString Quoted(const QString &name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Runs curl in the firmware folder and waits for it, letting events run.
// A synchronous run (the listing) keeps curl's standard output apart: only
// that holds the names, while its standard error (the progress bar, drawn
// with carriage returns while the server takes its time, and the reason of
// a failure) is output as for any run. Returns curl's exit status; -1 when
// curl could not run at all. curl keeps its own limits; should it outlive
// them, a synchronous run is ended once it has run limitSeconds and more,
// any other once it has been silent that long (a transfer draws its
// progress bar while data arrives), and that counts as curl's time-out (28).
// A close or quit ends curl at once, or keeps it from starting (-1).
int RunCurl(Window1Class *w, const QString &folder, const QStringList &arguments, bool synchronous,
            int limitSeconds)
{
    QProcess *shell = w->MyShell;
    if (shell->state() != QProcess::NotRunning) {
        shell->kill();
        shell->waitForFinished(2000);
    }
    if (shell->isOpen()) {
        shell->readAllStandardOutput();
        if (shell->processChannelMode() == QProcess::SeparateChannels)
            shell->readAllStandardError();
    }
    g_run = ShellRun{};
    g_run.folder = folder;
    if (Events::stopAsked())
        return -1;
    g_run.synchronous = synchronous;
    shell->setProcessChannelMode(synchronous ? QProcess::SeparateChannels : QProcess::MergedChannels);
    shell->setWorkingDirectory(folder);
    shell->setProgram(Download::m_CurlProgram);
    shell->setArguments(arguments);
    shell->start(QIODevice::ReadOnly);
    if (!shell->waitForStarted(10000)) {
        g_run.output = QStringLiteral("curl: (-1) The curl program could not be started: ") + shell->errorString();
        g_run.synchronous = false;
        return -1;
    }
    QElapsedTimer clock;
    clock.start();
    g_run.quiet.start();
    const qint64 limitMs = (qint64(limitSeconds) + 10) * 1000;
    bool timedOut = false;
    while (shell->state() != QProcess::NotRunning) {
        // Sleep a few milliseconds, then poll: output goes to the handler.
        shell->waitForFinished(5);
        if (shell->state() == QProcess::NotRunning)
            break;
        Events::doEvents(0);
        const qint64 ran = synchronous ? clock.elapsed() : g_run.quiet.elapsed();
        if (Events::stopAsked() || ran > limitMs) {
            timedOut = !Events::stopAsked();
            shell->kill();
            shell->waitForFinished(2000);
            break;
        }
    }
    if (synchronous) {
        g_run.listing = shell->readAllStandardOutput();
        g_run.output += QString::fromLocal8Bit(shell->readAllStandardError());
    } else {
        w->MyShell_DataAvailable();   // what the last poll left
        // The run has ended: its last line is complete even without a line
        // feed, and the next run starts a line of its own.
        g_traceLines << Globals::m_Data;
        Globals::m_Data.clear();
        LogTraceLines(w);
    }
    g_run.synchronous = false;
    if (timedOut) {
        g_run.output += (synchronous ? QStringLiteral("\ncurl: (28) No answer within %1 seconds\n")
                                     : QStringLiteral("\ncurl: (28) Nothing received for %1 seconds\n"))
                            .arg(limitSeconds);
        return 28;
    }
    if (shell->exitStatus() != QProcess::NormalExit)
        return -1;
    return shell->exitCode();
}

QStringList CommonOptions()
{
    return {QStringLiteral("--proto"), QStringLiteral("=ftp,ftps"), QStringLiteral("--connect-timeout"),
            QString::number(Download::m_ConnectTimeout)};
}

// The listing: a few names, a limit on the whole run.
QStringList ListingOptions()
{
    return CommonOptions() << QStringLiteral("--max-time") << QString::number(Download::m_ListingTimeout);
}

// A transfer: as long as data keeps arriving, however slowly; given up when
// less than a byte a second arrives for the transfer's time-out.
QStringList TransferOptions()
{
    return CommonOptions() << QStringLiteral("--speed-limit") << QStringLiteral("1") << QStringLiteral("--speed-time")
                           << QString::number(Download::m_TransferTimeout);
}

void LogReason()
{
    const QString reason = Download::CurlReason(g_run.output);
    if (!reason.isEmpty())
        Globals::SetStatusText(reason, false);
}

// Fetches one file of the server directory into the firmware folder. It
// arrives under a temporary name and replaces nothing until curl has ended
// well and, for firmware, the file passes the firmware rule. Reports the
// outcome; a transfer ended by a close or quit leaves nothing and reports
// nothing.
bool FetchOne(Window1Class *w, const QString &folderPath, const QString &name, bool firmware)
{
    const QDir folder(folderPath);
    QTemporaryFile part(folder.filePath(QStringLiteral(".zp4download-XXXXXX.part")));
    if (!part.open()) {
        Globals::SetStatusText(Quoted(name) + QStringLiteral(" was not copied: ") + part.errorString(), false);
        return false;
    }
    part.close();
    QStringList arguments{QStringLiteral("-#"), QStringLiteral("-v")};
    arguments += TransferOptions();
    arguments << QStringLiteral("-o") << QFileInfo(part.fileName()).fileName()
              << Download::ServerAddress(Download::m_FTPServer) + QLatin1String(Download::kServerDirectory)
                     + QString::fromLatin1(QUrl::toPercentEncoding(name));
    const int status = RunCurl(w, folderPath, arguments, false, Download::m_TransferTimeout);
    if (status != 0 && Events::stopAsked())
        return false;   // what arrived goes with the temporary file
    if (status != 0) {
        Globals::SetStatusText(Quoted(name) + QStringLiteral(" was not copied from Halvex. Error: ")
                                   + QString::number(status),
                               false);
        LogReason();
        return false;
    }
    QString reason;
    if (firmware && !IntelHex::CheckFirmwareFile(part.fileName(), &reason)) {
        Globals::SetStatusText(Quoted(name) + QStringLiteral(" verification failed; it was not copied."), false);
        const QStringList findings = reason.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &finding : findings)
            Globals::SetStatusText(finding, false);
        return false;
    }
    if (std::rename(QFile::encodeName(part.fileName()).constData(),
                    QFile::encodeName(folder.filePath(name)).constData())
        != 0) {
        Globals::SetStatusText(Quoted(name) + QStringLiteral(" was not copied: ")
                                   + QString::fromLocal8Bit(std::strerror(errno)),
                               false);
        return false;
    }
    part.setAutoRemove(false);
    Globals::SetStatusText(QStringLiteral("Copied ") + Quoted(name) + QStringLiteral(" from Halvex"), false);
    return true;
}

} // namespace

// One line of curl's output: logged verbose-only unless it holds "#" (the
// progress bar), the password masked; the first line that tells of the
// connection announces it. curl's "Connected to ... (#0)" holds a "#" and
// still counts.
static void TraceLine(Window1Class *w, const QString &field)
{
    const QString line = field.trimmed();
    if (line.isEmpty())
        return;
    if (!line.contains(QLatin1Char('#')))
        Globals::SetStatusText(Download::MaskPassword(line), true);
    if (line.contains(QLatin1String("connected"), Qt::CaseInsensitive) && !w->bConnected) {
        w->bConnected = true;
        Globals::SetStatusText(QStringLiteral("Connected to Halvex server."), false);
        Globals::SetStatusText(QStringLiteral("Copying files to ") + Quoted(g_run.folder), false);
    }
}

void Window1Class::CopyNewFilesButton_Action()
{
    if (RefusedWhileRadioInUse())
        return;
    CopyNewFilesButton->setEnabled(false);
    CopyNewFilesButton->repaint();
    Checklocalfiles();
    DoDownload();
    CopyNewFilesButton->setEnabled(true);
}

void Window1Class::DoDownload()
{
    // A radio action from here to the end of the radio check; the folder is
    // taken once. A close or quit ends a transfer under way and the download
    // with it; a radio check already under way is waited for.
    const RadioActionScope operation(this, RadioAction::FirmwareDownload);
    const QString folder = Globals::m_FolderPath;

    const QString server = Download::ServerAddress(Download::m_FTPServer);
    Globals::SetStatusText(QStringLiteral("Connecting to ") + Download::ServerHost(Download::m_FTPServer)
                               + QStringLiteral(". Please be patient, this takes a few seconds."),
                           false);
    bGettingDIR = true;
    bConnected = false;

    if (!QFileInfo(folder).isDir()) {
        Globals::SetStatusText(QStringLiteral("Unable to copy files: the firmware folder ") + Quoted(folder)
                                   + QStringLiteral(" does not exist."),
                               false);
        return;
    }

    // The listing: names only.
    QStringList arguments{QStringLiteral("-#"), QStringLiteral("-l")};
    arguments += ListingOptions();
    arguments << server + QLatin1String(Download::kServerDirectory);
    const int status = RunCurl(this, folder, arguments, true, Download::m_ListingTimeout);
    if (Events::stopAsked())
        return;
    if (status != 0) {
        Globals::SetStatusText(QStringLiteral("Unable to connect to Halvex server. Error: ") + QString::number(status),
                               false);
        LogReason();
        return;
    }
    const QStringList listing = QString::fromLocal8Bit(g_run.listing).split(QLatin1Char('\n'));
    bGettingDIR = false;
    Globals::m_Data.clear();

    if (cURLGetNewRevision(listing, FirmwareFiles::Prefix(), QStringLiteral(".hex"))) {
        // The firmware file, then its release notes; each reported as it
        // really arrived. The notes belong to that firmware: the folder's
        // own stay unless the firmware was accepted. A server that lists no
        // notes has none for it, and the log says so.
        int copied = 0;
        if (FetchOne(this, folder, strFileName, true)) {
            ++copied;
            if (FetchOne(this, folder, FirmwareFiles::NotesFileName(), false))
                ++copied;
            else if (!Events::stopAsked() && !FirmwareFiles::ServerListsNotes(listing))
                Globals::SetStatusText(
                    Download::NoServerNotes(FirmwareFiles::RevisionTextOf(FirmwareFiles::Prefix(), strFileName), folder),
                    false);
        }
        if (Events::stopAsked())
            return;
        Globals::SetStatusText(QStringLiteral("Copied ") + QString::number(copied) + QStringLiteral(" files from Halvex."),
                               false);
    } else if (const QString bare = FirmwareFiles::RevisionWithoutNotes(folder);
               !bare.isEmpty()
               && FirmwareFiles::ServerNotesFor(listing, FirmwareFiles::Prefix(), QStringLiteral(".hex"), bare)) {
        // The folder's newest firmware came without its release notes (their
        // transfer failed or was stopped): the server's are its own, and
        // they come now.
        const int copied = FetchOne(this, folder, FirmwareFiles::NotesFileName(), false) ? 1 : 0;
        if (Events::stopAsked())
            return;
        Globals::SetStatusText(QStringLiteral("Copied ") + QString::number(copied) + QStringLiteral(" files from Halvex."),
                               false);
    } else {
        // Still without notes of its own because the server has none.
        if (!bare.isEmpty() && !FirmwareFiles::ServerListsNotes(listing)
            && FirmwareFiles::ServerNewestIs(listing, FirmwareFiles::Prefix(), QStringLiteral(".hex"), bare))
            Globals::SetStatusText(Download::NoServerNotes(bare, folder), false);
        Globals::SetStatusText(QStringLiteral("Your folder has the most recent ZP4 firmware files from Halvex."), false);
    }

    Checklocalfiles();

    // A close asked by now starts no radio check.
    if (Events::stopAsked())
        return;
    if (RadioCheck::AfterDownload(this, RadioCheck::kAfterDownload) == RadioCheck::Found::OtherDevice)
        return;
    Globals::SetStatusText(QStringLiteral("Ready"), false);
}

bool Window1Class::cURLGetNewRevision(const QStringList &list, const QString &prefix, const QString &extension)
{
    const QString chosen = FirmwareFiles::NewerOnServer(list, prefix, extension, hmcuRevision);
    if (chosen.isEmpty())
        return false;
    strFileName = chosen;
    return true;
}

void Window1Class::MyShell_DataAvailable()
{
    // A synchronous run's output is read whole when it has ended.
    if (g_run.synchronous)
        return;
    const QString text = QString::fromLocal8Bit(MyShell->readAll());
    if (text.isEmpty())
        return;
    g_run.quiet.start();
    g_run.output += text;
    if (g_run.output.size() > 64 * 1024)
        g_run.output = g_run.output.right(32 * 1024);
    if (bGettingDIR)
        Globals::m_Data = text;
    else
        Globals::m_Data += text;
    // Bring the buffer up to date before logging: every status line lets
    // events run, and they may bring this handler the next output.
    const QString all = Globals::m_Data;
    QStringList fields = all.split(QLatin1Char('\n'));
    if (!bGettingDIR) {
        if (all.endsWith(QLatin1Char('\n'))) {
            Globals::m_Data.clear();
        } else {
            Globals::m_Data = fields.last();
            fields.removeLast();
        }
    }
    g_traceLines += fields;
    LogTraceLines(this);
    QScrollBar *bar = StatusField->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void Window1Class::MyShell_Completed() {}
