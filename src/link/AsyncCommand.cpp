/*
 * Carries out one radio request at a time as a state machine kept in the namespace's globals. A
 * Begin function refuses while a request runs, otherwise resets the request state, chooses the
 * first step and runs the steps at once through Action. Action repeats Step while a step asks to
 * go on, and stops at the first step that sends a command and arms the interval timer. When the
 * timer fires, IntervalTimer_Action reads the input, takes the latest reply and runs the steps
 * again. At StateEnd the host's handler runs, and the host must then call the matching End
 * function, which clears the busy flag.
 */
#include "link/AsyncCommand.h"

#include "app/Window1.h"
#include "link/DataIO.h"
#include "link/EepromCommands.h"
#include "link/Globals.h"
#include "link/HexDigits.h"
#include "link/PromIO.h"
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace asyncCommand {

// Set by BeginCommon and cleared only by EndCommon2 or Reset; while it is set, every Begin
// refuses.
bool m_fRequestInProgress = false;
RequestType m_requestType = RequestNone;
State2 m_stateCurrent = StateEnd;
// Set by a step whose successor should run at once, in the same Action loop, with no wait; Action
// clears it before each step.
bool m_fRepeat = false;
QString m_strCaption;
QByteArray m_strGetCommand;
QByteArray m_strResponsePrefix;
QByteArray m_strSetCommand;
QByteArray m_strCurrentResponse;
QByteArray m_strGetResponse;
QByteArray m_strExpectedVerifyPromResponse;
QByteArray m_strPendingCommand;
// The wait after the set command, in milliseconds; BeginCommon stores it and StateSet hands it to
// SendCommand.
qint64 m_intervalPostSet = 0;
// Counts retries of the current exchange; it is reset at StateQueryBegin, StateSetBegin and each
// StateNextByteTo step.
qint64 m_dwcRetry = 0;
// Set only through SetError and cleared only by BeginCommon or Reset.
bool m_fErrorStop = false;
qint64 m_dwErrorCode = 0;
bool m_fRestoring = false;
bool m_fIntervalTimerSet = false;
// The Clock::microseconds() value at the moment the latest wait was armed.
double m_dwIntervalTicks = 0;
qint64 m_bank = 0;
qint64 m_bcb = 0;
qint64 m_offsetStart = 0;
qint64 m_offsetCurrent = 0;
quint8 m_bValue = 0;
quint8 m_bValuePrevious = 0;
// Counts reads in a row that gave the same byte value.
qint64 m_dwcReads = 0;
qint64 m_dwcReadsRequired = 0;
bool m_fExpectedReread = false;
bool m_debugmode = false;
QString m_strErrorText;

namespace {

constexpr qint64 kQueryRetries = 15;   // retries of a query: 16 queries in all
constexpr qint64 kAttempts = 15;       // attempts of a read-back or byte read

std::function<void()> g_requestComplete;
Transport g_transport;
// Created on first use and parented to the application object; the QPointer turns null if the
// timer is destroyed along with it.
QPointer<QTimer> g_timer;
QByteArray g_input;                    // received text not yet split into replies

// Returns null while no QCoreApplication exists, so every caller checks the pointer.
QTimer *timer()
{
    if (!g_timer && QCoreApplication::instance()) {
        g_timer = new QTimer(QCoreApplication::instance());
        g_timer->setObjectName(QStringLiteral("asyncCommandIntervalTimer"));
        QObject::connect(g_timer.data(), &QTimer::timeout, [] { IntervalTimer_Action(); });
    }
    return g_timer;
}

// An installed transport write takes precedence; otherwise the DataIO endpoint is used, and with
// no endpoint the command is not written at all.
void write(const QByteArray &command)
{
    if (g_transport.write) {
        g_transport.write(command);
        return;
    }
    if (DataIO *io = DataIO::endpoint())
        io->Write(command);
}

QByteArray readAll()
{
    if (g_transport.readAll)
        return g_transport.readAll();
    DataIO *io = DataIO::endpoint();
    return io ? io->ReadAll() : QByteArray();
}

// A comparison that ignores case: both sides are lowered first.
bool sameText(const QByteArray &a, const QByteArray &b) { return a.toLower() == b.toLower(); }

// ---- steps and their helpers ----

void SetState(State2 state) { m_stateCurrent = state; }

void SetStateAndRepeat(State2 state)
{
    m_fRepeat = true;
    SetState(state);
}

// Records the code and the stop only; the caller still picks the next step.
void SetError(qint64 code)
{
    m_dwErrorCode = code;
    m_fErrorStop = true;
}

void SetStateAndRepeatAndError(State2 state, qint64 code)
{
    SetError(code);
    SetStateAndRepeat(state);
}

void AppendTrace(const QString &text)
{
    if (m_debugmode)
        Globals::SetStatusText(text, false);
}

// Unlike AppendTrace, this runs whatever the debug mode is, and it keeps the text in
// m_strErrorText.
void AppendText(const QString &text)
{
    m_strErrorText = text;
    if (Window1Class *w = Window1Class::instance())
        w->DisplayStatus->setText(text);
}

void UnexpectedResponseRetrying()
{
    AppendTrace(m_strCaption + QStringLiteral(": Retry after response '") + QString::fromLatin1(m_strCurrentResponse)
                + QLatin1Char('\''));
}

void UnexpectedResponse()
{
    const QString reply = QString::fromLatin1(m_strCurrentResponse);
    AppendTrace(m_strCaption + QStringLiteral(": Unexpected response '") + reply + QLatin1Char('\''));
    AppendText(QStringLiteral("Unable to read EEPROM. Response '") + reply + QLatin1Char('\''));
}

// Stops the timer only when this code armed it, and clears the flag either way.
void KillIntervalTimer()
{
    if (m_fIntervalTimerSet) {
        if (QTimer *t = timer())
            t->stop();
        m_fIntervalTimerSet = false;
    }
}

// The next step is stored before the timer starts, so the timer action resumes there. The timer
// repeats, but Action stops it at the start of each run, so in effect each wait fires once. A
// negative period is clamped to 0.
void SetIntervalTimer(State2 next, qint64 periodMs)
{
    m_stateCurrent = next;
    m_dwIntervalTicks = double(Clock::microseconds());
    if (QTimer *t = timer()) {
        t->setSingleShot(false);   // repeating; every run switches it off first
        t->start(int(qMax<qint64>(0, periodMs)));
    }
    m_fIntervalTimerSet = true;
}

// The command is kept as pending so that IntervalTimer_Action can split the replies to this
// command out of the input.
void SendCommand(const QByteArray &command, State2 next, qint64 waitMs)
{
    m_strPendingCommand = command;
    write(command);
    SetIntervalTimer(next, waitMs);
}

// No wait is armed: the next step runs at once in the same loop. In StateByteWrite that next step
// is StateByteReadBack, which sends the read and waits.
void SendCommandNoDelay(const QByteArray &command, State2 next)
{
    AppendTrace(QStringLiteral("Send '") + QString::fromLatin1(command) + QLatin1Char('\''));
    m_strPendingCommand = command;
    write(command);
    SetStateAndRepeat(next);
}

// Parses the reply into m_bValue and counts equal values in a row. A differing value starts the
// count again at 1. The reply is cleared once parsed, so it is never counted twice. The function
// succeeds only when the count reaches m_dwcReadsRequired. Example with 2 required and reads of 5,
// 7, 7: the count goes 1, then 1 again, then 2, and the third read succeeds.
bool IsExpectedReadPromResponse()
{
    if (!PromIO::ParseReadResponse(m_strGetCommand, m_strCurrentResponse, &m_bValue))
        return false;
    if (m_dwcReads > 0 && m_bValue != m_bValuePrevious)
        m_dwcReads = 0;
    m_bValuePrevious = m_bValue;
    ++m_dwcReads;
    m_strCurrentResponse.clear();
    if (m_dwcReads < m_dwcReadsRequired) {
        m_fExpectedReread = true;
        return false;
    }
    return true;
}

// The buffer index is counted from the range start. A byte outside the buffer is not stored, but
// the offset still advances so the range loop ends.
void StoreByte(quint8 value)
{
    const qint64 index = m_offsetCurrent - m_offsetStart;
    if (index >= 0 && index < Globals::m_pbBuffer.size())
        Globals::m_pbBuffer[index] = char(value);
    ++m_offsetCurrent;
}

bool replyMatchesPrefix() { return StartsWith(m_strCurrentResponse, m_strResponsePrefix); }

// An error stop ends the set and write steps, except during a restore, which BeginCommon marks
// with m_fRestoring.
bool stopped() { return m_fErrorStop && !m_fRestoring; }

// The heads of the steps that look at a reply, shared by the step that sends
// the command and the one that waits for its reply. Each returns true, with
// the next step set, when the reply was the one wanted or the request stops.

bool QueryAnswered()
{
    // Cleared so that the flag tells only whether the reply just examined asked for another read.
    m_fExpectedReread = false;
    // The prefix is the query without its last character, and case is ignored, so with the query
    // "XQ;" any reply starting "XQ" is taken.
    if (replyMatchesPrefix()) {
        m_strGetResponse = m_strCurrentResponse;
        SetStateAndRepeat(StateQueryEnd);
        return true;
    }
    if (m_fErrorStop) {
        SetStateAndRepeat(StateQueryEnd);
        return true;
    }
    return false;
}

bool SetReadBackMatched()
{
    // The read-back reply must equal the whole set command, ignoring case.
    if (sameText(m_strCurrentResponse, m_strSetCommand) || stopped()) {
        SetStateAndRepeat(StateEnd);
        return true;
    }
    return false;
}

bool ByteReadAnswered()
{
    m_fExpectedReread = false;
    if (IsExpectedReadPromResponse()) {
        StoreByte(m_bValue);
        SetStateAndRepeat(StateNextByteToRead);
        return true;
    }
    if (m_fErrorStop) {
        SetStateAndRepeat(StateEnd);
        return true;
    }
    return false;
}

bool ByteWriteVerified()
{
    // On a match, or on a stop, the offset advances, so the next write step moves on to the
    // following byte.
    if (sameText(m_strCurrentResponse, m_strExpectedVerifyPromResponse) || stopped()) {
        ++m_offsetCurrent;
        SetStateAndRepeat(StateNextByteToWrite);
        return true;
    }
    return false;
}

// Asks for the byte at the current offset; the reply is looked at in next.
void SendByteRead(State2 next)
{
    // The offset is cut to 8 bits; IsValidRange has already kept the last address at 255 or below.
    m_strGetCommand = PromIO::FormatReadByteCommand(m_bank, quint8(m_offsetCurrent));
    SendCommand(m_strGetCommand, next, Globals::TimeIntervalNormal);
}

// Each case either sends a command and arms a wait, which ends the Action loop, or sets the next
// step with the repeat flag.
void Step()
{
    switch (m_stateCurrent) {
    case StateQueryBegin:
        m_dwcRetry = 0;
        SetStateAndRepeat(StateQuery);
        break;
    // A matching reply already at hand ends the query before anything is sent; otherwise the query
    // is sent and the reply is awaited.
    case StateQuery:
        if (!QueryAnswered())
            SendCommand(m_strGetCommand, StateQueryReply, Globals::TimeIntervalNormal);
        break;
    case StateQueryReply:
        if (QueryAnswered())
            break;
        // The count allows 15 retries, so at most 16 queries are sent before kErrNoReply.
        if (m_dwcRetry < kQueryRetries) {
            ++m_dwcRetry;
            UnexpectedResponseRetrying();
            SetStateAndRepeat(StateQuery);
        } else {
            UnexpectedResponse();
            SetStateAndRepeatAndError(StateQueryEnd, kErrNoReply);
        }
        break;
    // A failed query of a get-set-verify still passes through the set steps, where stopped() keeps
    // anything from being sent. Kinds other than get and get-set-verify end here with kErrNoReply.
    case StateQueryEnd:
        if (m_requestType == RequestGetSetVerify)
            SetStateAndRepeat(StateSetBegin);
        else if (m_requestType == RequestGet)
            SetStateAndRepeat(StateEnd);
        else
            SetStateAndRepeatAndError(StateEnd, kErrNoReply);
        break;
    case StateSetBegin:
        m_dwcRetry = 0;
        switch (m_requestType) {
        case RequestGetSetVerify:
            // If the radio already holds the value, no set is sent; the stored reply is cleared,
            // so End returns it empty.
            if (sameText(m_strGetResponse, m_strSetCommand)) {
                m_strGetResponse.clear();
                SetStateAndRepeat(StateEnd);
            } else {
                SetStateAndRepeat(StateSet);
            }
            break;
        case RequestRestore:
        case RequestRestoreVerify:
            // A restore with nothing to put back ends at once, without error.
            SetStateAndRepeat(m_strSetCommand.isEmpty() ? StateEnd : StateSet);
            break;
        case RequestSet:
        case RequestSetVerify:
            SetStateAndRepeat(StateSet);
            break;
        default:
            SetStateAndRepeatAndError(StateEnd, kErrKindSet);
            break;
        }
        break;
    case StateSet:
        if (stopped())
            SetStateAndRepeat(StateAfterSet);
        else
            SendCommand(m_strSetCommand, StateAfterSet, m_intervalPostSet);
        break;
    case StateAfterSet:
        switch (m_requestType) {
        case RequestGetSetVerify:
        case RequestRestoreVerify:
        case RequestSetVerify:
            SetStateAndRepeat(StateReadBack);
            break;
        case RequestRestore:
        case RequestSet:
            SetStateAndRepeat(StateEnd);
            break;
        default:
            SetStateAndRepeatAndError(StateEnd, kErrKindAfterSet);
            break;
        }
        break;
    case StateReadBack:
        if (!SetReadBackMatched())
            SendCommand(m_strGetCommand, StateReadBackReply, Globals::TimeIntervalNormal);
        break;
    case StateReadBackReply:
        if (SetReadBackMatched())
            break;
        // This allows 15 attempts in all: m_dwcRetry runs from 0 to 14, and at 14 the test 15 < 15
        // fails. Each retry sends the set command again after TimeIntervalRetry.
        if (m_dwcRetry + 1 < kAttempts) {
            ++m_dwcRetry;
            UnexpectedResponseRetrying();
            SetIntervalTimer(StateSet, Globals::TimeIntervalRetry);
        } else {
            UnexpectedResponse();
            SetStateAndRepeatAndError(StateEnd, kErrVerify);
        }
        break;
    case StateNextByteToRead:
        m_dwcRetry = 0;
        // The range runs from m_offsetStart up to m_offsetStart + m_bcb - 1; for example, a start
        // of 250 and a count of 6 give offsets 250 to 255.
        SetStateAndRepeat(m_offsetCurrent < m_offsetStart + m_bcb ? StateByteRead : StateEnd);
        break;
    case StateByteRead:
        if (!ByteReadAnswered())
            SendByteRead(StateByteReadReply);
        break;
    case StateByteReadReply:
        if (ByteReadAnswered())
            break;
        if (m_dwcRetry + 1 < kAttempts) {
            ++m_dwcRetry;
            // A reread that the required count asked for is not traced as an unexpected reply.
            if (!m_fExpectedReread)
                UnexpectedResponseRetrying();
            SetStateAndRepeat(StateByteRead);
        } else {
            UnexpectedResponse();
            SetStateAndRepeatAndError(StateEnd, kErrNoReply);
        }
        break;
    case StateNextByteToWrite:
        m_dwcRetry = 0;
        SetStateAndRepeat(m_offsetCurrent < m_offsetStart + m_bcb ? StateByteWrite : StateEnd);
        break;
    case StateByteWrite: {
        if (stopped()) {
            SetStateAndRepeat(StateEnd);
            break;
        }
        // The byte comes from the buffer slot that matches the offset; outside the buffer, 0 is
        // written.
        const qint64 index = m_offsetCurrent - m_offsetStart;
        const quint8 value = (index >= 0 && index < Globals::m_pbBuffer.size())
            ? quint8(Globals::m_pbBuffer.at(index)) : quint8(0);
        const quint8 address = quint8(m_offsetCurrent);
        m_strSetCommand = PromIO::FormatWriteByteCommand(m_bank, address, value);
        // The read-back must then match the reply that a read of this bank, address and value
        // gives.
        m_strExpectedVerifyPromResponse = PromIO::FormatReadByteResponse(m_bank, address, value);
        SendCommandNoDelay(m_strSetCommand, StateByteReadBack);
        break;
    }
    case StateByteReadBack:
        if (!ByteWriteVerified())
            SendByteRead(StateByteReadBackReply);
        break;
    case StateByteReadBackReply:
        if (ByteWriteVerified())
            break;
        if (m_dwcRetry + 1 < kAttempts) {
            ++m_dwcRetry;
            UnexpectedResponseRetrying();
            SetIntervalTimer(StateByteWrite, Globals::TimeIntervalRetry);
        } else {
            UnexpectedResponse();
            SetStateAndRepeatAndError(StateEnd, kErrVerify);
        }
        break;
    case StateEnd: {
        // A copy: the host may replace its handler while it runs.
        const std::function<void()> handler = g_requestComplete;
        if (handler)
            handler();
        break;
    }
    }
}

void AsyncCommandStart() { Action(false); }

// Unlike BeginPromRange, this refusal leaves Globals::m_LastError as it was. The input is cleared
// so that text left over from an earlier request is never taken as a reply.
bool BeginCommon(RequestType kind, const QString &caption, const QByteArray &query, const QByteArray &set,
                 qint64 postSetMs)
{
    if (m_fRequestInProgress)
        return false;
    m_dwcReads = 0;
    m_fErrorStop = false;
    m_fRequestInProgress = true;
    m_fRestoring = false;
    m_dwErrorCode = 0;
    m_intervalPostSet = postSetMs;
    m_requestType = kind;
    m_strCaption = caption;
    m_strCurrentResponse.clear();
    g_input.clear();
    m_strGetCommand = query;
    m_strGetResponse.clear();
    // For example, "AI;" gives "AI"; an empty query gives an empty prefix.
    m_strResponsePrefix = query.isEmpty() ? QByteArray() : query.left(query.size() - 1);
    m_strSetCommand = set;
    switch (kind) {
    case RequestGet:
    case RequestGetSetVerify:
        m_stateCurrent = StateQueryBegin;
        break;
    case RequestGetPromRange:
        m_stateCurrent = StateNextByteToRead;
        break;
    case RequestRestore:
    case RequestRestoreVerify:
        m_fRestoring = true;
        m_stateCurrent = StateSetBegin;
        break;
    case RequestSet:
    case RequestSetVerify:
        m_stateCurrent = StateSetBegin;
        break;
    case RequestSetVerifyPromRange:
        m_stateCurrent = StateNextByteToWrite;
        break;
    default:
        break;
    }
    // The steps run before this returns. A request that ends without a wait, such as a restore
    // with an empty set, calls the completion handler from inside Begin.
    AsyncCommandStart();
    return true;
}

// An End called before the end step keeps the request marked in progress, so it can be called
// again once the request ends.
bool EndCommon1()
{
    if (m_stateCurrent != StateEnd) {
        Globals::m_LastError = kErrNotEnded;
        return false;
    }
    return true;
}

bool EndCommon2()
{
    m_fRequestInProgress = false;
    // A code of 0 means success, so m_LastError is cleared too.
    Globals::m_LastError = m_dwErrorCode;
    return m_dwErrorCode == 0;
}

bool EndWithGetResponse(QByteArray &reply)
{
    if (!EndCommon1())
        return false;
    reply = m_strGetResponse;
    return EndCommon2();
}

// For write ranges this is the last reply examined, normally the read-back of the final byte.
bool EndWithCurrentResponse(QByteArray &reply)
{
    if (!EndCommon1())
        return false;
    reply = m_strCurrentResponse;
    return EndCommon2();
}

bool EndPlain() { return EndCommon1() && EndCommon2(); }

// An EEPROM range read or write of count bytes from first: refused, with
// its error code, while a request runs or when the range is not allowed.
bool BeginPromRange(RequestType kind, const QString &caption, qint64 count, qint64 bank, quint8 first,
                    qint64 readsRequired)
{
    // A busy or out-of-range refusal sets a different code for writes and for reads.
    const bool writing = kind == RequestSetVerifyPromRange;
    if (m_fRequestInProgress) {
        Globals::m_LastError = writing ? kErrBusyWrite : kErrBusy;
        return false;
    }
    if (!(writing ? IsValidAddressRangeWrite(bank, first, count) : IsValidAddressRangeRead(bank, first, count))) {
        Globals::m_LastError = writing ? kErrRangeWrite : kErrRangeRead;
        return false;
    }
    m_bcb = count;
    m_bank = bank;
    m_offsetStart = m_offsetCurrent = first;
    m_dwcReadsRequired = readsRequired;
    return BeginCommon(kind, caption, {}, {}, Globals::TimeIntervalNoResponse);
}

// Whether count bytes from first (none: only first) lie in bank where
// valid allows them.
bool IsValidRange(bool (*valid)(qint64, quint8), qint64 bank, quint8 first, qint64 count)
{
    // Only the first and last addresses are checked, and a count of 0 checks the first only.
    // Example: a first address of 250 with a count of 10 gives a last address of 259, which is
    // above 255, so the range is refused.
    if (!valid(bank, first))
        return false;
    if (count == 0)
        return true;
    const qint64 last = qint64(first) + count - 1;
    if (count < 0 || last > 255)
        return false;
    return valid(bank, quint8(last));
}

} // namespace

// Any armed wait is killed first, so a timer armed earlier cannot run the steps a second time.
void Action(bool)
{
    KillIntervalTimer();
    do {
        m_fRepeat = false;
        Step();
    } while (m_fRepeat);
}

void IntervalTimer_Action()
{
    // Input builds up across timer runs until a complete reply can be split off.
    g_input += readAll();
    // The latest complete reply, split off by the rule of the command
    // exchange (a lone ";" is no reply); a partial one waits for the rest.
    const QList<QByteArray> replies = SaveRestoreZP4Config::TakeReplies(m_strPendingCommand, g_input);
    // When nothing complete has arrived, the earlier reply stays in m_strCurrentResponse and the
    // steps look at it again.
    if (!replies.isEmpty())
        m_strCurrentResponse = replies.last();
    Action(false);
}

bool StartsWith(const QByteArray &text, const QByteArray &prefix)
{
    return HexDigits::startsWithNoCase(text, prefix);
}

bool IsValidAddressRangeRead(qint64 bank, quint8 first, qint64 count)
{
    return IsValidRange(PromIO::IsValidAddressRead, bank, first, count);
}

bool IsValidAddressRangeWrite(qint64 bank, quint8 first, qint64 count)
{
    return IsValidRange(PromIO::IsValidAddressWrite, bank, first, count);
}

bool BeginGet(const QString &caption, const QByteArray &query)
{
    return BeginCommon(RequestGet, caption, query, {}, Globals::TimeIntervalNoResponse);
}

bool BeginGetXQ() { return BeginGet(QStringLiteral("Get XQ"), QByteArrayLiteral("XQ;")); }

bool BeginGetSetVerify(const QString &caption, const QByteArray &query, const QByteArray &set)
{
    return BeginCommon(RequestGetSetVerify, caption, query, set, Globals::TimeIntervalNoResponse);
}

bool BeginGetSetVerifyAutoInfo()
{
    return BeginGetSetVerify(QStringLiteral("Set Auto Info"), QByteArrayLiteral("AI;"), QByteArrayLiteral("AI0;"));
}

bool BeginSet(const QString &caption, const QByteArray &, const QByteArray &set)
{
    return BeginCommon(RequestSet, caption, {}, set, Globals::TimeIntervalNoResponse);
}

bool BeginSetTextToTerminal()
{
    return BeginSet(QStringLiteral("Set TextToTerminal"), {}, QByteArrayLiteral("TT0;"));
}

bool BeginRestoreVerify(const QString &caption, const QByteArray &query, const QByteArray &set, qint64 postSetMs)
{
    return BeginCommon(RequestRestoreVerify, caption, query, set, postSetMs);
}

bool BeginRestoreVerifyXQ(const QString &caption, const QByteArray &set)
{
    return BeginRestoreVerify(caption, QByteArrayLiteral("XQ;"), set, Globals::TimeIntervalNoResponse);
}

bool BeginRestoreVerifyAutoInfo(const QString &caption, const QByteArray &set)
{
    return BeginRestoreVerify(caption, QByteArrayLiteral("AI;"), set, Globals::TimeIntervalNoResponse);
}

bool BeginGetPromRange(const QString &caption, qint64 count, qint64 bank, quint8 first, qint64 readsRequired)
{
    return BeginPromRange(RequestGetPromRange, caption, count, bank, first, readsRequired);
}

bool BeginGetProm(const QString &caption, qint64 bank, quint8 address, qint64 readsRequired)
{
    return BeginGetPromRange(caption, 1, bank, address, readsRequired);
}

bool BeginSetVerifyPromRange(const QString &caption, qint64 count, qint64 bank, quint8 first)
{
    return BeginPromRange(RequestSetVerifyPromRange, caption, count, bank, first, 1);
}

// The busy check comes first, so the buffer of a write that is still running is not overwritten.
// The value goes into slot 0 because a one-byte range starts at index 0.
bool BeginSetVerifyProm(const QString &caption, qint64 bank, quint8 address, quint8 value)
{
    if (m_fRequestInProgress) {
        Globals::m_LastError = kErrBusyWrite;
        return false;
    }
    // An existing buffer is kept whatever its size; only its first byte is replaced.
    if (Globals::m_pbBuffer.isEmpty())
        Globals::m_pbBuffer = QByteArray(257, '\0');
    Globals::m_pbBuffer[0] = char(value);
    return BeginSetVerifyPromRange(caption, 1, bank, address);
}

bool EndGet(QByteArray &reply) { return EndWithGetResponse(reply); }
bool EndGetXQ(QByteArray &reply) { return EndWithGetResponse(reply); }
bool EndGetSetVerifyAutoInfo(QByteArray &reply) { return EndWithGetResponse(reply); }
bool EndSet() { return EndPlain(); }
bool EndCancel() { return EndPlain(); }
bool EndGetPromRange() { return EndPlain(); }
bool EndGetProm() { return EndPlain(); }
bool EndSetVerifyPromRange(QByteArray &reply) { return EndWithCurrentResponse(reply); }
bool EndSetVerifyProm(QByteArray &reply) { return EndWithCurrentResponse(reply); }
bool EndRestore() { return EndPlain(); }
bool EndRestoreVerify() { return EndPlain(); }

void setRequestComplete(std::function<void()> handler) { g_requestComplete = std::move(handler); }

void setTransport(Transport transport) { g_transport = std::move(transport); }

// True only while this code has armed a wait and the timer is actually running.
bool intervalTimerActive() { return m_fIntervalTimerSet && g_timer && g_timer->isActive(); }

int intervalTimerPeriod() { return g_timer ? g_timer->interval() : 0; }

// The completion handler is not called. Stored commands, replies and range counters are left as
// they are, and the next Begin sets them again.
void Reset()
{
    KillIntervalTimer();
    if (g_timer)
        g_timer->stop();
    m_stateCurrent = StateEnd;
    m_requestType = RequestNone;
    m_dwcRetry = 0;
    m_dwIntervalTicks = 0;
    m_fErrorStop = false;
    m_fIntervalTimerSet = false;
    m_fRepeat = false;
    m_fRequestInProgress = false;
    g_input.clear();
}

} // namespace asyncCommand
