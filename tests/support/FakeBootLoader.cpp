/*
 * Simulates the radio's boot loader as a state machine driven by two FakeRadio hooks: the command
 * hook catches "LD;" in the main firmware, and the raw hook handles the "D" handshake and the
 * block phase. Timed changes happen on demand: each hook call first runs advance(), which compares
 * the radio's clock with m_changeAt. Each complete 68-byte group goes to completeGroup(), which
 * checks the block, writes the McuImage and picks the one-character answer. All state sits behind
 * m_mutex, which the hooks and accessors take; advance and completeGroup expect it to be held
 * already.
 */
#include "support/FakeBootLoader.h"

#include <cstring>

FakeBootLoader::FakeBootLoader(FakeRadio &radio) : m_radio(radio)
{
    // The flash starts erased, with every byte 0xFF.
    m_image.fill(0xFF);
    m_radio.setRawHook([this](const QByteArray &input, QByteArray &reply) { return rawHook(input, reply); });
    m_radio.setCommandHook([this](const QByteArray &command) { return commandHook(command); });
}

FakeBootLoader::~FakeBootLoader()
{
    m_radio.setRawHook(nullptr);
    m_radio.setCommandHook(nullptr);
}

void FakeBootLoader::startInBootLoader()
{
    std::lock_guard lock(m_mutex);
    m_state = State::Waiting;
    m_radio.setMode(FakeRadio::Mode::BootLoader);
}

FakeBootLoader::State FakeBootLoader::state() const
{
    std::lock_guard lock(m_mutex);
    return m_state;
}

void FakeBootLoader::advance()
{
    // Only the three timed states move, e.g. after "LD;" at 1000 ms with the default 300 ms delay,
    // the first hook call at or after 1300 ms enters the boot loader.
    if ((m_state == State::Starting || m_state == State::Restarting || m_state == State::PowerCycle)
        && m_radio.nowMs() >= m_changeAt) {
        // Starting and PowerCycle both end in the waiting boot loader; Restarting ends in the main
        // firmware with the configured revision.
        if (m_state != State::Restarting) {
            m_state = State::Waiting;
            m_radio.setMode(FakeRadio::Mode::BootLoader);
        } else {
            m_state = State::Main;
            m_radio.setRevision(m_restartRevision);
            m_radio.setMode(FakeRadio::Mode::Main);
        }
    }
}

std::optional<QByteArray> FakeBootLoader::commandHook(const QByteArray &command)
{
    std::lock_guard lock(m_mutex);
    advance();
    // The empty answer consumes "LD;" silently; every other command, and "LD;" outside the main
    // firmware, falls through as nullopt.
    if (m_state == State::Main && command == "LD;") {
        m_state = State::Starting;
        m_changeAt = m_radio.nowMs() + m_startDelayMs;
        m_radio.setMode(FakeRadio::Mode::Silent);
        return QByteArray();
    }
    return std::nullopt;
}

int FakeBootLoader::rawHook(const QByteArray &input, QByteArray &reply)
{
    std::lock_guard lock(m_mutex);
    advance();
    // The return value counts the input bytes taken here; 0 lets the radio's ';' parser have them.
    switch (m_state) {
    case State::Main:
    case State::Starting:
    case State::Restarting:
        return 0; // the ";" parser (silent while the radio starts)
    case State::Silent:
    case State::PowerCycle:
        return int(input.size());
    case State::Waiting:
        // A 'D' starts the block phase unless ';' follows it, which would make it the command
        // "D;".
        if (input.at(0) == 'D' && (input.size() == 1 || input.at(1) != ';')) {
            reply = m_echo;
            ++m_echoes;
            m_state = State::Blocks;
            m_group.clear();
            m_groupSeen = 0;
            return 1;
        }
        if (input.contains(';'))
            return 0; // a command: "I;" is answered, the rest ignored
        // Up to three bytes led by a capital letter are left untaken, since more of a command may
        // still arrive.
        if (input.size() < 4 && input.at(0) >= 'A' && input.at(0) <= 'Z')
            return 0; // maybe the start of a command
        return 1;    // noise
    case State::Blocks:
        break;
    }

    // After a refused end block: one "N" for every byte.
    if (m_refusingAll) {
        ++m_refusals;
        reply = "N";
        return 1;
    }

    // Block phase: take everything, one byte at a time.
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (m_state != State::Blocks) {
            if (m_state == State::Silent)
                return int(input.size());
            return int(i); // the rest goes to the boot loader, waiting
        }
        // This triggers only at the first byte of a group, once m_accepted reaches the chosen
        // block; resetting m_powerCycleAt makes it happen once.
        if (m_groupSeen == 0 && m_accepted == m_powerCycleAt) {
            m_powerCycleAt = -1;
            m_state = State::PowerCycle;
            m_changeAt = m_radio.nowMs() + m_startDelayMs;
            m_radio.setMode(FakeRadio::Mode::Silent);
            m_group.clear();
            return int(input.size()); // the bytes in flight are lost
        }
        ++m_groupSeen;
        // The first 10 bytes of the chosen block pass, and later bytes are dropped until
        // m_dropCount runs out. Dropped bytes count in m_groupSeen but not in m_group, so bytes
        // that follow complete the group.
        if (m_accepted == m_dropBlock && m_dropCount > 0 && m_groupSeen > 10) {
            --m_dropCount;
            if (m_dropCount == 0)
                m_dropBlock = -1;
            continue; // lost on the line
        }
        m_group += input.at(i);
        if (m_group.size() == BootBlock::Length) {
            // One answer per group, timed at the group's last byte: the rest
            // of the input comes back in the next call.
            reply = completeGroup();
            return int(i + 1);
        }
    }
    return int(input.size());
}

