#pragma once
// Bringing the firmware folder up to date from the maker's anonymous FTP
// server with the curl tool ("Copy New Files from Halvex").
//
// curl runs as a child process with an argument list, never through a shell,
// with the firmware folder as its working folder. Only names of the form
// "zp4fw" + digits + ".hex" (any letter case) and the release notes
// "zp4fwnotes.rtf" are ever fetched. Each file arrives under a temporary
// name; it takes its own name only when curl ended well and, for firmware,
// the file passes the firmware rule (IntelHex::CheckFirmwareFile); the
// release notes are fetched only after their firmware was accepted. When
// the folder's newest firmware came without its notes (their transfer
// failed or was stopped) and the server's newest firmware is that revision,
// a download that finds nothing newer fetches the notes alone. When the
// server has no release notes at all, the new firmware is kept beside the
// folder's older notes and the log says that the server has none for it, as
// does every later download while that holds. The names of the listing come
// from curl's standard output alone.
//
// A download is a radio action from its first curl to the end of its radio
// check: the controls that touch the link or the firmware folder refuse
// meanwhile, and the download keeps the folder it started with. A close or
// quit asked meanwhile ends a running curl at once (what it fetched is
// removed) and the download with it, reporting nothing more; a radio check
// already under way ends first.
//
// The listing has a time limit; a transfer has none on its length, so a slow
// link still fetches the file: it ends when it receives nothing for a while.
#include <QString>
#include <QStringList>

namespace Download {

// The server, as curl takes it with its scheme (the hidden preference
// "FTPServer"); DefaultServer() until the preferences are read.
extern QString m_FTPServer;
QString DefaultServer();
// The server address used: the setting trimmed, "ftp://" put in front unless
// it begins with "ftp://" or "ftps://", without a final "/".
QString ServerAddress(const QString &setting);
// The host name shown in the log.
QString ServerHost(const QString &setting);

// Time limits, in seconds: connecting, the whole listing, and how long a
// transfer may receive nothing before it is given up.
extern int m_ConnectTimeout;
extern int m_ListingTimeout;
extern int m_TransferTimeout;
// The curl program (tests may point it elsewhere).
extern QString m_CurlProgram;

// The server directory.
inline constexpr const char *kServerDirectory = "/ZP4/firmware/";

// ---- pure helpers ----

// A trace line as it may be logged: an FTP password never in clear.
QString MaskPassword(const QString &line);
// The reason curl gave for a failure ("curl: (7) ..."), or "".
QString CurlReason(const QString &output);

// The line either download logs, whether or not verbose logging is on, when
// the server has no release notes for a firmware revision (its text as in
// the file name, "0109"): the firmware then stands beside the notes the
// folder had, which are older, or none, as the line says.
QString NoServerNotes(const QString &revision, const QString &folder);

} // namespace Download
