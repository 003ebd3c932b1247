#pragma once
// The test radio's boot loader, plugged into a FakeRadio through its hooks.
//
// Main firmware: "LD;" gets no reply; a moment later the boot loader runs
// (until then the radio is silent). Boot loader, waiting: "I;" is answered
// with the boot loader's identification ("zp4;"), a "D" is echoed and starts
// the block phase; other bytes are dropped. Block phase: every complete group
// of 68 bytes is one block and gets one character: "A" when its bytes sum to 0
// and byte 66 is 0 (the 64 bytes are stored at the block's address), "B" for
// an end block (byte 66 = 2) when the image's words from 0x0800 up, with the
// end block's word at 0x0800, sum to 0, and "N" otherwise. Fill bytes that
// complete a short block make such a group too. After "B" the radio restarts
// into its main firmware and reports the loaded revision.
//
// Faults: bytes of a block lost on the line, a block refused n times, silence
// from block n on, a power cycle at block n (back in the boot loader, waiting),
// an end block refused.
//
// All of it runs on the radio's thread; the settings may be changed while it
// runs.
#include "firmware/McuImage.h"
#include "support/FakeRadio.h"

#include <QByteArray>
#include <QList>

#include <mutex>

class FakeBootLoader {
public:
    enum class State { Main, Starting, Waiting, Blocks, Restarting, PowerCycle, Silent };

    // Installs the hooks; the radio keeps its mode (main firmware by default).
    explicit FakeBootLoader(FakeRadio &radio);
    // Removes the hooks.
    ~FakeBootLoader();
    FakeBootLoader(const FakeBootLoader &) = delete;
    FakeBootLoader &operator=(const FakeBootLoader &) = delete;

    // The radio is in its boot loader, waiting for "D".
    void startInBootLoader();
    State state() const;

    // --- behaviour ---
    void setStartDelayMs(int ms);                 // "LD;" to boot loader (default 300)
    void setRestartDelayMs(int ms);               // "B" to main firmware (default 1000)
    void setRestartRevision(const QByteArray &r); // reported after the restart (default "01.08")
    void setEcho(const QByteArray &echo);         // answer to "D" (default "D"; empty = none)
    void setLowerCaseAcks(bool on);               // "a" and "b" instead of "A" and "B"

    // --- faults (block n counts the data blocks accepted so far) ---
    // The first time block n is sent, count of its bytes are lost on the line.
    void dropBytes(int block, int count);
    // Block n is answered "N" the first times it arrives complete.
    void refuseBlock(int block, int times);
    // From block n on the boot loader answers nothing at all.
    void silentFrom(int block);
    // When block n starts to arrive the radio is switched off and on: deaf
    // for the start delay, then in its boot loader, waiting for "D" (the
    // bytes in flight are lost).
    void powerCycleAt(int block);
    // The end block is refused ("N"), and from then on every byte that
    // arrives is answered "N" (fill bytes too).
    void refuseEndBlock();

    // --- what arrived ---
    McuImage image() const;                 // flash content (0xFF at start)
    QList<BootBlock::Block> groups() const; // every complete 68-byte group, in order
    int acceptedBlocks() const;             // data blocks answered "A"
    int refusals() const;                   // groups answered "N"
    bool endAccepted() const;               // an end block answered "B"
    int echoes() const;                     // "D" handshakes answered
    qint64 endAcceptedAtMs() const;         // when "B" was given, radio's clock (-1: not yet)

private:
    int rawHook(const QByteArray &input, QByteArray &reply);
    std::optional<QByteArray> commandHook(const QByteArray &command);
    void advance(); // timed state changes, with m_mutex held
    QByteArray completeGroup(); // with m_mutex held

    FakeRadio &m_radio;
    mutable std::mutex m_mutex;
    State m_state = State::Main;
    qint64 m_changeAt = 0;
    int m_startDelayMs = 300;
    int m_restartDelayMs = 1000;
    QByteArray m_restartRevision = "01.08";
    QByteArray m_echo = "D";
    bool m_lowerCase = false;

    int m_dropBlock = -1, m_dropCount = 0;
    int m_refuseBlock = -1, m_refuseTimes = 0;
    int m_silentFrom = -1;
    int m_powerCycleAt = -1;
    bool m_refuseEnd = false;
    bool m_refusingAll = false; // after a refused end block
    qint64 m_endAcceptedAtMs = -1;

    McuImage m_image;
    QByteArray m_group;
    int m_groupSeen = 0; // bytes of the current block seen on the line (lost ones too)
    QList<BootBlock::Block> m_groups;
    int m_accepted = 0;
    int m_refusals = 0;
    bool m_endAccepted = false;
    int m_echoes = 0;
};
