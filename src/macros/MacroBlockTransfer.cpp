#include "macros/MacroBlockTransfer.h"

#include "link/DataIO.h"
#include "link/EepromCommands.h"
#include "link/EepromWrite.h"
#include "platform/Events.h"

namespace {

// The editor's exchange for the writes of a slot and their read-back, which
// keeps the radio answering one command at a time. A write sent again
// because no answer came within the editor's wait may be answered by the
// earlier send's late answer: the radio then still owes the answer to the
// later send, and answers nothing else before it. That answer is waited for
// (the editor's wait, once) before the next command goes out, so that the
// read-back is not left waiting behind it.
class SlotExchange {
public:
    QByteArray operator()(const QByteArray &command);

private:
    // Waits for the answers the radio still owes to command, and drops them.
    static void TakeOwedAnswers(const QByteArray &command, int owed);

    QByteArray m_unanswered;   // the write whose last sends got no answer
    int m_owed = 0;            // how many sends of it got none
};

QByteArray SlotExchange::operator()(const QByteArray &command)
{
    const QByteArray reply = MacroTransfer::SendCommandGetResponse(command);
    const bool write = command.startsWith("EW");
    const bool answered = write && SaveRestoreZP4Config::EWReplyAnswered(command, reply);
    if (write && !answered) {
        if (command != m_unanswered) {
            m_unanswered = command;
            m_owed = 0;
        }
        ++m_owed;
        return reply;
    }
    if (answered && command == m_unanswered)
        TakeOwedAnswers(command, m_owed);
    m_unanswered.clear();
    m_owed = 0;
    return reply;
}

void SlotExchange::TakeOwedAnswers(const QByteArray &command, int owed)
{
    DataIO *io = DataIO::endpoint();
    const DataIO::Exchange exchange(io);
    if (!exchange.held())
        return;
    const auto answered = [io, &command] { return SaveRestoreZP4Config::EWReplyAnswered(command, io->LookAhead()); };
    for (int n = 0; n < owed; ++n) {
        if (!answered())
            Events::doEventsUntil(MacroTransfer::kExchangePlan.timeoutMs(), answered);
        if (!answered())
            return;   // lost on the line: no answer is coming
        io->ReadAll();
    }
}

} // namespace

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

MacroSlots::SlotCheck MacroBlockTransfer::SendSlot(const QList<MacroSlots::Block> &blocks, bool *refused)
{
    QList<QByteArray> writes;
    QList<EepromWrite::Span> spans;
    for (const MacroSlots::Block &block : blocks) {
        writes << MacroSlots::WriteCommand(block);
        spans << EepromWrite::Span{block.bank, block.address, block.data};
    }
    EepromWrite::Options options;
    options.exchange = SlotExchange();
    // Nothing stops the slot once begun: a slot left half written holds half
    // the new macro. What it reads back as is what the radio holds.
    const EepromWrite::Outcome outcome = EepromWrite::WriteBlock(writes, spans, options);
    if (refused)
        *refused = outcome.refused;
    return MacroSlots::CheckReadBack(blocks, outcome.held);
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
            bool refused = false;
            const MacroSlots::SlotCheck check = SendSlot(blocks, &refused);
            switch (check) {
            case MacroSlots::SlotCheck::Written:
                break;
            case MacroSlots::SlotCheck::Differs:
                problems.differs.append(row + 1);
                break;
            case MacroSlots::SlotCheck::Unchecked:
                problems.unchecked.append(row + 1);
                break;
            }
            // A refusal is worth telling only of a slot not written.
            if (refused && check != MacroSlots::SlotCheck::Written)
                problems.refused.append(row + 1);
        }
        m_rows.CaptionDone(row);
        m_rows.TextDone(row);
    }
    return problems;
}
