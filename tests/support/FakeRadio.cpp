/*
 * Simulates a serial radio for tests on a background thread, reached through a pseudo-terminal or
 * a loopback TCP socket. startPty() or startTcp() opens the endpoint and starts run(). run() waits
 * in ppoll on a wake pipe, the data descriptor and the listening socket. Received bytes go to
 * handleInput(), which time-stamps each byte, cuts commands out (raw hook first, then at ';'),
 * asks the hooks or the built-in model for a reply, and queues timed Output entries that
 * flushDueOutput() writes once due. Settings, logs, turns and the queue are shared with the test
 * thread under m_mutex; setters that need prompt action call wake(), and stop() joins the thread
 * before closing descriptors.
 */
#include "support/FakeRadio.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Maps '0'-'9' to 0-9 and 'A'-'F' to 10-15, so 'B' gives 11.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1; // the radio takes upper-case digits only
}

// The byte at pos written as two upper-case hex digits, or -1.
int hexByte(const QByteArray &text, qsizetype pos)
{
    // Both digits must lie inside text; a pair that would run past the end yields -1.
    if (pos + 1 >= text.size())
        return -1;
    const int high = hexDigit(text.at(pos));
    const int low = hexDigit(text.at(pos + 1));
    // For "A5", high is 10 and low is 5, giving 10 * 16 + 5 = 165.
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Writes only bits 0-7 of value as two digits: 165 becomes "A5", and 0x1A5 also becomes "A5"
// because each nibble is masked.
QByteArray hexOf(int value)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray text;
    text += digits[(value >> 4) & 15];
    text += digits[value & 15];
    return text;
}

// Resets the field to -1, so a second call on the same field does nothing.
void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

// The EEPROM is 256 banks of 256 bytes, all 0xFF. The wake pipe is non-blocking so wake() never
// stalls and run() can drain it until read fails; if pipe2 fails both ends stay -1, ppoll ignores
// a negative descriptor, and run() relies on its poll timeouts alone.
FakeRadio::FakeRadio() : m_origin(std::chrono::steady_clock::now()), m_eeprom(256 * 256, 0xFF)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
    }
}

FakeRadio::~FakeRadio()
{
    // The thread is joined first, so it is no longer polling the wake pipe when that pipe is
    // closed.
    stop();
    closeFd(m_wakeRead);
    closeFd(m_wakeWrite);
}

qint64 FakeRadio::nowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_origin)
        .count();
}

qint64 FakeRadio::nowUs() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_origin)
        .count();
}

bool FakeRadio::startPty()
{
    // A running thread means the radio is already serving; a second start is refused.
    if (m_thread.joinable())
        return false;
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return false;
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        closeFd(m_master);
        return false;
    }
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        closeFd(m_master);
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // Hold the slave open ourselves: the line stays up while the program
    // closes and reopens it, and it starts raw (no echo) before the program
    // sets it up.
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        closeFd(m_master);
        return false;
    }
    // Raw mode with no echo or line editing, at 9600 baud, so bytes pass through unchanged.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B9600);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    // The thread starts only after every descriptor is in place, because run() reads them without
    // the lock.
    m_thread = std::thread([this] { run(); });
    return true;
}

bool FakeRadio::startTcp()
{
    if (m_thread.joinable())
        return false;
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return false;
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the kernel choose a free port, which getsockname() then reads back into address.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // 127.0.0.1 only
    socklen_t length = sizeof address;
    if (::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listen, 4) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        closeFd(m_listen);
        return false;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
    return true;
}

void FakeRadio::stop()
{
    if (m_thread.joinable()) {
        // m_stop is set before wake(), so the loop sees it as soon as ppoll returns instead of
        // after its timeout of up to 200 ms.
        m_stop = true;
        wake();
        m_thread.join();
    }
    // Closing happens after join, so the radio thread never polls or writes a descriptor that is
    // being closed.
    closeClient();
    closeFd(m_listen);
    closeFd(m_slave);
    closeFd(m_master);
}

void FakeRadio::wake()
{
    // One byte is enough to make the pipe readable; if the pipe is full, the write fails, but the
    // pending bytes already wake the thread.
    if (m_wakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeWrite, &byte, 1);
    }
}

void FakeRadio::closeClient() { closeFd(m_client); }

// ---- the radio's thread ----

