#pragma once
// A small FTP client kit on libcurl: one session that logs on, changes the
// server's working directory, lists names, fetches one file at a time and
// logs off.
//
// Every operation starts its work and returns; the work goes on while the
// event loop runs and ends with exactly one final report to the session's
// status object: Successful_FTP with the operation's completion text, or
// Error_FTP with the reason. Commands sent and server replies go to
// Response_FTP on the way (the password masked), the start of each step to
// Status_FTP. Reports are never made from inside the call that starts the
// operation, and never while libcurl is at work: they arrive from the event
// loop, so a status object may let events run.
//
// Every operation has a time-out (SetTimeoutSeconds): a server that does not
// answer, or stops sending, ends it with an error report. The time-out counts
// silence, not the whole operation: a slow transfer that keeps receiving runs
// as long as it takes.
//
// Files are fetched into the local directory under their server names, but
// only plain names (no path separator, no "." or "..", no control
// characters); each arrives under a temporary name first and takes its own
// name only when the whole transfer has succeeded, so a failed or partial
// transfer never leaves a file of that name behind.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class FTPSessionClass;

// What a session reports to. The program supplies the class (a session makes
// its status objects through the factory set with SetStatusFactory).
class FtpStatusReceiver {
public:
    virtual ~FtpStatusReceiver() = default;
    virtual void Error_FTP(const QString &message) = 0;
    virtual void Progress_FTP(qint64 value) = 0;
    virtual void Successful_FTP(const QString &message) = 0;
    virtual void Response_FTP(const QString &message) = 0;
    virtual QString FormatBytes(qint64 count) = 0;
    virtual void Status_FTP(const QString &message) = 0;
};

class FTPSessionClass : public QObject {
    Q_OBJECT
public:
    using StatusFactory = std::function<std::unique_ptr<FtpStatusReceiver>(FTPSessionClass *session)>;
    // How sessions make their status objects (none: reports go nowhere).
    static void SetStatusFactory(StatusFactory factory);

    FTPSessionClass();
    ~FTPSessionClass() override;
    FTPSessionClass(const FTPSessionClass &) = delete;
    FTPSessionClass &operator=(const FTPSessionClass &) = delete;

    // server: a host name, "host:port", or an address with the scheme
    // ("ftp://host[:port]"); the scheme must be ftp or ftps.
    void SetLoginInfo(const QString &server, const QString &user, const QString &password);
    // True replaces the status object by a fresh one made for this session.
    void SetStatusReporting(bool on);
    void SetTimeoutSeconds(int seconds);
    void SetServerDirectoryPathName(const QString &path);
    void SetLocalDirectoryPathName(const QString &path);
    // Names the file that the next GetSingleFile fetches.
    void AddFileName(const QString &name);

    void Logon();
    void ChangeDir();
    void GetDirList();
    void GetSingleFile();
    void Logoff();

    // The next listing asks for names only (NLST).
    bool UseNameList = false;
    // The last listing's text, as the server sent it.
    QString DirectoryFileList;

    FtpStatusReceiver *FTPStatusInstance() const { return m_status.get(); }
    // The host name of the login info (for the connecting notice).
    QString HostName() const;
    // An operation has started and not yet made its final report.
    bool Busy() const { return m_op != Op::None; }

    // The texts of the final success reports.
    static QString LogonText() { return QStringLiteral("Connected to Halvex server."); }

private:
    enum class Op { None, Logon, ChangeDir, List, Get, Logoff };
    struct Report {
        enum Kind { Error, Success, Response, Status } kind;
        QString text;
    };

    bool Begin(Op op);
    bool StartTransfer(const QString &path, bool nobody, bool list);
    void Tick();
    void Finish(int code);
    void Fail(const QString &message);
    void Queue(Report::Kind kind, const QString &text);
    void Deliver();
    void Watchdog();
    void ReleaseHandles();
    QString BaseUrl() const;
    static QString DirectoryPath(const QString &directory);

    static size_t WriteCallback(char *data, size_t size, size_t count, void *self);
    static int DebugCallback(void *handle, int type, char *data, size_t size, void *self);

    std::unique_ptr<FtpStatusReceiver> m_status;
    QString m_server, m_user, m_password;
    int m_timeoutSeconds = 60;
    QString m_serverDir;
    QString m_workDir;       // after the last successful ChangeDir
    QString m_localDir;
    QString m_fileName;

    void *m_easy = nullptr;    // CURL *
    void *m_multi = nullptr;   // CURLM *
    Op m_op = Op::None;
    bool m_loggedOn = false;
    bool m_inCurl = false;
    bool m_delivering = false;
    QByteArray m_received;
    std::unique_ptr<class QTemporaryFile> m_target;
    bool m_writeFailed = false;
    char m_errorText[256] = {};
    QList<Report> m_reports;
    QTimer m_tick;
    QTimer m_watchdog;
};
