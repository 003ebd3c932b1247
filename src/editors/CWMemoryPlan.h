#pragma once
// The six CW memories in bank 3 of the radio's EEPROM, without any window:
// the "ER" read of one memory and its decoding, and the plan of the one-byte
// "EW" writes that a save needs.
//
// Memory i (0 to 5, shown as M1 to M6) owns addresses 40 i to 40 i + 39 and
// is stored back to front: character k at address 40 i + 39 - k, then the
// terminator 0xCC when the text is shorter than 40 characters.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace CWMemoryPlan {

constexpr int kMemories = 6;
constexpr int kMemoryBytes = 40;
constexpr quint8 kBank = 3;

using Texts = std::array<QString, kMemories>;
using Flags = std::array<bool, kMemories>;
// The bytes of one memory in text order (index k = character k), as read:
// up to and including the first 0xCC or 0xFF, zeros after it (behind the
// memory's end).
using MemoryBytes = std::array<quint8, kMemoryBytes>;

// The address of character k of memory i.
constexpr int Address(int memory, int k) { return kMemoryBytes * memory + kMemoryBytes - 1 - k; }

// "ER" + bank 3 + address 40 i + count 40 + checksum + ";".
QByteArray ReadCommand(int memory);
// The 40 bytes of memory's addresses, in address order, in the reply to
// ReadCommand(memory); nothing when the reply does not check out.
std::optional<QByteArray> ReplyData(int memory, const QByteArray &command, const QByteArray &reply);
// The bytes of a memory from the 40 bytes of its addresses (data, in address
// order, as a read returns them); all zeros (not known) when data is not 40
// bytes.
MemoryBytes FromData(const QByteArray &data);
// The text of a memory's bytes: the characters before the first 0xCC or 0xFF.
QString MemoryText(const MemoryBytes &bytes);

// Whether a memory read as original now holds a different text: the texts
// as they stand differ, letter case aside. Trailing blanks count: a blank
// the radio holds at the end (a pause) and deleted in the field is a change,
// and so is a blank typed at the end.
bool MemoryChanged(const QString &original, const QString &current);

// Whether a memory that was read has changed, or holds in the radio what an
// unanswered write left there (unknown: whatever the field shows is unsaved).
bool HasUnsavedChanges(const Texts &originals, const Texts &currents, const Flags &read,
                       const Flags &unknown = {});

struct ByteWrite {
    int memory = 0;
    int address = 0;
    quint8 value = 0;
    // The one-byte "EW" command of this write.
    QByteArray command() const;
};

struct WritePlan {
    // The first memory whose stored text exceeds 40 characters, or -1. When
    // set, the plan holds no writes: nothing may be written.
    int tooLong = -1;
    // Characters written (terminators not counted).
    int changed = 0;
    // In order M1 to M6; within a memory its characters from the first,
    // then its terminator when it is shorter than 40 characters.
    QList<ByteWrite> writes;
    // Per memory the save stores (changed or unknown), the bytes it is to
    // hold once written, in text order: its codes, then the terminator when
    // it is shorter than 40 characters; empty for the others.
    std::array<QByteArray, kMemories> memories;
};

// The writes that store the current texts over the bytes the radio holds.
// Only a memory that was read is written, and only when it has changed
// (MemoryChanged of the text of its bytes) or is unknown.
//
// A memory stores the text shown without its trailing blanks; leading blanks
// are stored (a word space at the start is a pause), so character k of the
// text is character k of the memory. The text shown is set against the text
// of the bytes around the edit: the start the two have in common and the end
// they have in common (letter case aside). Every character outside the edited
// span between them stands for the byte the radio holds there, before the
// edit at its place and after it moved by the change of length, whatever
// code that byte is (one without a character, 0x00 among them, included);
// the characters in the span are encoded. A trailing blank that so stands
// for a code without a character is that code and stays (with the blanks
// before it) like any character; a word space at the end still goes. Then:
// - a changed memory is written where a byte differs from the byte read at
//   its address, then the terminator when the text is shorter than 40
//   characters and 0xCC does not already stand at its place;
// - an unknown memory (an unanswered write may have been stored or not) is
//   written whole: every byte and the terminator.
// A memory that was not read is never written: its contents are unknown.
WritePlan PlanWrites(const std::array<MemoryBytes, kMemories> &bytesRead, const Texts &currents,
                     const Flags &read, const Flags &unknown = {});


} // namespace CWMemoryPlan
