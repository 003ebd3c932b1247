#pragma once
// Macros 1 to 8 in the radio's EEPROM, without any window or link: where each
// one lives, the bytes a send writes into its slot, the "ER" reads of the four
// banks, the "EW" writes of one slot and what their read-back shows, and the
// decoding of a slot. The one-byte "LDPR"/"LDPW" commands of the byte-wise path are PromIO's
// (its ranges hold every address of banks 0x75 to 0x78).
//
// Two macros share one bank of 256 bytes; each has a slot of 128 bytes:
//   macro n (1..8): bank 0x75 + (n - 1) / 2, address 128 * ((n - 1) % 2)
//   slot bytes 0..6   caption, padded with spaces
//   slot byte  7      0x00
//   slot bytes 8..    text of at most 119 characters, then 0x00
// A read ends each field at the first 0x00 or 0xFF (an erased byte).
//
// Only printable ASCII (0x20 to 0x7E) goes to the radio, one byte a
// character, and slot data never exceeds the 128 bytes of its slot.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace MacroSlots {

constexpr int kMacros = 8;            // macros 1 to 8 live in the radio
constexpr int kSlotSize = 128;
constexpr int kCaptionLength = 7;     // caption characters in a slot
constexpr int kTextLength = 119;      // text characters in a slot
constexpr int kTextOffset = 8;        // slot byte of the text's first character
constexpr int kChunk = 64;            // bytes of one "ER" or "EW" command
constexpr quint8 kFirstBank = 0x75;

struct Location {
    quint8 bank = 0;
    quint8 address = 0;
    bool operator==(const Location &) const = default;
};

// The slot of the macro in row (0 to 7; row i holds macro i + 1).
Location SlotOf(int row);
// Where byte c (0 to 119) of the row's text lies: slot byte 8 + c.
Location TextByteOf(int row, int c);

// --- characters ---
// Printable ASCII: what a radio row may hold.
bool IsStorable(QChar c);
bool IsStorable(const QString &text);
// Upper case for a to z only; every other character stays as it is, so the
// length never changes.
QString AsciiUpper(const QString &text);
// Without line breaks, tabs and other control characters.
QString StripControls(const QString &text);
// The character a byte read from the radio shows as: the byte itself when it
// is printable ASCII, else "?".
QChar CharOfByte(quint8 byte);

// --- preparing a send ---
// The caption that an empty label of the row gets: "Macro 1" to "Macro 8".
QString FillCaption(int row);
// A label as a send stores it: blanks at its end removed, a to z upper-cased.
QString UpcaseCaption(const QString &label);
// The bytes a send writes into a slot: the caption part (taken whole, or its
// first 7 characters when it has 6 or more once trimmed), padded with spaces
// to 7 and ended by 0x00, then the text part (whole, or its first 119
// characters when it has 118 or more once trimmed), all upper-cased, and a
// final 0x00: 9 to 128 bytes. Empty when a part is longer than its slot room
// or holds a character that is not printable ASCII.
QByteArray SlotData(const QString &caption, const QString &text);

// One block of a slot write: count bytes at bank/address.
struct Block {
    quint8 bank = 0;
    quint8 address = 0;
    QByteArray data;
    bool operator==(const Block &) const = default;
};
// The slot data of the row cut into blocks of at most 64 bytes from the
// slot's start (one block up to 64 bytes, two up to 128). Empty when the data
// is empty or longer than a slot.
QList<Block> WritePlan(int row, const QByteArray &slotData);
QByteArray WriteCommand(const Block &block);      // the "EW" command
QByteArray ReadBackCommand(const Block &block);   // the "ER" of the same bytes

// What reading a written slot back shows. The read-back decides, not the
// replies to the writes: a reply says nothing about what the radio stored.
enum class SlotCheck {
    Written,     // every block reads back as it was sent
    Differs,     // a block reads back otherwise: the slot may be incomplete
    Unchecked,   // a block could not be read back (and none differs)
};
// readBack[n] is what the last read-back of block n found (empty: it could
// not be read; EepromWrite::Outcome::held of the slot's write); a block
// without an entry counts as not read back.
SlotCheck CheckReadBack(const QList<Block> &blocks, const QList<QByteArray> &readBack);

// --- reading ---
// One "ER" command of the read: 64 bytes of a bank.
struct Chunk {
    quint8 bank = 0;
    quint8 address = 0;
    quint8 count = 0;
    QByteArray command;
};
// The sixteen reads of macros 1 to 8, bank 0x75 to 0x78, four chunks a bank.
QList<Chunk> ReadPlan();
// The chunks of the row's slot (two of the plan's).
QList<Chunk> ReadPlanOf(int row);

struct Macro {
    QString caption;
    QString text;
    bool operator==(const Macro &) const = default;
};
// A slot's 128 bytes as a read shows them: the caption from bytes 0 to 6 up to
// the first 0x00 or 0xFF, blanks trimmed; the text from bytes 8 to 127 up to
// the first 0x00 or 0xFF, untrimmed. Other bytes that are not printable
// ASCII show as "?".
Macro DecodeSlot(const QByteArray &slot);

// --- messages ---
// "Macro 3" or "Macros 3, 4 and 7" (numbers are macro numbers).
QString MacroNames(const QList<int> &macros);
QString ReadFailureMessage(const QList<int> &macros);

// The macros of a send that did not end as written, by what is known of them.
struct WriteProblems {
    QList<int> notWritten;   // nothing of the macro was sent
    QList<int> differs;      // read back otherwise than sent: may be incomplete
    QList<int> unchecked;    // sent, but could not be read back to check it
    QList<int> refused;      // of the two above, those whose slot stopped at a
                             // write the radio refused ("?;")
    bool isEmpty() const { return notWritten.isEmpty() && differs.isEmpty() && unchecked.isEmpty(); }
};
// One box for them all: "Macro Write Error!", the writes the radio refused,
// then a paragraph for each kind.
QString WriteProblemsMessage(const WriteProblems &problems);

} // namespace MacroSlots
