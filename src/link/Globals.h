#pragma once
// Application state shared by every window and module, read and written
// directly by name, and the status-line routine that writes the activity log.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Globals {

// --- radio state ---
extern QString m_FirmwareStatus;   // "Main", "BootLoader" or "Unknown" (any case)
extern bool m_isZP4;
extern double m_dwBaudRate;
extern double m_dwMcuRevision;     // NN * 100 + NN
extern QString m_strMcuRevision;   // "NN.NN", "N/A" or "--"
extern qint64 m_SerialNumber;      // 0 when not read
extern bool m_SerialNumberRead;    // the last serial-number query got a valid reply
extern double m_dwAuxRevision, m_dwDspRevision, m_dwDvrRevision, m_dwFpfRevision;
extern QString m_strAuxRevision, m_strDspRevision, m_strDvrRevision, m_strFpfRevision;

// --- link settings ---
extern bool m_Networked;
extern QString m_IP;
extern qint64 m_PortNum;
extern QString m_PortField;
extern bool m_PortCheck;

// --- user interface state ---
extern qint64 m_TabPanel;          // 0 Port, 1 Firmware, 2 Configuration, 3 Command Tester
extern bool m_Verbose;
extern bool m_TraceMode;
extern QString m_StatusMsg;
extern QString mTIMESTAMP;
extern bool hasFocus;
extern bool m_CWmemEditActive;
extern bool m_cancelling;
extern QString m_MessageWindowResponse;
extern QString fileToDisplay;
extern QString appHelpFolder;      // absolute path of the "Help" folder, no final "/"

// --- folders and files ---
extern QString m_FolderPath;
extern QString m_ConfigFolderPath;
extern QString m_Data;
extern quint32 m_dwCrc32;

// --- kept for the paths that normal use does not enter ---
extern bool m_AdvancedMode;
extern bool FTPDone, FTPError;
extern QString FTPFile;
extern bool mRETR;
extern QByteArray m_pbBuffer;      // 257 bytes
extern qint64 m_LastError;
extern qint64 TimeIntervalMinimum, TimeIntervalNoResponse, TimeIntervalNormal,
    TimeIntervalRetry, TimeIntervalResetMcu, TimeIntervalMaximum;

// Whether the firmware status word is word ("Main", "BootLoader", "Unknown"),
// letter case ignored.
bool FirmwareStatusIs(const char *word);

// Appends a time-stamped line to the activity log (only with verbose logging
// on when verboseOnly), keeps the newest line in view and lets events run once.
void SetStatusText(const QString &msg, bool verboseOnly = false);

// Where status lines go: the main window registers itself. Without one the
// routine still stamps, records and processes events (link code runs in tests).
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void UpdateTimeStamp() = 0;
    virtual void SetStatus() = 0;
    virtual void ScrollStatusToEnd() = 0;
    virtual void RedrawWindow() = 0;
};
void setStatusSink(StatusSink *sink);
StatusSink *statusSink();

// The time stamp text for now: "HH:MM:SS ".
QString timeStampNow();

// Back to the start-of-program defaults (for tests).
void reset();

} // namespace Globals

namespace RevisionedFilename {
extern QString m_mstrPath;
extern QString m_dstrPath;
extern QString m_strpath;
} // namespace RevisionedFilename
