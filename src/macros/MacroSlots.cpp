/*
 * Implements the slot layout with no window or link. SlotOf and TextByteOf turn rows into bank and
 * address. SlotData builds a send's bytes, WritePlan cuts them into blocks for WriteCommand and
 * ReadBackCommand, and CheckReadBack judges what came back. ReadPlan, ReadPlanOf and DecodeSlot
 * serve reads, and the message builders turn lists of macro numbers into dialog text.
 */
#include "macros/MacroSlots.h"

#include "link/EepromCommands.h"
#include "platform/Wording.h"

namespace MacroSlots {

namespace {

// The text without white space at either end, only to measure it.
qsizetype TrimmedLength(const QString &text) { return text.trimmed().size(); }

// A part of the slot as a send takes it: the first `room` characters when the
// trimmed text has room - 1 or more, else the text whole.
QString TakePart(const QString &text, int room)
{
    // Example with room 7: "ABCDEFGH" trims to 8, which is at least 6, so "ABCDEFG" is kept. "AB"
    // followed by nine spaces trims to 2, so all 11 characters pass on, and SlotData then rejects
    // them as too long.
    return TrimmedLength(text) >= room - 1 ? text.left(room) : text;
}

bool EndsField(quint8 byte) { return byte == 0x00 || byte == 0xFF; }

} // namespace

Location SlotOf(int row)
{
    if (row < 0 || row >= kMacros)
        return {};
    // Row 3 gives bank 0x75 + 1 = 0x76, address 128; an out-of-range row gives bank 0, address 0.
    return {quint8(kFirstBank + row / 2), quint8(kSlotSize * (row % 2))};
}

Location TextByteOf(int row, int c)
{
    const Location slot = SlotOf(row);
    // Row 3, c 5 gives 128 + 8 + 5 = 141 in bank 0x76; % 256 keeps the sum within a byte.
    return {slot.bank, quint8((slot.address + kTextOffset + c) % 256)};
}

bool IsStorable(QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; }

bool IsStorable(const QString &text)
{
    for (QChar c : text)
        if (!IsStorable(c))
            return false;
    return true;
}

QString AsciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return upper;
}

QString StripControls(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        const QChar::Category category = c.category();
        // Tabs and line feeds are Other_Control; the Unicode line and paragraph separators are
        // dropped too.
        if (category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            continue;
        kept += c;
    }
    return kept;
}

// Bytes 0x80 and above, and control bytes, show as "?".
QChar CharOfByte(quint8 byte) { return byte >= 0x20 && byte <= 0x7E ? QChar(byte) : QLatin1Char('?'); }

QString FillCaption(int row) { return QStringLiteral("Macro ") + QString::number(row + 1); }

QString UpcaseCaption(const QString &label)
{
    qsizetype end = label.size();
    // Only trailing spaces go; leading blanks and other white space stay.
    while (end > 0 && label.at(end - 1) == QLatin1Char(' '))
        --end;
    return AsciiUpper(label.left(end));
}

QByteArray SlotData(const QString &caption, const QString &text)
{
    QString captionPart = TakePart(caption, kCaptionLength);
    const QString textPart = TakePart(text, kTextLength);
    // A part passes its room only when TakePart kept it whole, that is, short once trimmed but
    // padded with white space.
    if (captionPart.size() > kCaptionLength || textPart.size() > kTextLength)
        return {};
    if (!IsStorable(captionPart) || !IsStorable(textPart))
        return {};
    // Padding comes after the checks, so the caption is exactly 7 bytes and its 0x00 lands on byte
    // 7, with the text from byte 8. A 119-character text makes 8 + 119 + 1 = 128 bytes.
    captionPart = captionPart.leftJustified(kCaptionLength, QLatin1Char(' '));
    QByteArray data = AsciiUpper(captionPart).toLatin1();
    data += '\0';
    data += AsciiUpper(textPart).toLatin1();
    data += '\0';
    return data;
}

QList<Block> WritePlan(int row, const QByteArray &slotData)
{
    if (slotData.isEmpty() || slotData.size() > kSlotSize || row < 0 || row >= kMacros)
        return {};
    const Location slot = SlotOf(row);
    QList<Block> blocks;
    for (qsizetype at = 0; at < slotData.size(); at += kChunk)
        blocks.append({slot.bank, quint8(slot.address + at), slotData.mid(at, kChunk)});
    return blocks;
}

QByteArray WriteCommand(const Block &block)
{
    return SaveRestoreZP4Config::FormatEWCommand(block.bank, block.address, quint8(block.data.size()), block.data);
}

QByteArray ReadBackCommand(const Block &block)
{
    return SaveRestoreZP4Config::FormatERCommand(block.bank, block.address, quint8(block.data.size()));
}

