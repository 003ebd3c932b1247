#pragma once
// A test ZP4 that runs in its own thread, so it answers while the program
// sleeps or blocks in a wait. It serves either a pseudo-terminal (the program
// opens slavePath() as its serial port) or a TCP server on 127.0.0.1 (the
// program connects to port()); it never touches any other address.
//
// Commands are split at ";" and answered like the radio:
//   "I;"   main firmware: identifyMain ("ZP4;"); boot loader: identifyBootLoader ("zp4;")
//   "RV;"  "RV" + revision + ";"            (main firmware only)
//   "SN;"  "SN" + serial + ";"              (main firmware only)
//   "ER"   block read from a 256 x 256-byte EEPROM, with its checksum
//   "EW"   block write into it, answered "EW" + bank + address + count + ";"
// A malformed or wrongly summed ER/EW command is answered "?;". Anything
// else gets no answer unless setReply() or a hook says otherwise.
//
// It can be silent, late (delay), garbled, split replies into chunks with
// gaps, or send unsolicited text. In line-rate mode it behaves like a radio
// behind a 9600-baud line: every byte it sends reaches the other end in a
// write of its own when it has crossed the line, one byte time (about
// 1042 us) after the one before and the first one byte time after the radio
// starts sending, and it answers a command only once the command's bytes
// could have crossed the line to it. It logs each command with the time it
// was complete, so tests can check the bytes on the wire and their spacing,
// and each exchange with its times on the line (turns()).
//
// Extension points (called on the radio's thread; keep them self-contained):
//   setCommandHook  - answer any ";" command yourself
//   setRawHook      - take bytes before they are split at ";" (boot-loader
//                     blocks, one-byte commands)
//   setFailCount    - the next N commands starting with a prefix go unanswered
//                     (or garbled), e.g. "chunks that fail twice"
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class FakeRadio {
public:
    enum class Mode { Main, BootLoader, Silent };
    enum class Failure { Silent, Garbled };

    struct Command {
        QByteArray text;  // the command, ";" included
        qint64 atMs;      // when it was complete, on the radio's clock (nowMs())
    };

    // One command and the reply it got, on the radio's clock in microseconds
    // (nowUs()): the line toward the radio carried the command's bytes from
    // commandStartUs to commandEndUs; the last of the reply's bytes was due
    // at the other end at replyDueUs (by the line's rate) and handed to it at
    // replySentUs (-1 while it has not gone out). A ";" command that got no
    // answer has no reply bytes and its reply times at commandEndUs. A
    // raw-hook command (a boot-loader block) counts once it is answered.
    struct Turn {
        qint64 commandBytes = 0;
        qint64 replyBytes = 0;
        qint64 commandStartUs = 0;
        qint64 commandEndUs = 0;
        qint64 replyDueUs = 0;
        qint64 replySentUs = -1;
    };

    // Answers a ";" command: a reply (empty = stay silent), or nullopt to let
    // the radio answer as usual.
    using CommandHook = std::function<std::optional<QByteArray>(const QByteArray &command)>;
    // Sees the unparsed input first. Returns how many leading bytes it took
    // and answers them in reply; 0 leaves the input to the ";" parser.
    using RawHook = std::function<int(const QByteArray &input, QByteArray &reply)>;

    FakeRadio();
    ~FakeRadio();
    FakeRadio(const FakeRadio &) = delete;
    FakeRadio &operator=(const FakeRadio &) = delete;

    // Start serving (once). False when the pty or socket could not be made.
    bool startPty();
    bool startTcp();
    void stop();

    QString slavePath() const { return m_slavePath; }  // pty device for the program
    quint16 port() const { return m_port; }            // TCP port on 127.0.0.1
    // Milliseconds and microseconds on the radio's clock (steady, since
    // construction).
    qint64 nowMs() const;
    qint64 nowUs() const;

    // --- behaviour (may be changed while running) ---
    void setMode(Mode mode);
    Mode mode() const;
    void setIdentifyMain(const QByteArray &reply);        // default "ZP4;"
    void setIdentifyBootLoader(const QByteArray &reply);  // default "zp4;"
    void setRevision(const QByteArray &revision);         // default "01.07"
    void setSerial(const QByteArray &serial);             // default "01234"
    // A fixed reply for a command (e.g. "RV;" -> "RVab.cd;"); empty = silent.
    void setReply(const QByteArray &command, const QByteArray &reply);
    void clearReplies();
    // Wait this long before starting any reply (0 = at once).
    void setDelay(int ms);
    // Extra wait for replies to commands starting with prefix.
    void setDelayFor(const QByteArray &prefix, int ms);
    // Send each reply in chunks of chunkSize bytes, gapMs apart (0 = whole).
    void setSplit(int chunkSize, int gapMs);
    // Line-rate mode: send byte by byte at 9600 baud (setByteIntervalUs(1042))
    // and act on a command only after its bytes could have arrived.
    void setLineRate(bool on);
    // The same with any byte time in microseconds (0 = off, whole writes).
    void setByteIntervalUs(int us);
    int byteIntervalUs() const;
    static constexpr int kLineRateByteUs = 1042; // 10 bits at 9600 baud

    // Corrupt every reply (one byte in its middle becomes '#').
    void setGarble(bool on);
    // Put text in front of every reply.
    void setPrefix(const QByteArray &text);
    // The next count commands starting with prefix fail in that way.
    void setFailCount(const QByteArray &prefix, int count, Failure failure = Failure::Silent);
    void setCommandHook(CommandHook hook);
    void setRawHook(RawHook hook);

    // Send text now (or after delayMs), unasked.
    void sendUnsolicited(const QByteArray &text, int delayMs = 0);
    // Drop the TCP client's connection (the server keeps listening).
    void disconnectClient();

    // --- EEPROM (256 banks x 256 bytes, all 0xFF at start) ---
    quint8 eeprom(int bank, int address) const;
    void setEeprom(int bank, int address, quint8 value);
    QByteArray eepromBank(int bank) const;
    // A known pattern for tests: every byte of banks firstBank to lastBank
    // becomes patternByte(bank, address), so each bank holds every value 0
    // to 255 once, in a different order per bank.
    static quint8 patternByte(int bank, int address);
    void fillPattern(int firstBank = 0, int lastBank = 3);

    // --- what was received ---
    QList<Command> received() const;
    QList<QByteArray> commands() const;
    QByteArray rawReceived() const;
    // The exchanges since the last clearLog(), in order: every ";" command
    // (as received()) and every answered raw-hook command.
    QList<Turn> turns() const;
    void clearLog();
    // Waits (real time, without running events) until count commands were
    // received in all; false after timeoutMs.
    bool waitForCommands(int count, int timeoutMs) const;

    // The reply the radio gives to one command under the current settings,
    // failures and hooks aside (runs on the caller's thread; for tests of the
    // radio model itself).
    QByteArray answer(const QByteArray &command);

private:
    struct Output {
        qint64 dueUs;      // on the radio's clock, microseconds
        QByteArray bytes;
        bool paced = false; // one byte of a line-rate reply
        qint64 turn = -1;   // the last bytes of this turn's reply (its serial number)
    };

    void run();
    void wake();
    void handleInput(const QByteArray &bytes);
    std::optional<QByteArray> replyFor(const QByteArray &command);   // with m_mutex held
    QByteArray modelReply(const QByteArray &command);                 // with m_mutex held
    // Both queue text to go out from startUs on; queueOutput returns when
    // its last byte is due at the other end.
    void queueReply(const QByteArray &reply, int extraDelayMs, qint64 commandBytes,
                    qint64 commandStartUs);                            // with m_mutex held
    qint64 queueOutput(const QByteArray &text, qint64 startUs, qint64 turn = -1); // with m_mutex held
    void flushDueOutput();
    void writeOut(const QByteArray &bytes);
    qint64 pollTimeoutUs();
    void closeClient();

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_logChanged;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    int m_wakeRead = -1, m_wakeWrite = -1;
    int m_master = -1, m_slave = -1;          // pty
    int m_listen = -1, m_client = -1;         // TCP
    bool m_dropClient = false;
    QString m_slavePath;
    quint16 m_port = 0;
    std::chrono::steady_clock::time_point m_origin;

    // settings (guarded by m_mutex)
    Mode m_mode = Mode::Main;
    QByteArray m_identifyMain = "ZP4;";
    QByteArray m_identifyBootLoader = "zp4;";
    QByteArray m_revision = "01.07";
    QByteArray m_serial = "01234";
    QMap<QByteArray, QByteArray> m_replies;
    int m_delayMs = 0;
    QMap<QByteArray, int> m_delayFor;
    int m_chunkSize = 0, m_gapMs = 0;
    bool m_garble = false;
    int m_byteUs = 0;          // line-rate byte time, 0 = off
    QByteArray m_prefix;
    struct FailRule { QByteArray prefix; int count; Failure failure; };
    std::vector<FailRule> m_fails;
    CommandHook m_commandHook;
    RawHook m_rawHook;
    std::vector<quint8> m_eeprom;

    // traffic (guarded by m_mutex)
    QByteArray m_input;
    std::deque<qint64> m_inputArrivedUs; // when each byte of m_input had arrived
    qint64 m_pendingStartUs = -1;        // a command the raw hook takes in pieces: its start
    qint64 m_pendingBytes = 0;           // and its bytes so far
    QList<Command> m_log;
    QList<Turn> m_turns;
    qint64 m_turnBase = 0;     // serial number of m_turns.first()
    QByteArray m_raw;
    std::deque<Output> m_output;
    qint64 m_lastDueUs = 0;
    qint64 m_inputFreeUs = 0;  // when the line toward the radio is idle again
    qint64 m_outputFreeUs = 0; // when the last paced byte has left
    qint64 m_commandReadyUs = 0; // the command being handled has fully arrived
};