qint64 FakeRadio::pollTimeoutUs()
{
    std::lock_guard lock(m_mutex);
    // With nothing queued the thread still wakes every 200 ms to check m_stop and m_dropClient.
    if (m_output.empty())
        return 200000;
    qint64 due = m_output.front().dueUs;
    // A paced byte cannot leave before the line is free. For example, with due 5000,
    // m_outputFreeUs 6042 and now 5500, the wait is 542 us.
    if (m_output.front().paced)
        due = qMax(due, m_outputFreeUs);
    const qint64 wait = due - nowUs();
    return wait <= 0 ? 0 : wait;
}

void FakeRadio::run()
{
    // Wake for a byte's time as close to it as the system allows (the
    // default slack of the thread's timers is 50 us).
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    char buffer[4096];
    while (!m_stop) {
        {
            std::lock_guard lock(m_mutex);
            // disconnectClient() only sets this flag; the close itself happens here on the radio
            // thread, which owns m_client.
            if (m_dropClient) {
                m_dropClient = false;
                closeClient();
            }
        }
        pollfd fds[3];
        int count = 0;
        fds[count++] = {m_wakeRead, POLLIN, 0};
        // In pty mode the master carries the data; in TCP mode m_master is -1 and the accepted
        // client is used.
        const int dataFd = m_master >= 0 ? m_master : m_client;
        int dataIndex = -1, listenIndex = -1;
        if (dataFd >= 0) {
            dataIndex = count;
            fds[count++] = {dataFd, POLLIN, 0};
        }
        if (m_listen >= 0) {
            listenIndex = count;
            fds[count++] = {m_listen, POLLIN, 0};
        }
        const qint64 waitUs = pollTimeoutUs();
        // Splits microseconds into seconds and nanoseconds: 1500000 us becomes 1 s and 500000000
        // ns.
        const timespec timeout{static_cast<time_t>(waitUs / 1000000), static_cast<long>(waitUs % 1000000) * 1000};
        const int ready = ::ppoll(fds, static_cast<nfds_t>(count), &timeout, nullptr);
        // An interrupted wait only repeats the loop; any other ppoll error ends the thread.
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            // Every pending wake byte is drained; the loop ends when the non-blocking read finds
            // the pipe empty.
            while (::read(m_wakeRead, buffer, sizeof buffer) > 0) {
            }
        }
        if (listenIndex >= 0 && (fds[listenIndex].revents & POLLIN)) {
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                // A serial server serves one client: a new one replaces the old.
                closeClient();
                m_client = client;
                const int one = 1;
                ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            }
        }
        // A hang-up or error also triggers a read, so a closed client is seen as read() returning
        // 0 or failing.
        if (dataIndex >= 0 && (fds[dataIndex].revents & (POLLIN | POLLHUP | POLLERR))) {
            const ssize_t n = ::read(dataFd, buffer, sizeof buffer);
            if (n > 0) {
                handleInput(QByteArray(buffer, static_cast<qsizetype>(n)));
            } else if (m_client >= 0 && dataFd == m_client && (n == 0 || errno != EINTR)) {
                closeClient(); // the program closed the connection
            }
        }
        // Output is flushed on every pass, so a reply queued for now by the input just handled
        // goes out in the same pass.
        flushDueOutput();
    }
}

