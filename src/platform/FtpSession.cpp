/*
 * Drives each FTP operation through one libcurl easy handle inside a multi handle, which a 5 ms
 * timer polls so that no call blocks its caller. An operation claims the session with Begin,
 * queues a status line, and calls StartTransfer, which sets the URL and options and starts the
 * poll and watchdog timers. Tick runs libcurl, and when the transfer is done Finish turns the
 * result code into a queued report. Reports collect in m_reports, and Deliver hands them to the
 * status object from timer or queued calls. The write and debug callbacks store received bytes in
 * a temporary file or a capped buffer, and they restart the watchdog whenever the server sends
 * anything.
 */
#include "platform/FtpSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <curl/curl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Every session shares this one factory. It is a function-local static, so it exists before any
// session or SetStatusFactory uses it.
FTPSessionClass::StatusFactory &Factory()
{
    static FTPSessionClass::StatusFactory factory;
    return factory;
}

// Caps a listing held in memory at 4 MiB. A listing that would grow past this fails its transfer
// with a write error.
constexpr qsizetype kMaxListing = 4 * 1024 * 1024;

// The handles are stored as void* in the class, and these functions cast them back to libcurl's
// types.
CURL *Easy(void *p) { return static_cast<CURL *>(p); }
CURLM *Multi(void *p) { return static_cast<CURLM *>(p); }

// A name that stays inside the local directory: no separator, no "." or
// "..", no control characters.
bool PlainName(const QString &name)
{
    // Refuses empty names, the two dot names and names over 255 characters. For example, "../x"
    // fails on its slash, while "a.bin" passes.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 255)
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

// A command or reply line as it may be shown: the password never in clear.
QString Shown(QString line)
{
    // Matches "PASS" alone or followed by a space, in any case, so "pass secret" is masked. A word
    // such as "PASSIVE" is left as it is, because its fifth character is not a space.
    if (line.startsWith(QLatin1String("PASS"), Qt::CaseInsensitive)
        && (line.size() == 4 || line.at(4).isSpace()))
        return QStringLiteral("PASS ********");
    return line;
}

} // namespace

// Sessions made after this call use the new factory. An existing session keeps its status object
// until SetStatusReporting(true).
void FTPSessionClass::SetStatusFactory(StatusFactory factory) { Factory() = std::move(factory); }

FTPSessionClass::FTPSessionClass()
{
    // curl_global_init runs once per process, before the first session makes any handle.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (Factory())
        m_status = Factory()(this);
    // While a transfer runs, Tick lets libcurl work every 5 ms.
    m_tick.setInterval(5);
    connect(&m_tick, &QTimer::timeout, this, [this] { Tick(); });
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] { Watchdog(); });
}

FTPSessionClass::~FTPSessionClass() { ReleaseHandles(); }

void FTPSessionClass::SetLoginInfo(const QString &server, const QString &user, const QString &password)
{
    // Only the server has surrounding blanks trimmed; the user name and password are kept exactly
    // as given.
    m_server = server.trimmed();
    m_user = user;
    m_password = password;
}

void FTPSessionClass::SetStatusReporting(bool on)
{
    if (on && Factory())
        m_status = Factory()(this);
}

// Zero or a negative value falls back to 60 seconds.
void FTPSessionClass::SetTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds > 0 ? seconds : 60; }
void FTPSessionClass::SetServerDirectoryPathName(const QString &path) { m_serverDir = path; }
void FTPSessionClass::SetLocalDirectoryPathName(const QString &path) { m_localDir = path; }
void FTPSessionClass::AddFileName(const QString &name) { m_fileName = name; }

