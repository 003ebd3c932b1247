#pragma once
// The second way of bringing the firmware folder up to date: the program
// talks FTP itself through the FTP client kit (platform/FtpSession) instead
// of running curl. The main window's FTPTimer starts it; nothing switches
// that timer on in normal use.
//
// The module FTP holds one kit session and wraps each kit operation into a
// routine that starts it and waits, letting events run, until the status
// object (FTPStatusClass) has reported its end through Globals::FTPDone and
// Globals::FTPError. Every operation has the kit's time-out.
//
// A download is a radio action from its logon to the end of its radio check:
// the controls that touch the link or the firmware folder refuse meanwhile,
// and the download keeps the folder it started with. A close or quit asked
// meanwhile ends the kit's running operation at once (the session goes, and
// what it fetched with it) and the download with it, reporting nothing
// more; a radio check already under way ends first.
//
// Fetched files land in a private folder inside the firmware folder first;
// a firmware file moves into the firmware folder only once it passes the
// firmware rule, the release notes once they have arrived whole, and only
// when their firmware was accepted, or, with nothing newer on the server,
// when the folder's newest firmware came without its notes and is the
// server's newest. A server that lists no release notes has none for that
// firmware: the log says so, as the curl download does.
#include "platform/FtpSession.h"

#include <QString>
#include <QStringList>
#include <memory>

// Turns the kit's reports into the two flags and into activity-log lines.
class FTPStatusClass : public FtpStatusReceiver {
public:
    explicit FTPStatusClass(FTPSessionClass *session) { Constructor(session); }

    void Error_FTP(const QString &message) override;
    void Progress_FTP(qint64 value) override;
    void Successful_FTP(const QString &message) override;
    void Response_FTP(const QString &message) override;
    QString FormatBytes(qint64 count) override;
    void Status_FTP(const QString &message) override;
    void Constructor(FTPSessionClass *session) { Session = session; }

    FTPSessionClass *Session = nullptr;
};

namespace FTP {

extern std::unique_ptr<FTPSessionClass> Session;
extern QString strFileName;
// The anonymous login's password (an e-mail address, by custom).
extern QString m_Password;
// The kit's time-out, in seconds.
extern int m_TimeoutSeconds;
// A newer firmware file was chosen in the last download.
extern bool m_Chosen;

// The connecting notice that the logon reports.
QString ConnectingNotice();

bool FTPLogon();
void FTPLogoff();
bool FTPChangeDir(const QString &path);
QString FTPGetDirectory();
bool FTPGetFile(const QString &name);
bool FTPGetNewRevision(const QStringList &lines, const QString &prefix, const QString &suffix, int &count);
bool FTPHexVerify();
bool FTPGetNewHexRevision(const QStringList &lines, const QString &prefix, int &count);

// Where fetched files wait for their checks ("" = the firmware folder).
extern QString m_StagingFolder;

} // namespace FTP
