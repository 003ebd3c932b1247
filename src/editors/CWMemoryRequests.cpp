/*
 * Runs one transfer of a CW message memory as a chain of states, where a Begin step starts an
 * asyncCommand request and the following Done step ends it. BeginReadMemory or BeginWriteMemory
 * takes the link, registers RequestComplete as the sequencer's completion callback and runs the
 * first steps. Each completion then runs runState until a step waits for a reply. A run sets
 * terminal text, auto-info and XQ, reads or writes the memory one byte per exchange, and puts XQ
 * back (and auto-info too when that fails). RequestDone then releases the link and hands a Result
 * to onDone, and for a read it also hands the text to storeText.
 */
#include "editors/CWMemoryRequests.h"

#include "app/Window1.h"
#include "editors/CWMemoryEdit.h"
#include "editors/Morse.h"
#include "link/AsyncCommand.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "link/PromByteWrite.h"
#include "link/PromIO.h"
#include "platform/Modal.h"

// The link held for one transfer: the radio action and the exchange mark, so
// that other actions refuse and nobody reads the replies meant for it.
class CWMemoryRequestsLink {
public:
    // Both holds are taken at construction; the scope is declared first, so it is built before the
    // exchange and released after it.
    CWMemoryRequestsLink() : m_operation(Window1Class::instance(), RadioAction::CWMemoryRead), m_exchange(DataIO::endpoint()) {}
    bool held() const { return m_exchange.held(); }

private:
    RadioActionScope m_operation;
    DataIO::Exchange m_exchange;
};

CWMemoryRequests::CWMemoryRequests() = default;

// A run still going when the object dies detaches its callback before the sequencer is reset.
CWMemoryRequests::~CWMemoryRequests()
{
    if (m_fRequestInProgress) {
        asyncCommand::setRequestComplete(nullptr);
        asyncCommand::Reset();
    }
}

// Puts every run field back to its resting value and lets go of the link; m_Bank returns to 4, the
// bank BeginCommon gives memory 0.
void CWMemoryRequests::Idle()
{
    m_Bank = 4;
    m_stateCurrent = StateDone;
    m_nMemory = 0;
    m_fErrorStop = false;
    m_fRepeat = false;
    m_fRequestInProgress = false;
    m_fWriting = false;
    m_link.reset();
}

bool CWMemoryRequests::BeginReadMemory(quint32 n)
{
    return BeginCommon(false, QStringLiteral("Get Message Memory"), n, QString());
}

bool CWMemoryRequests::BeginWriteMemory(quint32 n, const QString &text)
{
    return BeginCommon(true, QStringLiteral("Set Message Memory"), n, text);
}

bool CWMemoryRequests::BeginCommon(bool writing, const QString &caption, quint32 n, const QString &text)
{
    // Every refusal returns false and changes nothing: a run already going, an index of kMemories
    // or more, a radio busy with another action, or a link that could not be taken (with a beep).
    if (m_fRequestInProgress)
        return false;
    if (n >= quint32(kMemories))
        return false;
    // The editor's own hold aside, the radio must be free.
    if (Window1Class *main = Window1Class::instance();
        main && main->RefusedWhileRadioInUse(CWMemoryEditClass::openWindow()))
        return false;
    auto link = std::make_unique<CWMemoryRequestsLink>();
    if (!link->held()) {
        Modal::beep();
        return false;
    }
    m_link = std::move(link);
    m_fErrorStop = false;
    m_firstError = 0;
    m_fRequestInProgress = true;
    m_fWriting = writing;
    m_strMemory = writing ? text : QString();
    m_nMemory = n;
    // Each memory has its own bank counted from 4: memory 2 uses bank 6.
    m_Bank = qint64(n) + 4;
    m_strCaption = caption;
    m_strOriginalAutoInfo.clear();
    m_strOriginalXQ.clear();
    asyncCommand::setRequestComplete([this] { RequestComplete(); });

    SetState(StateStart);
    // Text longer than kMaxText is refused before any exchange. The state jumps to StateDone, so
    // the call below goes straight to RequestDone, and onDone gets a failed result while this
    // still returns true.
    if (m_strMemory.size() > kMaxText) {
        m_firstError = kErrTextTooLong;
        SetError();
        SetState(StateDone);
    }
    RequestComplete();
    return true;
}