void FakeRadio::handleInput(const QByteArray &bytes)
{
    // A unique_lock is used because the lock is released around each hook call.
    std::unique_lock lock(m_mutex);
    m_raw += bytes;
    // On a paced line the chunk's bytes reach the radio one byte time apart,
    // starting when the line is idle: byte i of it has arrived at
    // firstUs + (i + 1) * m_byteUs. Unpaced, they are all there now.
    const qint64 now = nowUs();
    const qint64 byteUs = qMax(m_byteUs, 0);
    // Worked example: byteUs 1042, now 10000, idle line; three bytes arrive at 11042, 12084 and
    // 13126, and m_inputFreeUs becomes 13126. A chunk read at 12000 would then start at 13126.
    const qint64 firstUs = qMax(now, m_inputFreeUs);
    if (byteUs > 0)
        m_inputFreeUs = firstUs + bytes.size() * byteUs;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        m_inputArrivedUs.push_back(byteUs > 0 ? firstUs + (i + 1) * byteUs : now);
    m_input += bytes;
    // Takes count bytes off the front of the input: when the last of them
    // had arrived, and (through startUs) when the first began to cross.
    const auto take = [&](qsizetype count, qint64 &startUs) {
        // One byte time before the first byte's arrival is when it began crossing; unpaced, byteUs
        // is 0 and start equals arrival.
        startUs = m_inputArrivedUs.front() - byteUs;
        const qint64 lastUs = m_inputArrivedUs.at(size_t(count - 1));
        m_input.remove(0, count);
        m_inputArrivedUs.erase(m_inputArrivedUs.begin(), m_inputArrivedUs.begin() + count);
        return lastUs;
    };
    // Each pass offers the remaining input to the raw hook first, then looks for a ';' command;
    // bytes left over wait for the next chunk.
    for (;;) {
        if (m_rawHook && !m_input.isEmpty()) {
            QByteArray reply;
            // The hook and input are copied and the lock released, so the hook can call setters
            // that take m_mutex without deadlocking.
            const RawHook hook = m_rawHook;
            const QByteArray input = m_input;
            lock.unlock();
            const int taken = hook(input, reply);
            lock.lock();
            if (taken > 0) {
                // What the hook takes without answering belongs to the
                // command it answers next (a block taken in pieces).
                const qsizetype removed = qMin<qsizetype>(taken, m_input.size());
                qint64 startUs = 0;
                m_commandReadyUs = take(removed, startUs);
                // A block taken in several pieces keeps the start time of its first piece.
                if (m_pendingStartUs < 0)
                    m_pendingStartUs = startUs;
                m_pendingBytes += removed;
                if (!reply.isEmpty()) {
                    queueReply(reply, 0, m_pendingBytes, m_pendingStartUs);
                    m_pendingStartUs = -1;
                    m_pendingBytes = 0;
                }
                continue;
            }
        }
        // Without a ';', the bytes stay in m_input until more arrive.
        const qsizetype end = m_input.indexOf(';');
        if (end < 0)
            break;
        const QByteArray command = m_input.left(end + 1);
        qint64 startUs = 0;
        m_commandReadyUs = take(end + 1, startUs);
        // A ';' command discards any unanswered raw pieces counted so far, so they never appear in
        // a turn.
        m_pendingStartUs = -1;
        m_pendingBytes = 0;
        m_log.append({command, m_commandReadyUs / 1000});
        int extraDelay = 0;
        // The largest delay among all matching prefixes applies: with "E" at 20 and "ER" at 50, an
        // "ER..." command waits 50 ms extra.
        for (auto it = m_delayFor.cbegin(); it != m_delayFor.cend(); ++it)
            if (command.startsWith(it.key()))
                extraDelay = qMax(extraDelay, it.value());
        std::optional<QByteArray> reply;
        // An empty reply from the hook means silence; only nullopt falls through to replyFor().
        if (m_commandHook) {
            const CommandHook hook = m_commandHook;
            lock.unlock();
            reply = hook(command);
            lock.lock();
        }
        if (!reply)
            reply = replyFor(command);
        if (reply && !reply->isEmpty()) {
            queueReply(*reply, extraDelay, command.size(), startUs);
        } else {
            // An unanswered command still becomes a turn, with all reply times at its end and
            // replySentUs already set.
            Turn turn;
            turn.commandBytes = command.size();
            turn.commandStartUs = startUs;
            turn.commandEndUs = turn.replyDueUs = turn.replySentUs = m_commandReadyUs;
            m_turns.append(turn);
        }
    }
    lock.unlock();
    // Notified after unlocking, so waitForCommands() can take the lock as soon as it wakes.
    m_logChanged.notify_all();
}

std::optional<QByteArray> FakeRadio::replyFor(const QByteArray &command)
{
    // The first rule whose prefix matches and whose count is above 0 applies; used-up rules stay
    // in the vector and are skipped.
    for (FailRule &rule : m_fails) {
        if (rule.count > 0 && command.startsWith(rule.prefix)) {
            --rule.count;
            if (rule.failure == Failure::Silent)
                return QByteArray();
            QByteArray reply = modelReply(command);
            if (reply.size() > 2)
                reply[reply.size() / 2] = '#';
            return reply;
        }
    }
    return modelReply(command);
}

