/*
 * Holds the storage of the shared globals, the single registered status sink, the status-line
 * routine and reset(), which puts every global back to the value it is defined with here.
 * SetStatusText reads m_Verbose and writes mTIMESTAMP and m_StatusMsg, which the sink then shows.
 */
#include "link/Globals.h"

#include "platform/Clock.h"
#include "platform/Events.h"

namespace Globals {

// Each initial value here must match what reset() sets, so that reset() gives the start-of-program
// state.
QString m_FirmwareStatus;
bool m_isZP4 = false;
double m_dwBaudRate = 0;
double m_dwMcuRevision = 0;
QString m_strMcuRevision;
qint64 m_SerialNumber = 0;
bool m_SerialNumberRead = false;
double m_dwAuxRevision = 0, m_dwDspRevision = 0, m_dwDvrRevision = 0, m_dwFpfRevision = 0;
QString m_strAuxRevision, m_strDspRevision, m_strDvrRevision, m_strFpfRevision;

bool m_Networked = false;
QString m_IP;
qint64 m_PortNum = 0;
QString m_PortField;
bool m_PortCheck = false;

qint64 m_TabPanel = 0;
bool m_Verbose = false;
bool m_TraceMode = false;
QString m_StatusMsg;
QString mTIMESTAMP;
bool hasFocus = false;
bool m_CWmemEditActive = false;
bool m_cancelling = false;
QString m_MessageWindowResponse;
QString fileToDisplay;
QString appHelpFolder;

QString m_FolderPath;
QString m_ConfigFolderPath;
QString m_Data;
quint32 m_dwCrc32 = 0;

bool m_AdvancedMode = false;
bool FTPDone = false, FTPError = false;
QString FTPFile;
bool mRETR = false;
// 257 zero bytes; reset() builds a new buffer of the same size.
QByteArray m_pbBuffer(257, '\0');
qint64 m_LastError = 0;
qint64 TimeIntervalMinimum = 0, TimeIntervalNoResponse = 0, TimeIntervalNormal = 0,
       TimeIntervalRetry = 0, TimeIntervalResetMcu = 0, TimeIntervalMaximum = 0;

// Not owned and never deleted here; setStatusSink(nullptr) goes back to stamping mTIMESTAMP
// directly.
static StatusSink *g_sink = nullptr;

void setStatusSink(StatusSink *sink) { g_sink = sink; }
StatusSink *statusSink() { return g_sink; }

QString timeStampNow()
{
    // The last eight characters of the clock text plus a space, which gives "HH:MM:SS " when that
    // text ends in the time.
    return Clock::currentDateTimeText().right(8) + QLatin1Char(' ');
}

bool FirmwareStatusIs(const char *word)
{
    return m_FirmwareStatus.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

void SetStatusText(const QString &msg, bool verboseOnly)
{
    // With a sink, the sink updates the stamp; without one mTIMESTAMP is set here, so the stamp
    // moves even when the message itself is then dropped.
    if (g_sink)
        g_sink->UpdateTimeStamp();
    else
        mTIMESTAMP = timeStampNow();
    if (!verboseOnly || m_Verbose) {
        m_StatusMsg = msg;
        if (g_sink)
            g_sink->SetStatus();
    }
    // Scrolling and redrawing happen even when the message was dropped.
    if (g_sink) {
        g_sink->ScrollStatusToEnd();
        g_sink->RedrawWindow();
    }
    Events::doEvents(-1);
}

void reset()
{
    m_FirmwareStatus.clear();
    m_isZP4 = false;
    m_dwBaudRate = 0;
    m_dwMcuRevision = 0;
    m_strMcuRevision.clear();
    m_SerialNumber = 0;
    m_SerialNumberRead = false;
    m_dwAuxRevision = m_dwDspRevision = m_dwDvrRevision = m_dwFpfRevision = 0;
    m_strAuxRevision.clear();
    m_strDspRevision.clear();
    m_strDvrRevision.clear();
    m_strFpfRevision.clear();
    m_Networked = false;
    m_IP.clear();
    m_PortNum = 0;
    m_PortField.clear();
    m_PortCheck = false;
    m_TabPanel = 0;
    m_Verbose = false;
    m_TraceMode = false;
    m_StatusMsg.clear();
    mTIMESTAMP.clear();
    hasFocus = false;
    m_CWmemEditActive = false;
    m_cancelling = false;
    m_MessageWindowResponse.clear();
    fileToDisplay.clear();
    appHelpFolder.clear();
    m_FolderPath.clear();
    m_ConfigFolderPath.clear();
    m_Data.clear();
    m_dwCrc32 = 0;
    m_AdvancedMode = false;
    FTPDone = FTPError = false;
    FTPFile.clear();
    mRETR = false;
    m_pbBuffer = QByteArray(257, '\0');
    m_LastError = 0;
    TimeIntervalMinimum = TimeIntervalNoResponse = TimeIntervalNormal = 0;
    TimeIntervalRetry = TimeIntervalResetMcu = TimeIntervalMaximum = 0;
    // reset() also clears the RevisionedFilename paths but leaves the registered status sink in
    // place.
    RevisionedFilename::m_mstrPath.clear();
    RevisionedFilename::m_dstrPath.clear();
    RevisionedFilename::m_strpath.clear();
}

} // namespace Globals

namespace RevisionedFilename {
QString m_mstrPath;
QString m_dstrPath;
QString m_strpath;
} // namespace RevisionedFilename