void CWMemoryRequests::SetStateAndRepeat(State4 state)
{
    // m_fRepeat makes the loop in RequestComplete run the new state at once, for steps that need
    // no reply; plain SetState leaves the next state to the next completion.
    m_fRepeat = true;
    SetState(state);
}

void CWMemoryRequests::SetStateAndRepeat2(State4 a, State4 b)
{
    m_fRepeat = true;
    // Chooses b once an error has stopped the run, a otherwise.
    SetState(m_fErrorStop ? b : a);
}

void CWMemoryRequests::SetError() { m_fErrorStop = true; }

void CWMemoryRequests::SetStateAndError(State4 state)
{
    SetError();
    SetState(state);
}

void CWMemoryRequests::SetStateAndRepeatAndError(State4 state)
{
    SetError();
    SetStateAndRepeat(state);
}

// Every setup and transfer step fails to StateCancel, with the error flag set and the repeat on,
// so the settings are put back at once whatever failed.
void CWMemoryRequests::Fail(State4 next)
{
    // The first error of the run is the one reported.
    if (m_firstError == 0)
        m_firstError = Globals::m_LastError != 0 ? Globals::m_LastError : kErrRefused;
    SetStateAndRepeatAndError(next);
}

// The byte at character index of the memory being transferred, as the last read left it in
// m_rgbMorse; it is 0 when out of range.
quint8 CWMemoryRequests::stored(int index) const
{
    if (index < 0 || index >= kBytes || m_nMemory >= quint32(kMemories))
        return 0;
    return m_rgbMorse[m_nMemory][size_t(index)];
}

void CWMemoryRequests::RequestComplete()
{
    // A sequencer request that ends without waiting calls back from inside
    // its begin, while a step of ours is still running: the steps go on from
    // the state that step sets.
    if (m_running) {
        m_completionPending = true;
        return;
    }
    // While this loop runs the steps, a completion arriving from inside a step only sets
    // m_completionPending; the outer loop then makes one more pass from the current state instead
    // of nesting.
    m_running = true;
    for (;;) {
        do {
            m_fRepeat = false;
            runState();
        } while (m_fRepeat);
        if (!m_completionPending)
            break;
        m_completionPending = false;
    }
    m_running = false;
}