QByteArray FakeRadio::modelReply(const QByteArray &command)
{
    // A fixed reply matches the exact command and overrides every mode, including Silent.
    if (m_replies.contains(command))
        return m_replies.value(command);
    if (m_mode == Mode::Silent)
        return {};
    if (command == "I;")
        return m_mode == Mode::Main ? m_identifyMain : m_identifyBootLoader;
    if (m_mode != Mode::Main)
        return {};
    if (command == "RV;")
        return "RV" + m_revision + ';';
    if (command == "SN;")
        return "SN" + m_serial + ';';
    const bool read = command.startsWith("ER");
    const bool write = command.startsWith("EW");
    if (!read && !write)
        return {};
    // Fields after the mnemonic: bank, address, count, [data], checksum.
    const int bank = hexByte(command, 2);
    const int address = hexByte(command, 4);
    const int count = hexByte(command, 6);
    if (bank < 0 || address < 0 || count < 0)
        return "?;";
    const qsizetype expected = read ? 11 : 2 * count + 11;
    if (command.size() != expected)
        return "?;";
    int sum = 0;
    // Every hex pair from the bank up to and including the checksum is summed; for 11 characters
    // that is positions 2, 4, 6 and 8. All pairs must total 0 mod 256: 00+10+02+01+02 is 21, and
    // 21 + 0xEB is 256.
    for (qsizetype pos = 2; pos + 2 < command.size(); pos += 2) {
        const int value = hexByte(command, pos);
        if (value < 0)
            return "?;";
        sum += value;
    }
    if (sum % 256 != 0)
        return "?;";
    // A block must not cross a bank boundary: address F0 with count 20 gives 240 + 32 = 272 and is
    // rejected.
    if (address + count > 256)
        return "?;"; // a block stays within its bank
    const qsizetype base = qsizetype(bank) * 256 + address;
    if (write) {
        for (int i = 0; i < count; ++i)
            m_eeprom[base + i] = static_cast<quint8>(hexByte(command, 8 + 2 * i));
        // A write is acknowledged with its first eight characters (mnemonic, bank, address, count)
        // and ';'.
        return command.left(8) + ';';
    }
    QByteArray reply = command.left(8);
    int replySum = bank + address + count;
    for (int i = 0; i < count; ++i) {
        const int value = m_eeprom[base + i];
        replySum += value;
        reply += hexOf(value);
    }
    // The checksum makes the fields plus the data total 0 mod 256; the outer % turns a remainder
    // of 0 into 00 rather than 256. For example, a sum of 260 gives 256 - 4 = 252, written "FC".
    reply += hexOf((256 - replySum % 256) % 256);
    reply += ';';
    return reply;
}

QByteArray FakeRadio::answer(const QByteArray &command)
{
    // Fixed replies and mode apply, but fail rules, hooks, prefix and garbling do not.
    std::lock_guard lock(m_mutex);
    return modelReply(command);
}

void FakeRadio::queueReply(const QByteArray &reply, int extraDelayMs, qint64 commandBytes, qint64 commandStartUs)
{
    // The prefix is added before garbling, so the garbled middle byte is counted over prefix and
    // reply together.
    QByteArray text = m_prefix + reply;
    if (m_garble && text.size() > 2)
        text[text.size() / 2] = '#';
    // The radio starts its answer once the command is in (at once unless
    // paced), after any delay set.
    const qint64 readyUs = qMax(m_commandReadyUs, nowUs());
    Turn turn;
    turn.commandBytes = commandBytes;
    turn.replyBytes = text.size();
    turn.commandStartUs = commandStartUs;
    turn.commandEndUs = m_commandReadyUs;
    m_turns.append(turn);
    // The serial number is m_turnBase plus the index; clearLog() advances the base, so queued
    // output can still find its turn, or miss it once that turn is cleared.
    const qint64 serial = m_turnBase + m_turns.size() - 1;
    m_turns.last().replyDueUs = queueOutput(text, readyUs + (qint64(m_delayMs) + extraDelayMs) * 1000, serial);
}

