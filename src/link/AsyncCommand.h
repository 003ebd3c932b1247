#pragma once
// The request sequencer: carries out one request to the radio at a time as a
// chain of steps driven by an interval timer. A Begin operation starts a
// request and runs its steps up to the first wait; each time the wait ends,
// the replies received meanwhile are collected and the steps go on. At its
// end step the sequencer calls its host's completion routine, where the host
// calls the matching End operation (and may begin the next request).
//
// Request kinds: get (a query), set (a command, with or without reading the
// value back), get-set-verify (query, set when it differs, read back),
// restore (put back a reply read earlier), and EEPROM range reads and writes
// with the one-byte commands of PromIO (each written byte is read back).
// A failed exchange is retried; a request that still fails ends with an
// error code, which its End operation returns through Globals::m_LastError.
//
// Commands go out through the radio I/O endpoint, whole, with no flush before
// them. The sequencer does not claim the link: its caller holds it for the
// whole run.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace asyncCommand {

// The sequencer's steps; 16 is the end and idle step.
enum State2 : qint64 {
    StateQueryBegin = 0,
    StateQuery = 1,
    StateQueryReply = 2,
    StateQueryEnd = 3,
    StateSetBegin = 4,
    StateSet = 5,
    StateAfterSet = 6,
    StateReadBack = 7,
    StateReadBackReply = 8,
    StateNextByteToRead = 9,
    StateByteRead = 10,
    StateByteReadReply = 11,
    StateNextByteToWrite = 12,
    StateByteWrite = 13,
    StateByteReadBack = 14,
    StateByteReadBackReply = 15,
    StateEnd = 16,
};

// Request kinds (0 = none).
enum RequestType : qint64 {
    RequestNone = 0,
    RequestGet = 1,
    RequestGetPromRange = 2,
    RequestGetSetVerify = 3,
    RequestRestore = 4,
    RequestRestoreVerify = 5,
    RequestSet = 6,
    RequestSetVerify = 7,
    RequestSetVerifyPromRange = 8,
};

// Error codes.
constexpr qint64 kErrBusy = 0xE2000001;          // read range begun while a request runs
constexpr qint64 kErrBusyWrite = 0x02000001;     // write range begun while a request runs
constexpr qint64 kErrNotEnded = 0xE2000002;      // End called before the end step
constexpr qint64 kErrNoReply = 0xE2000003;       // no acceptable reply after the retries
constexpr qint64 kErrVerify = 0xE2000004;        // the read-back never matched
constexpr qint64 kErrKindAfterSet = 0xE2000006;
constexpr qint64 kErrKindSet = 0xE2000007;
constexpr qint64 kErrRangeRead = 0xE200000A;     // range not readable
constexpr qint64 kErrRangeWrite = 0x0200000A;    // range not writable

// ---- the sequencer's state ----
extern bool m_fRequestInProgress;
extern RequestType m_requestType;
extern State2 m_stateCurrent;
extern bool m_fRepeat;
extern QString m_strCaption;
extern QByteArray m_strGetCommand;
extern QByteArray m_strResponsePrefix;
extern QByteArray m_strSetCommand;
extern QByteArray m_strCurrentResponse;   // the latest reply received
extern QByteArray m_strGetResponse;
extern QByteArray m_strExpectedVerifyPromResponse;
extern QByteArray m_strPendingCommand;
extern qint64 m_intervalPostSet;
extern qint64 m_dwcRetry;
extern bool m_fErrorStop;
extern qint64 m_dwErrorCode;
extern bool m_fRestoring;
extern bool m_fIntervalTimerSet;
extern double m_dwIntervalTicks;
extern qint64 m_bank;
extern qint64 m_bcb;                      // bytes in the range (0 to 256)
extern qint64 m_offsetStart;
extern qint64 m_offsetCurrent;
extern quint8 m_bValue;
extern quint8 m_bValuePrevious;
extern qint64 m_dwcReads;
extern qint64 m_dwcReadsRequired;
extern bool m_fExpectedReread;
extern bool m_debugmode;                  // trace lines to the activity log
extern QString m_strErrorText;            // the last error text given to DisplayStatus

// ---- begin a request (false: refused) ----
bool BeginGet(const QString &caption, const QByteArray &query);
bool BeginGetXQ();
bool BeginGetSetVerify(const QString &caption, const QByteArray &query, const QByteArray &set);
bool BeginGetSetVerifyAutoInfo();
bool BeginSet(const QString &caption, const QByteArray &query, const QByteArray &set);
bool BeginSetTextToTerminal();
bool BeginRestoreVerify(const QString &caption, const QByteArray &query, const QByteArray &set, qint64 postSetMs);
bool BeginRestoreVerifyXQ(const QString &caption, const QByteArray &set);
bool BeginRestoreVerifyAutoInfo(const QString &caption, const QByteArray &set);
bool BeginGetPromRange(const QString &caption, qint64 count, qint64 bank, quint8 first, qint64 readsRequired);
bool BeginGetProm(const QString &caption, qint64 bank, quint8 address, qint64 readsRequired);
bool BeginSetVerifyPromRange(const QString &caption, qint64 count, qint64 bank, quint8 first);
bool BeginSetVerifyProm(const QString &caption, qint64 bank, quint8 address, quint8 value);

// ---- end a request (true: it ended without error) ----
bool EndGet(QByteArray &reply);
bool EndGetXQ(QByteArray &reply);
bool EndGetSetVerifyAutoInfo(QByteArray &reply);
bool EndSet();
bool EndCancel();
bool EndGetPromRange();
bool EndGetProm();
bool EndSetVerifyPromRange(QByteArray &reply);
bool EndSetVerifyProm(QByteArray &reply);
bool EndRestore();
bool EndRestoreVerify();

// One run of the steps (a wait has ended, or a request begins).
void Action(bool unused = false);
// The interval timer's action: collects the replies received during the wait
// (the latest complete one becomes m_strCurrentResponse; a lone ";" is no
// reply), then runs the steps.
void IntervalTimer_Action();

bool StartsWith(const QByteArray &text, const QByteArray &prefix);
bool IsValidAddressRangeRead(qint64 bank, quint8 first, qint64 count);
bool IsValidAddressRangeWrite(qint64 bank, quint8 first, qint64 count);

// ---- the host and the link ----
// Called when a request reaches its end step.
void setRequestComplete(std::function<void()> handler);
// Where commands go and replies come from; empty functions use the radio
// I/O endpoint.
struct Transport {
    std::function<void(const QByteArray &)> write;
    std::function<QByteArray()> readAll;
};
void setTransport(Transport transport);

// The interval timer: whether a wait is armed and its period in milliseconds.
bool intervalTimerActive();
int intervalTimerPeriod();

// Back to idle: end step, no request, no wait armed, no pending input.
void Reset();

} // namespace asyncCommand