void CWMemoryRequests::runState()
{
    using namespace asyncCommand;
    switch (m_stateCurrent) {
    // Setup order: text to terminal; auto-info fetched, set and verified with its original kept;
    // XQ fetched and kept; XQH set.
    case StateStart:
        SetStateAndRepeat(StateTextToTerminal);
        break;
    case StateTextToTerminal:
        if (BeginSetTextToTerminal())
            SetState(StateTextToTerminalDone);
        else
            Fail(StateCancel);
        break;
    case StateTextToTerminalDone:
        if (EndSet())
            SetStateAndRepeat(StateAutoInfo);
        else
            Fail(StateCancel);
        break;
    case StateAutoInfo:
        if (BeginGetSetVerifyAutoInfo())
            SetState(StateAutoInfoDone);
        else
            Fail(StateCancel);
        break;
    case StateAutoInfoDone:
        if (EndGetSetVerifyAutoInfo(m_strOriginalAutoInfo))
            SetStateAndRepeat(StateGetXQ);
        else
            Fail(StateCancel);
        break;
    case StateGetXQ:
        if (BeginGetXQ())
            SetState(StateGetXQDone);
        else
            Fail(StateCancel);
        break;
    case StateGetXQDone:
        if (EndGetXQ(m_strOriginalXQ))
            SetStateAndRepeat(StateSetXQH);
        else
            Fail(StateCancel);
        break;
    case StateSetXQH:
        if (BeginSet(QStringLiteral("Set XQ"), QByteArray(), PromIO::GetXQHCommand()))
            SetState(StateSetXQHDone);
        else
            Fail(StateCancel);
        break;
    case StateSetXQHDone:
        // After setup a write checks the terminator first, and a read starts at index 0.
        if (EndSet())
            SetStateAndRepeat(m_fWriting ? StateWriteTerminatorCheck : StateReadFirst);
        else
            Fail(StateCancel);
        break;

    // ---- writing ----
    case StateWriteTerminatorCheck: {
        // The terminator belongs at the index equal to the text length: text "AB" checks index 2
        // and, when needed, writes it there before any character.
        m_ix = int(m_strMemory.size());
        // No terminator write is needed when the held byte there already is one, or when an empty
        // text meets a memory whose first byte is erased.
        const bool inPlace = stored(m_ix) == Morse::kTerminator
            || (m_strMemory.isEmpty() && stored(0) == Morse::kErased);
        SetStateAndRepeat(inPlace ? StateWriteFirst : StateWriteTerminator);
        break;
    }
    case StateWriteTerminator:
        // Character index k goes to address kMaxText - k of the memory's bank, so the text lies
        // back to front.
        if (BeginSetVerifyProm(QStringLiteral("Write Terminator"), m_Bank, quint8(kMaxText - m_ix),
                               Morse::kTerminator))
            SetState(StateWriteTerminatorDone);
        else
            Fail(StateCancel);
        break;
    case StateWriteTerminatorDone: {
        QByteArray reply;
        if (EndSetVerifyProm(reply))
            SetStateAndRepeat(StateWriteFirst);
        else
            Fail(StateCancel);
        break;
    }
    case StateWriteFirst:
        m_ix = 0;
        SetStateAndRepeat(StateWriteMore);
        break;
    case StateWriteMore:
        // Writing ends after the last character or at kMaxText characters and then goes on to the
        // restore steps.
        if (m_ix < m_strMemory.size() && m_ix < kMaxText)
            SetStateAndRepeat(StateWriteCompare);
        else
            SetStateAndRepeat(StateCancel);
        break;
    case StateWriteCompare:
        m_bMorse = Morse::GetMorse(m_strMemory.at(m_ix));
        // Only a character whose code differs from the held byte is sent; equal ones cost no
        // exchange.
        SetStateAndRepeat(m_bMorse == stored(m_ix) ? StateWriteNext : StateWriteByte);
        break;
    case StateWriteByte:
        if (BeginSetVerifyProm(QStringLiteral("Write CW Memory BYTE"), m_Bank, quint8(kMaxText - m_ix), m_bMorse))
            SetState(StateWriteByteDone);
        else
            Fail(StateCancel);
        break;
    case StateWriteByteDone: {
        QByteArray reply;
        if (EndSetVerifyProm(reply))
            SetStateAndRepeat(StateWriteNext);
        else
            Fail(StateCancel);
        break;
    }
    case StateWriteNext:
        ++m_ix;
        SetStateAndRepeat(StateWriteMore);
        break;

    // ---- reading ----
    case StateReadFirst:
        m_ix = 0;
        SetStateAndRepeat(StateReadMore);
        break;
    case StateReadMore:
        // A read fetches one byte per exchange, from index 0 (address kMaxText) downwards, and
        // fetches at most kMaxText bytes.
        SetStateAndRepeat(m_ix < kMaxText ? StateReadByte : StateCancel);
        break;
    case StateReadByte:
        if (BeginGetProm(QStringLiteral("Read CW Memory byte"), m_Bank, quint8(kMaxText - m_ix), 1))
            SetState(StateReadByteDone);
        else
            Fail(StateCancel);
        break;
    case StateReadByteDone:
        if (EndGetProm())
            SetStateAndRepeat(StateReadStore);
        else
            Fail(StateCancel);
        break;
    case StateReadStore:
        // An empty reply buffer counts as byte 0, which does not end the read.
        m_bMorse = Globals::m_pbBuffer.isEmpty() ? quint8(0) : quint8(Globals::m_pbBuffer.at(0));
        if (m_ix >= 0 && m_ix < kBytes && m_nMemory < quint32(kMemories))
            m_rgbMorse[m_nMemory][size_t(m_ix)] = m_bMorse;
        ++m_ix;
        // The terminator or erased byte is kept and ends the read: bytes A, B and then a
        // terminator take three exchanges and leave m_ix at 3.
        SetStateAndRepeat((m_bMorse == Morse::kTerminator || m_bMorse == Morse::kErased) ? StateCancel
                                                                                          : StateReadMore);
        break;

    // ---- putting the settings back ----
    case StateCancel:
        (void)EndCancel();
        SetStateAndRepeat(StateRestoreXQ);
        break;
    case StateRestoreXQ:
        // A restore that cannot begin records a refusal as first error (unless one came earlier)
        // and goes on to its Done step with the error flag set.
        if (BeginRestoreVerifyXQ(QStringLiteral("Restore XQ"), m_strOriginalXQ)) {
            SetState(StateRestoreXQDone);
        } else {
            if (m_firstError == 0)
                m_firstError = kErrRefused;
            SetStateAndRepeatAndError(StateRestoreXQDone);
        }
        break;
    case StateRestoreXQDone:
        // A verified XQ restore ends the run; auto-info is restored only when the XQ restore did
        // not verify.
        if (EndRestoreVerify()) {
            SetStateAndRepeat(StateDone);
        } else {
            if (m_firstError == 0)
                m_firstError = Globals::m_LastError != 0 ? Globals::m_LastError : kErrRefused;
            SetStateAndRepeatAndError(StateRestoreAutoInfo);
        }
        break;
    case StateRestoreAutoInfo:
        // A failure here sets only the error flag; the first error code stays as it was.
        if (BeginRestoreVerifyAutoInfo(QStringLiteral("Restore AI"), m_strOriginalAutoInfo))
            SetState(StateRestoreAutoInfoDone);
        else
            SetStateAndRepeatAndError(StateRestoreAutoInfoDone);
        break;
    case StateRestoreAutoInfoDone:
        (void)EndRestoreVerify();
        SetStateAndRepeat(StateDone);
        break;
    case StateDone:
        RequestDone();
        break;
    default:
        break;
    }
}