qint64 FakeRadio::queueOutput(const QByteArray &text, qint64 startUs, qint64 turn)
{
    const qint64 gapUs = qint64(m_gapMs) * 1000;
    if (m_byteUs > 0) {
        // Line rate: one byte per write, handed over when it has crossed the
        // line: the first a byte time after the radio starts sending (once
        // whatever is still going out has gone), each next one a byte time
        // after the one before; a split adds its gap after each chunk.
        qint64 due = qMax(startUs, m_lastDueUs) + m_byteUs;
        for (qsizetype pos = 0; pos < text.size(); ++pos) {
            if (pos > 0)
                due += m_byteUs + (m_chunkSize > 0 && pos % m_chunkSize == 0 ? gapUs : 0);
            // Only the last byte carries the turn number, so replySentUs records when the final
            // byte was handed over.
            m_output.push_back({due, text.mid(pos, 1), true, pos + 1 == text.size() ? turn : -1});
        }
        m_lastDueUs = due;
    } else {
        // Starting no earlier than m_lastDueUs keeps a new reply behind whatever is already
        // queued.
        qint64 due = qMax(startUs, m_lastDueUs);
        if (m_chunkSize <= 0 || text.size() <= m_chunkSize) {
            m_output.push_back({due, text, false, turn});
        } else {
            for (qsizetype pos = 0; pos < text.size(); pos += m_chunkSize) {
                m_output.push_back({due, text.mid(pos, m_chunkSize), false,
                                    pos + m_chunkSize >= text.size() ? turn : -1});
                due += gapUs;
            }
            // The step after the last chunk is undone, so m_lastDueUs is the last chunk's time: 10
            // bytes in chunks of 4 with a 5 ms gap go out at d, d + 5000 and d + 10000, ending at
            // d + 10000.
            due -= gapUs;
        }
        m_lastDueUs = due;
    }
    // Stable sort keeps equal due times in queue order, while delayed unsolicited text may end up
    // behind later replies.
    std::stable_sort(m_output.begin(), m_output.end(),
                     [](const Output &a, const Output &b) { return a.dueUs < b.dueUs; });
    return m_lastDueUs;
}

void FakeRadio::flushDueOutput()
{
    for (;;) {
        QByteArray bytes;
        {
            std::lock_guard lock(m_mutex);
            if (m_output.empty())
                return;
            const Output &next = m_output.front();
            const qint64 now = nowUs();
            // A paced byte waits for both its own due time and the previous byte's departure.
            if (next.dueUs > now || (next.paced && m_outputFreeUs > now))
                return;
            if (next.paced) {
                // The line keeps its rate: each byte takes one byte time
                // after the one before. When this thread was held up, the
                // bytes whose time has come go out at once, as a serial
                // driver hands over what its line has delivered meanwhile;
                // none goes out before its time, and the line is not slowed.
                const qint64 started = qMax(next.dueUs, m_outputFreeUs);
                // Example: a byte due at 6042 with the line free at 5000 starts at 6042, and the
                // line is busy until 7084; if the thread wakes late at 9000, a next byte due at
                // 7084 goes out at once.
                m_outputFreeUs = started + m_byteUs;
            }
            bytes = next.bytes;
            // The serial number is turned back into an index; turns removed by clearLog() fall
            // outside the range and are left alone.
            const qint64 turn = next.turn - m_turnBase;
            if (turn >= 0 && turn < m_turns.size())
                m_turns[turn].replySentUs = now;
            m_output.pop_front();
        }
        // The write happens without the lock, so a slow write does not hold up the test thread.
        writeOut(bytes);
    }
}

void FakeRadio::writeOut(const QByteArray &bytes)
{
    const int fd = m_master >= 0 ? m_master : m_client;
    if (fd < 0)
        return; // nobody connected: the text is lost, as on a real line
    qsizetype done = 0;
    // The loop repeats after partial writes and interrupts; any other error drops the rest of the
    // bytes.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        done += n;
    }
}

// ---- settings ----

void FakeRadio::setMode(Mode mode) { std::lock_guard lock(m_mutex); m_mode = mode; }
FakeRadio::Mode FakeRadio::mode() const { std::lock_guard lock(m_mutex); return m_mode; }
void FakeRadio::setIdentifyMain(const QByteArray &reply) { std::lock_guard lock(m_mutex); m_identifyMain = reply; }
void FakeRadio::setIdentifyBootLoader(const QByteArray &reply) { std::lock_guard lock(m_mutex); m_identifyBootLoader = reply; }
void FakeRadio::setRevision(const QByteArray &revision) { std::lock_guard lock(m_mutex); m_revision = revision; }
void FakeRadio::setSerial(const QByteArray &serial) { std::lock_guard lock(m_mutex); m_serial = serial; }
void FakeRadio::setReply(const QByteArray &command, const QByteArray &reply) { std::lock_guard lock(m_mutex); m_replies.insert(command, reply); }
void FakeRadio::clearReplies() { std::lock_guard lock(m_mutex); m_replies.clear(); }
void FakeRadio::setDelay(int ms) { std::lock_guard lock(m_mutex); m_delayMs = ms; }
void FakeRadio::setDelayFor(const QByteArray &prefix, int ms) { std::lock_guard lock(m_mutex); m_delayFor.insert(prefix, ms); }
void FakeRadio::setSplit(int chunkSize, int gapMs) { std::lock_guard lock(m_mutex); m_chunkSize = chunkSize; m_gapMs = gapMs; }
void FakeRadio::setLineRate(bool on) { setByteIntervalUs(on ? kLineRateByteUs : 0); }
// A negative byte time is stored as 0, which turns pacing off.
void FakeRadio::setByteIntervalUs(int us) { std::lock_guard lock(m_mutex); m_byteUs = qMax(0, us); }
int FakeRadio::byteIntervalUs() const { std::lock_guard lock(m_mutex); return m_byteUs; }
void FakeRadio::setGarble(bool on) { std::lock_guard lock(m_mutex); m_garble = on; }
void FakeRadio::setPrefix(const QByteArray &text) { std::lock_guard lock(m_mutex); m_prefix = text; }

