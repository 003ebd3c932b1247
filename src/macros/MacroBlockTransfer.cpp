#include "macros/MacroBlockTransfer.h"

#include "link/EepromWrite.h"
#include "platform/Events.h"

QByteArray MacroBlockTransfer::ReadChunk(quint8 bank, quint8 address, quint8 count)
{
    for (int attempt = 0; attempt < kChunkTries; ++attempt) {
        const QByteArray data = EepromWrite::Read(bank, address, count, 1, MacroTransfer::SendCommandGetResponse);
        if (!data.isEmpty())
            return data;
        if (Events::stopAsked())
            break;
    }
    return {};
}

QByteArray MacroBlockTransfer::ReadSlot(int row)
{
    QByteArray slot;
    for (const MacroSlots::Chunk &chunk : MacroSlots::ReadPlanOf(row)) {
        // A read leaves nothing half done in the radio: a quit ends it here.
        const QByteArray data = Events::stopAsked() ? QByteArray() : ReadChunk(chunk.bank, chunk.address, chunk.count);
        if (data.isEmpty())
            return {};
        slot += data;
    }
    return slot.size() == MacroSlots::kSlotSize ? slot : QByteArray();
}

QList<int> MacroBlockTransfer::Read()
{
    QList<int> unread;
    for (int b = 0; b < MacroSlots::kMacros / 2; ++b) {
        if (m_rows.Cancelled() || Events::stopAsked())
            break;
        for (int k = 0; k < 2; ++k) {
            const int row = 2 * b + k;
            if (Events::stopAsked())
                break;
            // A slot is shown only when both of its chunks were read; else
            // its row keeps what it held.
            const QByteArray slot = ReadSlot(row);
            if (slot.isEmpty()) {
                unread.append(row + 1);
            } else {
                const MacroSlots::Macro macro = MacroSlots::DecodeSlot(slot);
                m_rows.SetCaption(row, macro.caption);
                m_rows.SetText(row, macro.text);
            }
            m_rows.CaptionDone(row);
            m_rows.TextDone(row);
        }
    }
    return unread;
}

MacroSlots::SlotCheck MacroBlockTransfer::SendSlot(const QList<MacroSlots::Block> &blocks)
{
    // Every block of the slot goes out, whatever became of the replies to
    // the blocks before it (also once a quit is asked): a lost reply does not
    // mean the radio did not store the block, and a slot left half written
    // holds half the new macro.
    for (const MacroSlots::Block &block : blocks)
        MacroTransfer::SendCommandGetResponse(MacroSlots::WriteCommand(block));
    // The read-back decides what the radio holds now.
    QList<QByteArray> readBack;
    for (const MacroSlots::Block &block : blocks) {
        if (Events::stopAsked())
            break;
        readBack << ReadChunk(block.bank, block.address, quint8(block.data.size()));
    }
    return MacroSlots::CheckReadBack(blocks, readBack);
}

MacroSlots::WriteProblems MacroBlockTransfer::Send()
{
    MacroSlots::WriteProblems problems;
    for (int row = 0; row < MacroSlots::kMacros; ++row) {
        if (m_rows.Cancelled() || Events::stopAsked())
            break;
        const QByteArray data = MacroSlots::SlotData(m_rows.Caption(row), m_rows.Text(row));
        const QList<MacroSlots::Block> blocks = MacroSlots::WritePlan(row, data);
        if (blocks.isEmpty()) {
            problems.notWritten.append(row + 1);
        } else {
            switch (SendSlot(blocks)) {
            case MacroSlots::SlotCheck::Written:
                break;
            case MacroSlots::SlotCheck::Differs:
                problems.differs.append(row + 1);
                break;
            case MacroSlots::SlotCheck::Unchecked:
                problems.unchecked.append(row + 1);
                break;
            }
        }
        m_rows.CaptionDone(row);
        m_rows.TextDone(row);
    }
    return problems;
}