QString FTPSessionClass::BaseUrl() const
{
    QString server = m_server;
    if (!server.contains(QLatin1String("://")))
        server.prepend(QLatin1String("ftp://"));
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

QString FTPSessionClass::HostName() const { return QUrl(BaseUrl()).host(); }

// The server directory as a URL path: "/" + its parts, each percent-encoded,
// ending with "/".
QString FTPSessionClass::DirectoryPath(const QString &directory)
{
    // For example, "pub/my files/" gives "/pub/my%20files/". Empty parts from doubled or edge
    // slashes are dropped, and an empty directory gives "/".
    QString path = QStringLiteral("/");
    const QStringList parts = directory.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        path += QString::fromLatin1(QUrl::toPercentEncoding(part)) + QLatin1Char('/');
    return path;
}

// ---- operations ----

void FTPSessionClass::Logon()
{
    if (!Begin(Op::Logon))
        return;
    Queue(Report::Status, QStringLiteral("Connecting to ") + HostName()
                              + QStringLiteral(". Please be patient, this takes a few seconds."));
    // A fresh connection for a new logon.
    ReleaseHandles();
    m_loggedOn = false;
    m_workDir.clear();
    // Fetching "/" without a body makes libcurl connect and log in without transferring any data.
    StartTransfer(QStringLiteral("/"), true, false);
}

void FTPSessionClass::ChangeDir()
{
    if (!Begin(Op::ChangeDir))
        return;
    Queue(Report::Status, QStringLiteral("Changing directory to ") + m_serverDir);
    // Finish takes the new directory as the working one only when this transfer succeeds.
    StartTransfer(DirectoryPath(m_serverDir), true, false);
}

void FTPSessionClass::GetDirList()
{
    if (!Begin(Op::List))
        return;
    Queue(Report::Status, QStringLiteral("Getting the file list"));
    DirectoryFileList.clear();
    // Lists the working directory of the last successful ChangeDir, which may differ from the one
    // set by SetServerDirectoryPathName.
    StartTransfer(DirectoryPath(m_workDir), false, true);
}

void FTPSessionClass::GetSingleFile()
{
    if (!Begin(Op::Get))
        return;
    const QString name = m_fileName;
    // The name is checked before any file is created, so a refused name leaves nothing in the
    // local folder.
    if (!PlainName(name)) {
        Fail(QStringLiteral("Refused to fetch \"%1\": not a plain file name.").arg(name));
        return;
    }
    if (m_localDir.isEmpty() || !QFileInfo(m_localDir).isDir()) {
        Fail(QStringLiteral("The local folder \"%1\" does not exist.").arg(m_localDir));
        return;
    }
    // The data go to a hidden temporary file in the local folder itself, so Finish can rename it
    // into place within one directory. QTemporaryFile fills in the XXXXXX part.
    m_target = std::make_unique<QTemporaryFile>(QDir(m_localDir).filePath(QStringLiteral(".ftp-XXXXXX.part")));
    if (!m_target->open()) {
        const QString reason = m_target->errorString();
        m_target.reset();
        Fail(QStringLiteral("Cannot create a file in \"%1\": %2").arg(m_localDir, reason));
        return;
    }
    Queue(Report::Status, QStringLiteral("Receiving ") + name);
    // The name is percent-encoded as a single path part, so a space or "#" in it stays part of the
    // file name.
    StartTransfer(DirectoryPath(m_workDir) + QString::fromLatin1(QUrl::toPercentEncoding(name)), false, false);
}

void FTPSessionClass::Logoff()
{
    if (!Begin(Op::Logoff))
        return;
    // Closing the connection sends QUIT; done from the event loop, after
    // this call has returned.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // This runs from the event loop. Cleaning up the handles closes the connection, and
            // the final report goes out in the same call.
            ReleaseHandles();
            m_loggedOn = false;
            m_op = Op::None;
            Queue(Report::Success, QStringLiteral("Logoff Complete."));
            Deliver();
        },
        Qt::QueuedConnection);
}

// ---- the machinery ----

bool FTPSessionClass::Begin(Op op)
{
    if (m_op != Op::None) {
        // Not a second operation on one connection; its one report.
        Queue(Report::Error, QStringLiteral("Another FTP operation is in progress."));
        QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
        return false;
    }
    // Clears what the previous operation left behind: the received bytes, the write-failure flag,
    // and libcurl's error text, which Finish reads on failure.
    m_op = op;
    m_received.clear();
    m_writeFailed = false;
    m_errorText[0] = '\0';
    return true;
}

void FTPSessionClass::Fail(const QString &message)
{
    // Ends an operation that never reached libcurl. Dropping m_target removes any temporary file,
    // and the report is delivered only after the starting call has returned.
    m_op = Op::None;
    m_target.reset();
    Queue(Report::Error, message);
    QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
}