void FakeRadio::setFailCount(const QByteArray &prefix, int count, Failure failure)
{
    std::lock_guard lock(m_mutex);
    // Rules are added, never replaced: a second rule for the same prefix applies only after the
    // first one's count runs out.
    m_fails.push_back({prefix, count, failure});
}

void FakeRadio::setCommandHook(CommandHook hook) { std::lock_guard lock(m_mutex); m_commandHook = std::move(hook); }
void FakeRadio::setRawHook(RawHook hook) { std::lock_guard lock(m_mutex); m_rawHook = std::move(hook); }

void FakeRadio::sendUnsolicited(const QByteArray &text, int delayMs)
{
    {
        std::lock_guard lock(m_mutex);
        // Turn -1 means unsolicited text never appears in turns(); wake() makes run() recompute
        // its timeout for the new entry.
        queueOutput(text, nowUs() + qint64(delayMs) * 1000);
    }
    wake();
}

void FakeRadio::disconnectClient()
{
    {
        std::lock_guard lock(m_mutex);
        m_dropClient = true;
    }
    wake();
}

quint8 FakeRadio::eeprom(int bank, int address) const
{
    std::lock_guard lock(m_mutex);
    // Index is bank * 256 + address, and at() throws for indexes past the 65536 bytes.
    return m_eeprom.at(size_t(bank) * 256 + size_t(address));
}

void FakeRadio::setEeprom(int bank, int address, quint8 value)
{
    std::lock_guard lock(m_mutex);
    m_eeprom.at(size_t(bank) * 256 + size_t(address)) = value;
}

quint8 FakeRadio::patternByte(int bank, int address)
{
    // Since 7 is odd, address * 7 covers all 256 values as the address runs over 0-255; the bank
    // adds an offset. Bank 1 address 0 gives 64, and bank 0 address 1 gives 10.
    return static_cast<quint8>((address * 7 + bank * 61 + 3) & 0xFF);
}

void FakeRadio::fillPattern(int firstBank, int lastBank)
{
    std::lock_guard lock(m_mutex);
    for (int bank = firstBank; bank <= lastBank; ++bank)
        for (int address = 0; address < 256; ++address)
            m_eeprom.at(size_t(bank) * 256 + size_t(address)) = patternByte(bank, address);
}

QByteArray FakeRadio::eepromBank(int bank) const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy of the 256 bytes starting at bank * 256.
    return QByteArray(reinterpret_cast<const char *>(m_eeprom.data()) + size_t(bank) * 256, 256);
}

QList<FakeRadio::Command> FakeRadio::received() const { std::lock_guard lock(m_mutex); return m_log; }
QList<FakeRadio::Turn> FakeRadio::turns() const { std::lock_guard lock(m_mutex); return m_turns; }

QList<QByteArray> FakeRadio::commands() const
{
    std::lock_guard lock(m_mutex);
    QList<QByteArray> list;
    for (const Command &c : m_log)
        list << c.text;
    return list;
}

QByteArray FakeRadio::rawReceived() const { std::lock_guard lock(m_mutex); return m_raw; }

void FakeRadio::clearLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
    m_raw.clear();
    // The base moves past the cleared turns, so replies still queued for them find no turn when
    // they go out.
    m_turnBase += m_turns.size();
    m_turns.clear();
}

bool FakeRadio::waitForCommands(int count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // The predicate compares against m_log, which clearLog() empties, so the count starts over
    // after each clear; spurious wakeups are covered by rechecking the predicate.
    return m_logChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return m_log.size() >= count; });
}