SlotCheck CheckReadBack(const QList<Block> &blocks, const QList<QByteArray> &readBack)
{
    bool unchecked = false;
    for (qsizetype n = 0; n < blocks.size(); ++n) {
        // value(n) yields an empty array for a missing entry, so a short readBack counts as
        // unread.
        const QByteArray data = readBack.value(n);
        if (data.isEmpty())
            unchecked = true;
        else if (data != blocks.at(n).data)
            return SlotCheck::Differs;
    }
    return unchecked ? SlotCheck::Unchecked : SlotCheck::Written;
}

QList<Chunk> ReadPlan()
{
    QList<Chunk> plan;
    for (int b = 0; b < kMacros / 2; ++b) {
        const quint8 bank = quint8(kFirstBank + b);
        // 256 / 64 gives four chunks a bank, and four banks make sixteen.
        for (int j = 0; j < 256 / kChunk; ++j) {
            const quint8 address = quint8(kChunk * j);
            plan.append({bank, address, quint8(kChunk),
                         SaveRestoreZP4Config::FormatERCommand(bank, address, quint8(kChunk))});
        }
    }
    return plan;
}

QList<Chunk> ReadPlanOf(int row)
{
    if (row < 0 || row >= kMacros)
        return {};
    // The plan lists four chunks a bank in address order, so row r's slot is chunks 2r and 2r + 1.
    // Row 3 gives bank 0x76 at 128 and 192.
    return ReadPlan().mid(2 * row, 2);
}

Macro DecodeSlot(const QByteArray &slot)
{
    Macro macro;
    for (int i = 0; i < kCaptionLength && i < slot.size(); ++i) {
        const quint8 byte = quint8(slot.at(i));
        if (EndsField(byte))
            break;
        macro.caption += CharOfByte(byte);
    }
    // Trimming removes the space padding a send adds.
    macro.caption = macro.caption.trimmed();
    // The scan stops at a short slot's end; byte 7 is never read.
    for (int i = kTextOffset; i < kSlotSize && i < slot.size(); ++i) {
        const quint8 byte = quint8(slot.at(i));
        if (EndsField(byte))
            break;
        macro.text += CharOfByte(byte);
    }
    return macro;
}

QString MacroNames(const QList<int> &macros)
{
    if (macros.isEmpty())
        return {};
    if (macros.size() == 1)
        return QStringLiteral("Macro ") + QString::number(macros.first());
    QStringList numbers;
    for (int n : macros)
        numbers << QString::number(n);
    return QStringLiteral("Macros ") + Wording::JoinedWithAnd(numbers);
}

QString ReadFailureMessage(const QList<int> &macros)
{
    const bool one = macros.size() == 1;
    return QStringLiteral("Macro Read Error!\n\n") + MacroNames(macros)
        + (one ? QStringLiteral(" could not be read from the ZP4; its row was left as it was.")
               : QStringLiteral(" could not be read from the ZP4; their rows were left as they were."));
}

QString WriteProblemsMessage(const WriteProblems &problems)
{
    QStringList paragraphs;
    // Refused writes come first. isEmpty ignores this list, since these macros also sit in differs
    // or unchecked.
    if (const QList<int> &macros = problems.refused; !macros.isEmpty())
        paragraphs << (macros.size() == 1 ? QStringLiteral("The ZP4 refused the write of ")
                                          : QStringLiteral("The ZP4 refused the writes of "))
                + MacroNames(macros) + QLatin1Char('.');
    if (const QList<int> &macros = problems.notWritten; !macros.isEmpty())
        paragraphs << MacroNames(macros)
                + (macros.size() == 1 ? QStringLiteral(" was not written to the ZP4.")
                                      : QStringLiteral(" were not written to the ZP4."));
    if (const QList<int> &macros = problems.differs; !macros.isEmpty())
        paragraphs << MacroNames(macros)
                + (macros.size() == 1 ? QStringLiteral(" in the ZP4 does not match what was sent and may be incomplete.")
                                      : QStringLiteral(" in the ZP4 do not match what was sent and may be incomplete."))
                + QStringLiteral(" Send the macros again.");
    if (const QList<int> &macros = problems.unchecked; !macros.isEmpty())
        paragraphs << MacroNames(macros)
                + (macros.size() == 1
                       ? QStringLiteral(" was sent but could not be read back from the ZP4, so it could not be checked.")
                       : QStringLiteral(" were sent but could not be read back from the ZP4, so they could not be "
                                        "checked."))
                + QStringLiteral(" Send the macros again to be sure.");
    // The paragraphs are joined with a blank line between them.
    return QStringLiteral("Macro Write Error!\n\n") + paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace MacroSlots
