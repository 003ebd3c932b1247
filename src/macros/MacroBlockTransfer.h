#pragma once
// The block transfer of macros 1 to 8 with the radio, which the radio macro
// editor's Read and Send buttons run.
//
// Read: the four banks 0x75 to 0x78 in "ER" chunks of 64 bytes, two slots a
// bank; a chunk is tried again when its reply is refused. A slot whose
// chunks were both read fills its row; a slot that could not be read leaves
// its row as it was and is named in the result.
//
// Send: each of rows 1 to 8 is one block of the shared EEPROM write
// (EepromWrite::WriteBlock, through the editor's exchange): its "EW" blocks
// of at most 64 bytes, each paced by the radio's answer, then the slot read
// back with "ER", and what differs written again within the tries. The
// read-back decides what the owner is told of each slot (MacroSlots::
// CheckReadBack): written, differing (it may be incomplete) or not checked;
// of one not written the owner is also told when the radio refused its
// write ("?;"), which ends the slot's writes.
//
// Cancel is looked at before each bank of a read and each row of a send, so
// the bank or row in progress finishes. A quit (Events::stopAsked) ends a
// read after the exchange in progress and a send after the slot in progress:
// every block of a slot goes out once begun, and the slot is read back.
#include "macros/MacroSlots.h"
#include "macros/MacroTransfer.h"

#include <QByteArray>
#include <QList>

class MacroBlockTransfer {
public:
    explicit MacroBlockTransfer(MacroTransfer::Rows &rows) : m_rows(rows) {}

    // Tries of one "ER" chunk of a read before its macro counts as unreadable.
    static constexpr int kChunkTries = 3;

    // Reads macros 1 to 8 into the rows; the macros (1 to 8) whose slot could
    // not be read, in order.
    QList<int> Read();
    // Sends the rows' macros into their slots; the macros that did not end as
    // written, by what is known of them.
    MacroSlots::WriteProblems Send();

    // One "ER" chunk with its tries: the data, or empty when every reply was
    // refused (no further try once the program quits).
    static QByteArray ReadChunk(quint8 bank, quint8 address, quint8 count);
    // The slot of row, its 128 bytes; empty when a chunk could not be read.
    static QByteArray ReadSlot(int row);
    // Writes the blocks of one slot and reads them back: what the radio
    // holds of them; *refused (when given) says whether the radio refused a
    // write.
    static MacroSlots::SlotCheck SendSlot(const QList<MacroSlots::Block> &blocks, bool *refused = nullptr);

private:
    MacroTransfer::Rows &m_rows;
};
