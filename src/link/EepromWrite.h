#pragma once
// Writes into the radio's EEPROM that are known, not assumed: the editors,
// the radio macro send and the configuration restore all write through here.
//
// The radio's reply to an "EW" command has no fixed form, so it only paces
// the writes (the next one goes out once the radio has answered the one
// before). What a write stored is learnt by reading the span back with "ER",
// whose reply is checksummed: bytes that differ are written again and read
// again, within the tries. What a caller keeps as the radio's bytes, and
// what it tells the owner, comes from that read-back.
//
// Writing the same bytes to the same place again is harmless, so a reply
// lost on the line costs one more try of that write, not the whole save.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <functional>

namespace EepromWrite {

// Tries of one write, of one read of the read-back, and rounds of writes
// and read-back of a block.
constexpr int kTries = 3;
// Bytes of one read-back "ER" command at most.
constexpr int kReadBytes = 64;
// Bytes of one "EW" command at most.
constexpr int kWriteBytes = 64;

// One exchange of a command and its reply (empty: no answer).
using Exchange = std::function<QByteArray(const QByteArray &command)>;

// Sends the "EW" command until the radio answers it (EWReplyAnswered: "?;"
// and the late answer to an earlier write do not count), at most kTries
// times, through exchange (the shared exchange when none is given); *reply
// (when given) gets the last reply. True when it was answered.
bool Send(const QByteArray &command, QByteArray *reply = nullptr, const Exchange &exchange = {});

// Reads count bytes at bank/address with "ER" (in reads of at most
// kReadBytes, each tried up to tries times until its reply is whole and
// correctly summed). Empty when a read got no such reply.
QByteArray Read(quint8 bank, quint8 address, int count, int tries = kTries, const Exchange &exchange = {});

// A span of the EEPROM and the bytes it is to hold.
struct Span {
    quint8 bank = 0;
    quint8 address = 0;
    QByteArray data;
};

// What the writes of a block left in the radio.
struct Outcome {
    // Per span, the bytes the last read-back found there; empty when that
    // span could not be read back.
    QList<QByteArray> held;
    // Every span was read back holding its data.
    bool written = false;
    // Every write went out and was answered; false when a write got no
    // answer with all its tries (the radio stopped answering).
    bool answered = true;
    // A write was refused: the radio answered it "?;" (then answered is
    // false too).
    bool refused = false;
    // Every span was read back (what the radio holds is known).
    bool known() const;
};

struct Options {
    Exchange exchange;              // the shared exchange when none is given
    bool byteWise = false;          // a byte that differs is written again alone
    std::function<void()> written;  // after each of the block's own writes is answered
};

// Sends writes (the "EW" commands that put the spans' data into the radio,
// in order), then reads every span back and compares. The bytes that differ
// are written again ("EW" over each run of them, or byte by byte) and read
// again, kTries rounds in all. After a write that gets no answer no further
// write goes out; the spans are then read once (one try each) to learn what
// the radio holds. A span that cannot be read ends the block: it and the
// spans behind it are held empty (not known), whatever an earlier round read
// there. Nothing stops a block once begun: Cancel, a close and a quit wait
// for its read-back.
Outcome WriteBlock(const QList<QByteArray> &writes, const QList<Span> &spans, const Options &options = {});

// The "EW" commands that write again the bytes where held differs from data
// (span.data), at span's place: one over each run of differing bytes (at
// most kWriteBytes a command), or one a byte when byteWise.
QList<QByteArray> Rewrites(const Span &span, const QByteArray &held, bool byteWise);

} // namespace EepromWrite