QByteArray FakeBootLoader::completeGroup()
{
    BootBlock::Block block{};
    std::memcpy(block.data(), m_group.constData(), BootBlock::Length);
    m_group.clear();
    m_groupSeen = 0;
    m_groups.append(block);
    // A silent group is still recorded in m_groups but gets no answer, and from then on the raw
    // hook swallows all input.
    if (m_silentFrom >= 0 && m_accepted >= m_silentFrom) {
        m_state = State::Silent;
        return {};
    }
    const bool sound = BootBlock::SumsToZero(block);
    // m_accepted does not grow on a refusal, so the resent block keeps the same number.
    if (sound && block[66] == 0 && m_accepted == m_refuseBlock && m_refuseTimes > 0) {
        --m_refuseTimes;
        ++m_refusals;
        return "N";
    }
    if (sound && block[66] == 0) {
        // Bytes 64 and 65 form a little-endian address, e.g. 0x00 and 0x08 give 0x0800.
        const quint32 address = quint32(block[64]) | quint32(block[65]) << 8;
        for (int i = 0; i < BootBlock::DataLength; ++i)
            m_image.set(address + quint32(i), block[size_t(i)]);
        ++m_accepted;
        return m_lowerCase ? "a" : "A";
    }
    if (sound && block[66] == BootBlock::EndMark && m_refuseEnd) {
        m_refusingAll = true;
        ++m_refusals;
        return "N";
    }
    if (sound && block[66] == BootBlock::EndMark) {
        // The end block's first two bytes are placed in a copy; the image takes the copy only if
        // its word sum is then zero, so a failed check leaves the flash unchanged and ends in "N".
        McuImage check = m_image;
        check.set(BootBlock::FirstAddress, block[0]);
        check.set(BootBlock::FirstAddress + 1, block[1]);
        if (BootBlock::ImageWordSum(check) == 0) {
            m_image = check;
            m_endAccepted = true;
            m_endAcceptedAtMs = m_radio.nowMs();
            // The radio stays silent for the restart delay; after it, advance() switches to the
            // main firmware.
            m_state = State::Restarting;
            m_changeAt = m_radio.nowMs() + m_restartDelayMs;
            m_radio.setMode(FakeRadio::Mode::Silent);
            return m_lowerCase ? "b" : "B";
        }
    }
    // Bad sums, any other byte-66 mark and failed end checks all end here.
    ++m_refusals;
    return "N";
}

// Each setter takes the lock, so it can change behaviour while the radio thread runs the hooks.
void FakeBootLoader::setStartDelayMs(int ms) { std::lock_guard lock(m_mutex); m_startDelayMs = ms; }
void FakeBootLoader::setRestartDelayMs(int ms) { std::lock_guard lock(m_mutex); m_restartDelayMs = ms; }
void FakeBootLoader::setRestartRevision(const QByteArray &r) { std::lock_guard lock(m_mutex); m_restartRevision = r; }
void FakeBootLoader::setEcho(const QByteArray &echo) { std::lock_guard lock(m_mutex); m_echo = echo; }
void FakeBootLoader::setLowerCaseAcks(bool on) { std::lock_guard lock(m_mutex); m_lowerCase = on; }
void FakeBootLoader::dropBytes(int block, int count)
{
    std::lock_guard lock(m_mutex);
    m_dropBlock = block;
    m_dropCount = count;
}
void FakeBootLoader::refuseBlock(int block, int times)
{
    std::lock_guard lock(m_mutex);
    m_refuseBlock = block;
    m_refuseTimes = times;
}
void FakeBootLoader::silentFrom(int block) { std::lock_guard lock(m_mutex); m_silentFrom = block; }
void FakeBootLoader::powerCycleAt(int block) { std::lock_guard lock(m_mutex); m_powerCycleAt = block; }
void FakeBootLoader::refuseEndBlock() { std::lock_guard lock(m_mutex); m_refuseEnd = true; }

// Each getter returns its value read under the lock.
McuImage FakeBootLoader::image() const { std::lock_guard lock(m_mutex); return m_image; }
QList<BootBlock::Block> FakeBootLoader::groups() const { std::lock_guard lock(m_mutex); return m_groups; }
int FakeBootLoader::acceptedBlocks() const { std::lock_guard lock(m_mutex); return m_accepted; }
int FakeBootLoader::refusals() const { std::lock_guard lock(m_mutex); return m_refusals; }
bool FakeBootLoader::endAccepted() const { std::lock_guard lock(m_mutex); return m_endAccepted; }
int FakeBootLoader::echoes() const { std::lock_guard lock(m_mutex); return m_echoes; }
qint64 FakeBootLoader::endAcceptedAtMs() const { std::lock_guard lock(m_mutex); return m_endAcceptedAtMs; }