bool FTPSessionClass::StartTransfer(const QString &path, bool nobody, bool list)
{
    const QUrl base(BaseUrl());
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty() || (scheme != QLatin1String("ftp") && scheme != QLatin1String("ftps"))) {
        Fail(QStringLiteral("\"%1\" is not an FTP server address.").arg(m_server));
        return false;
    }
    // The handles are made once and reused by later operations until ReleaseHandles frees them.
    if (!m_multi)
        m_multi = curl_multi_init();
    if (!m_easy)
        m_easy = curl_easy_init();
    if (!m_multi || !m_easy) {
        Fail(QStringLiteral("The FTP library could not be started."));
        return false;
    }
    CURL *easy = Easy(m_easy);
    const QByteArray url = (BaseUrl() + path).toUtf8();
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    const long seconds = m_timeoutSeconds;
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());   // libcurl copies strings
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
    // One value bounds the connect, each wait for a server reply, and any stretch slower than 1
    // byte per second.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, seconds);
    // nobody skips the data transfer, as for logon and directory change. DIRLISTONLY asks for
    // names only, and only when a listing runs with UseNameList set.
    curl_easy_setopt(easy, CURLOPT_NOBODY, nobody ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_DIRLISTONLY, (list && UseNameList) ? 1L : 0L);
    // libcurl writes its error text into m_errorText, which stays in place as long as the handle.
    // Begin empties it for each operation.
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &FTPSessionClass::WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // Verbose output goes to DebugCallback, which turns command and reply lines into Response
    // reports.
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &FTPSessionClass::DebugCallback);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    if (curl_multi_add_handle(Multi(m_multi), easy) != CURLM_OK) {
        Fail(QStringLiteral("The FTP library could not start the operation."));
        return false;
    }
    // A safety net over libcurl's own limits. Like them it counts silence:
    // whatever the server sends starts it again, so a slow but steady
    // transfer runs as long as it takes.
    m_watchdog.start((m_timeoutSeconds + 5) * 1000);
    m_tick.start();
    return true;
}

void FTPSessionClass::Tick()
{
    // m_inCurl keeps Tick from entering libcurl again while libcurl is already at work for this
    // session.
    if (m_inCurl || !m_multi)
        return;
    int running = 0;
    m_inCurl = true;
    curl_multi_perform(Multi(m_multi), &running);
    // code stays -1 unless a done message for this session's easy handle is read. Every queued
    // message is drained on each tick.
    int code = -1;
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(Multi(m_multi), &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy)
            code = message->data.result;
    m_inCurl = false;
    if (code >= 0)
        Finish(code);
    // Delivering on every tick lets Response lines reach the status object while the transfer is
    // still running.
    Deliver();
}

void FTPSessionClass::Watchdog()
{
    // Nothing is ended when no operation runs, during Logoff, or while libcurl is at work.
    if (m_op == Op::None || m_op == Op::Logoff || m_inCurl)
        return;
    // The text goes through m_errorText, so Finish reports it instead of libcurl's generic
    // time-out message.
    std::snprintf(m_errorText, sizeof m_errorText, "No answer from the server within %d seconds", m_timeoutSeconds);
    Finish(CURLE_OPERATION_TIMEDOUT);
    // The connection is in an unknown state: the next operation starts afresh.
    ReleaseHandles();
    Deliver();
}

void FTPSessionClass::Finish(int code)
{
    // Both timers stop, and the handle leaves the multi handle, before any report is queued, so no
    // later tick touches this transfer.
    m_tick.stop();
    m_watchdog.stop();
    if (m_multi && m_easy)
        curl_multi_remove_handle(Multi(m_multi), Easy(m_easy));
    const Op op = m_op;
    m_op = Op::None;
    // A transfer that libcurl ended well, but whose write callback refused data, still counts as a
    // write error.
    if (code == CURLE_OK && m_writeFailed)
        code = CURLE_WRITE_ERROR;
    if (code != CURLE_OK) {
        m_target.reset();   // removes what arrived
        QString reason = QString::fromLocal8Bit(m_errorText).trimmed();
        if (reason.isEmpty())
            reason = QString::fromLocal8Bit(curl_easy_strerror(CURLcode(code)));
        // A local write failure, including a listing that grew past kMaxListing, replaces
        // libcurl's text with this message.
        if (m_writeFailed)
            reason = QStringLiteral("The local file could not be written.");
        if (op == Op::Logon)
            m_loggedOn = false;
        // A time-out, for example, reads "No answer from the server within 60 seconds (error 28)".
        Queue(Report::Error, QStringLiteral("%1 (error %2)").arg(reason).arg(code));
        return;
    }
    switch (op) {
    case Op::Logon:
        m_loggedOn = true;
        Queue(Report::Success, LogonText());
        break;
    case Op::ChangeDir:
        m_workDir = m_serverDir;
        Queue(Report::Success, QStringLiteral("Directory Change Complete."));
        break;
    case Op::List:
        DirectoryFileList = QString::fromUtf8(m_received);
        m_received.clear();
        Queue(Report::Success, QStringLiteral("The file list has been transferred."));
        break;
    case Op::Get: {
        std::unique_ptr<QTemporaryFile> file = std::move(m_target);
        const QString final = QDir(m_localDir).filePath(m_fileName);
        // flush must succeed before close, so a full disk shows up here instead of leaving a short
        // file.
        bool stored = file && file->flush();
        if (stored) {
            file->close();
            // Replaces an older copy in one step.
            stored = std::rename(QFile::encodeName(file->fileName()).constData(), QFile::encodeName(final).constData())
                     == 0;
            // After a successful rename the temporary name no longer exists, so auto-removal is
            // turned off. On failure, the QTemporaryFile removes its file when it goes out of
            // scope.
            if (stored)
                file->setAutoRemove(false);
        }
        // The error text comes from errno, as set by the failed flush or rename.
        if (stored)
            Queue(Report::Success, QStringLiteral("File Transfer Complete."));
        else
            Queue(Report::Error, QStringLiteral("\"%1\" could not be stored: %2").arg(m_fileName,
                                                                                     QString::fromLocal8Bit(std::strerror(errno))));
        break;
    }
    case Op::None:
    case Op::Logoff:
        break;
    }
}

