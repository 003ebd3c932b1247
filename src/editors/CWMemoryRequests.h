#pragma once
// The byte-wise transfer of one CW memory with the radio's one-byte EEPROM
// commands, run on the request sequencer (asyncCommand). It reads or writes
// memory n (0 to 7) in EEPROM bank n + 4, where byte index i (0 to 250) lies
// at address 250 - i: the characters as Morse code bytes from index 0 up, the
// terminator 0xCC after them, an erased memory beginning with 0xFF.
//
// Around each transfer it sends "TT0;", reads the auto-information setting
// ("AI;", then "AI0;" when it differs) and the XQ setting ("XQ;") and sends
// "XQH;"; at the end it puts the XQ setting back, and the auto-information
// setting when that fails. A write sends only the bytes that differ from the
// bytes an earlier read stored, and the terminator when it is not in place.
//
// The transfer is a radio action: it is refused with a beep while the radio
// is in use (the CW memory editor's own hold aside) or it is asked for from
// inside another exchange's wait, and holds the link from its start to its
// end. Its outcome goes to onDone: the first error of the run, if any, and
// the text read.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class CWMemoryRequestsLink;

class CWMemoryRequests {
public:
    // The steps of a transfer (see RequestComplete).
    enum State4 : qint64 {
        StateStart = 0,
        StateTextToTerminal = 1,
        StateTextToTerminalDone = 2,
        StateAutoInfo = 3,
        StateAutoInfoDone = 4,
        StateGetXQ = 5,
        StateGetXQDone = 6,
        StateSetXQH = 7,
        StateSetXQHDone = 8,
        StateReadFirst = 9,
        StateReadMore = 10,
        StateReadByte = 11,
        StateReadByteDone = 12,
        StateReadStore = 13,
        StateWriteTerminatorCheck = 15,
        StateWriteTerminator = 16,
        StateWriteTerminatorDone = 17,
        StateWriteFirst = 18,
        StateWriteMore = 19,
        StateWriteCompare = 20,
        StateWriteByte = 21,
        StateWriteByteDone = 22,
        StateWriteNext = 23,
        StateCancel = 24,
        StateRestoreXQ = 25,
        StateRestoreXQDone = 26,
        StateRestoreAutoInfo = 27,
        StateRestoreAutoInfoDone = 28,
        StateDone = 31,
    };

    static constexpr int kMemories = 8;
    static constexpr int kBytes = 251;          // indexes 0 to 250
    static constexpr int kMaxText = 250;
    static constexpr qint64 kErrTextTooLong = 0xE2000005;
    static constexpr qint64 kErrRefused = 0xE2000008;  // a sequencer request was refused

    struct Result {
        int memory = 0;
        bool writing = false;
        bool ok = false;
        qint64 error = 0;       // the first error of the run; 0 when ok
        QString text;           // reading: the text read
    };

    CWMemoryRequests();
    ~CWMemoryRequests();
    CWMemoryRequests(const CWMemoryRequests &) = delete;
    CWMemoryRequests &operator=(const CWMemoryRequests &) = delete;

    // Called when a transfer has finished, successfully or not.
    std::function<void(const Result &)> onDone;
    // Called after a successful read of memory 0 to 5 with its text, blanks
    // at both ends removed (the editor shows it in that memory's field).
    std::function<void(int memory, const QString &text)> storeText;

    // False when a transfer runs, the radio is in use, or n is above 7.
    bool BeginReadMemory(quint32 n);
    bool BeginWriteMemory(quint32 n, const QString &text);
    bool BeginCommon(bool writing, const QString &caption, quint32 n, const QString &text);
    // Runs steps until one waits for the sequencer; the sequencer calls it
    // each time one of its requests ends.
    void RequestComplete();
    // One "LDPW" write, sent and transmitted; no reply is read
    // (PromByteWrite::Send).
    static bool writeByte(qint64 bank, qint64 address, quint8 value);
    // The idle values (the editor sets them when it opens).
    void Idle();
    // The text of the bytes stored for memory n (up to 250 characters).
    QString GetMemory(int n) const;

    // Runs the next state at once: b when an error has occurred
    // (m_fErrorStop), a otherwise.
    void SetStateAndRepeat2(State4 a, State4 b);
    // The end of a read or a write: false, with Globals::m_LastError set to
    // "not ended", while the run has not reached its last state; otherwise
    // the run is over (no request in progress) and the result is whether it
    // went without error.
    bool EndReadMemory();
    bool EndWriteMemory();

    bool m_fRequestInProgress = false;
    bool m_fWriting = false;
    quint32 m_nMemory = 0;
    qint64 m_Bank = 4;
    QString m_strMemory;
    QString m_strCaption;
    State4 m_stateCurrent = StateDone;
    bool m_fRepeat = false;
    bool m_fErrorStop = false;
    int m_ix = 0;
    quint8 m_bMorse = 0;
    std::array<std::array<quint8, kBytes>, kMemories> m_rgbMorse{};
    QByteArray m_strOriginalAutoInfo;
    QByteArray m_strOriginalXQ;
    qint64 m_firstError = 0;

private:
    void runState();
    void SetState(State4 state) { m_stateCurrent = state; }
    void SetStateAndRepeat(State4 state);
    void SetError();
    void SetStateAndError(State4 state);
    void SetStateAndRepeatAndError(State4 state);
    // A sequencer request was refused or ended with an error.
    void Fail(State4 next);
    void RequestDone();
    bool EndCommon1();
    bool EndCommon2();
    quint8 stored(int index) const;

    bool m_running = false;
    bool m_completionPending = false;
    std::unique_ptr<CWMemoryRequestsLink> m_link;
};