bool CWMemoryRequests::EndReadMemory() { return EndCommon1() && EndCommon2(); }

bool CWMemoryRequests::EndWriteMemory() { return EndCommon1() && EndCommon2(); }

bool CWMemoryRequests::EndCommon1()
{
    // Asked before the run reached StateDone, the end reports kErrNotEnded and leaves the run
    // going.
    if (m_stateCurrent != StateDone) {
        Globals::m_LastError = asyncCommand::kErrNotEnded;
        return false;
    }
    return true;
}

bool CWMemoryRequests::EndCommon2()
{
    m_fRequestInProgress = false;
    // The outcome is the run's first error, not whatever the last request
    // (the restore steps) left behind.
    Globals::m_LastError = m_firstError;
    // Success needs no recorded error code and no error flag: a failed auto-info restore sets only
    // the flag and still fails the run.
    return m_firstError == 0 && !m_fErrorStop;
}

void CWMemoryRequests::RequestDone()
{
    // Nothing runs after this step: a second pass through it does nothing.
    if (!m_fRequestInProgress)
        return;
    Result result;
    result.memory = int(m_nMemory);
    result.writing = m_fWriting;
    result.ok = m_fWriting ? EndWriteMemory() : EndReadMemory();
    result.error = result.ok ? 0 : (m_firstError != 0 ? m_firstError : Globals::m_LastError);
    // Link and callback are released before onDone runs, so onDone may begin another transfer; its
    // first steps then run in this loop through m_completionPending.
    m_link.reset();
    asyncCommand::setRequestComplete(nullptr);
    if (result.ok && !m_fWriting) {
        result.text = GetMemory(int(m_nMemory));
        if (m_nMemory < 6 && storeText) {
            // Only the text handed to storeText loses its leading and trailing blanks; result.text
            // keeps them.
            QString text = result.text;
            while (text.startsWith(QLatin1Char(' ')))
                text.remove(0, 1);
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
            storeText(int(m_nMemory), text);
        }
    }
    if (onDone)
        onDone(result);
}

QString CWMemoryRequests::GetMemory(int n) const
{
    if (n < 0 || n >= kMemories)
        return {};
    // A read refreshes only the indices up to the first terminator; those behind it keep whatever
    // earlier reads left.
    QByteArray bytes(kBytes, '\0');
    for (int i = 0; i < kBytes; ++i)
        bytes[i] = char(m_rgbMorse[size_t(n)][size_t(i)]);
    return Morse::MorseToCString(bytes, kMaxText - 1);
}

bool CWMemoryRequests::writeByte(qint64 bank, qint64 address, quint8 value)
{
    // A single write through PromByteWrite outside the state chain: it takes no link and changes
    // no run state.
    return PromByteWrite::Send(bank, address, value);
}