void FTPSessionClass::Queue(Report::Kind kind, const QString &text) { m_reports.append({kind, text}); }

void FTPSessionClass::Deliver()
{
    // A status object that lets events run may reach Deliver again. The outer loop then delivers
    // whatever was queued meanwhile, in order.
    if (m_delivering)
        return;
    m_delivering = true;
    while (!m_reports.isEmpty()) {
        const Report report = m_reports.takeFirst();
        // Without a status object, reports are still taken off the queue, so they do not pile up.
        FtpStatusReceiver *status = m_status.get();
        if (!status)
            continue;
        switch (report.kind) {
        case Report::Error:
            status->Error_FTP(report.text);
            break;
        case Report::Success:
            status->Successful_FTP(report.text);
            break;
        case Report::Response:
            status->Response_FTP(report.text);
            break;
        case Report::Status:
            status->Status_FTP(report.text);
            break;
        }
    }
    m_delivering = false;
}

void FTPSessionClass::ReleaseHandles()
{
    // The timers stop first, so no Tick runs on freed handles. The easy handle leaves the multi
    // handle before either is cleaned up, and dropping m_target deletes an unfinished download.
    m_tick.stop();
    m_watchdog.stop();
    if (m_multi && m_easy)
        curl_multi_remove_handle(Multi(m_multi), Easy(m_easy));
    if (m_easy)
        curl_easy_cleanup(Easy(m_easy));
    if (m_multi)
        curl_multi_cleanup(Multi(m_multi));
    m_easy = nullptr;
    m_multi = nullptr;
    m_target.reset();
}

size_t FTPSessionClass::WriteCallback(char *data, size_t size, size_t count, void *self)
{
    auto *session = static_cast<FTPSessionClass *>(self);
    // The watchdog restarts on every chunk, so it measures silence rather than the whole transfer.
    session->m_watchdog.start();   // the server is sending
    const size_t bytes = size * count;
    if (session->m_target) {
        // Returning fewer bytes than libcurl gave makes it abort the transfer, and m_writeFailed
        // tells Finish the reason.
        if (session->m_target->write(data, qint64(bytes)) != qint64(bytes)) {
            session->m_writeFailed = true;
            return 0;
        }
        return bytes;
    }
    // Without a target, the bytes are a listing or a reply to a no-body request, held in memory up
    // to kMaxListing. For example, with 4 MiB already held, one more chunk ends the transfer.
    if (session->m_received.size() + qsizetype(bytes) > kMaxListing) {
        session->m_writeFailed = true;
        return 0;
    }
    session->m_received.append(data, qsizetype(bytes));
    return bytes;
}

int FTPSessionClass::DebugCallback(void *, int type, char *data, size_t size, void *self)
{
    auto *session = static_cast<FTPSessionClass *>(self);
    // Incoming headers and data restart the watchdog, just as received file data do.
    if (type == CURLINFO_HEADER_IN || type == CURLINFO_DATA_IN)
        session->m_watchdog.start();   // the server answers
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
        return 0;
    // One block may hold several lines. Each non-empty trimmed line becomes one Response report,
    // with a password command masked.
    const QList<QByteArray> lines = QByteArray(data, qsizetype(size)).split('\n');
    for (const QByteArray &raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty())
            session->Queue(Report::Response, Shown(line));
    }
    return 0;
}
