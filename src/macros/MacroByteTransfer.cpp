/*
 * Moves macro text to and from the radio's EEPROM one byte at a time. ReadTextByte and
 * WriteTextByte walk the rows from m_ixMemory and the byte position m_ixChar, and hand each byte
 * to BeginGetPromByte or BeginSetPromByte. Those two clear the per-byte retry state, format the
 * commands and run ReadProm or WriteProm through RetryByte, which sets m_dwErrorCode when it gives
 * up. The position is kept between calls, so a later drive continues where the last one stopped;
 * Reset puts it back to macro 1, byte 0.
 */
#include "macros/MacroByteTransfer.h"

#include "link/DataIO.h"
#include "link/PromIO.h"
#include "platform/Events.h"

void MacroByteTransfer::Reset()
{
    m_ixMemory = 0;
    m_ixChar = 0;
    m_dwErrorCode = 0;
}

// Writes the command and waits for it to leave, without reading a reply, then lets events run for
// 20 ms; with no endpoint only the pause happens.
void MacroByteTransfer::SendCommandNoResponse(const QByteArray &command)
{
    DataIO *io = DataIO::endpoint();
    if (io) {
        io->Write(command);
        io->XmitWait();
    }
    Events::doEvents(20);
}

void MacroByteTransfer::ResetByteRequest()
{
    m_dwcRetry = 0;
    m_dwErrorCode = 0;
    m_fCancelRequested = false;
    m_strStopList = QStringLiteral(";");
}

// The first failure is followed by up to 10 retries, 11 tries in all, counted in m_dwcRetry, which
// ResetByteRequest zeroes. A quit stops the retries at once. Only giving up sets kByteError; a
// success leaves the code that ResetByteRequest cleared.
void MacroByteTransfer::RetryByte(const std::function<bool()> &attempt)
{
    while (!attempt()) {
        if (m_dwcRetry < 10 && !Events::stopAsked()) {
            ++m_dwcRetry;
            continue;
        }
        m_dwErrorCode = kByteError;
        break;
    }
}

void MacroByteTransfer::BeginGetPromByte(qint64 bank, quint8 address, const QString &kind)
{
    // While a request is active nothing is sent, and m_dwErrorCode keeps its earlier value.
    if (IsRequestActive())
        return;
    ResetByteRequest();
    m_strGetCommand = PromIO::FormatReadByteCommand(bank, address);
    ReadProm(kind);
}

// Each try stores the parsed byte as a one-character string at m_ixChar in the text or caption
// buffer, chosen by kind regardless of case. A position out of range, or another kind, stores
// nothing but still counts as a success.
void MacroByteTransfer::ReadProm(const QString &kind)
{
    RetryByte([&] {
        m_strCurrentResponse = MacroTransfer::SendCommandGetResponse(m_strGetCommand);
        if (!PromIO::ParseReadResponse(m_strGetCommand, m_strCurrentResponse, &m_pbByte))
            return false;
        const QString character = QString(QChar(m_pbByte));
        const int at = int(m_ixChar);
        if (kind.compare(QStringLiteral("TEXT"), Qt::CaseInsensitive) == 0 && at >= 0 && at < m_rgbText.size())
            m_rgbText[at] = character;
        else if (kind.compare(QStringLiteral("CAPTION"), Qt::CaseInsensitive) == 0 && at >= 0
                 && at < m_rgbCaption.size())
            m_rgbCaption[at] = character;
        return true;
    });
}

void MacroByteTransfer::BeginSetPromByte(qint64 bank, quint8 address, quint8 value)
{
    if (IsRequestActive())
        return;
    ResetByteRequest();
    m_strSetCommand = PromIO::FormatWriteByteCommand(bank, address, value);
    m_strGetCommand = PromIO::FormatReadByteCommand(bank, address);
    m_strExpectedResponse = PromIO::FormatReadByteResponse(bank, address, value);
    WriteProm();
}

// A try succeeds only when reading the byte back gives the expected reply, compared without regard
// to case.
void MacroByteTransfer::WriteProm()
{
    RetryByte([&] {
        SendCommandNoResponse(m_strSetCommand);
        m_strCurrentResponse = MacroTransfer::SendCommandGetResponse(m_strGetCommand);
        if (m_strCurrentResponse.compare(m_strExpectedResponse, Qt::CaseInsensitive) != 0)
            return false;
        m_dwErrorCode = 0;
        return true;
    });
}

QList<int> MacroByteTransfer::ReadTextByte(MacroTransfer::Rows &rows)
{
    QList<int> unread;
    while (IsValidZP4Macro(m_ixMemory) && !rows.Cancelled() && !Events::stopAsked()) {
        const int row = int(m_ixMemory);
        // A position outside 1 to 119 starts the row again at byte 0 with a cleared buffer; a
        // position inside that range goes on with the row.
        if (m_ixChar <= 0 || m_ixChar >= 120) {
            m_ixChar = 0;
            for (QString &element : m_rgbText)
                element.clear();
        }
        m_Bank = MacroSlots::kFirstBank + row / 2;
        BeginGetPromByte(m_Bank, MacroSlots::TextByteOf(row, int(m_ixChar)).address, QStringLiteral("TEXT"));
        const bool failed = m_dwErrorCode != 0;
        QString &element = m_rgbText[int(m_ixChar)];
        // A byte read as 0xFF counts as the terminator 0.
        if (element == QString(QChar(0xFF)))
            element = QString(QChar(0));
        m_ixChar = m_ixChar + 1;
        // For example, after byte 119 is read m_ixChar becomes 120 and the row ends even without a
        // terminator.
        const bool ended = element.isEmpty() || element.at(0).unicode() == 0 || m_ixChar >= 120;
        if (failed || ended) {
            if (failed) {
                unread.append(row + 1);   // the row keeps its text
            } else {
                QString text;
                // The row's text leaves out empty and zero characters.
                for (int c = 0; c < int(m_ixChar); ++c)
                    if (!m_rgbText[c].isEmpty() && m_rgbText[c].at(0).unicode() != 0)
                        text += MacroSlots::CharOfByte(quint8(m_rgbText[c].at(0).unicode()));
                rows.SetText(row, text);
            }
            rows.TextDone(row);
            m_ixChar = 0;
            m_ixMemory = m_ixMemory + 1;
        }
    }
    return unread;
}

QList<int> MacroByteTransfer::WriteTextByte(MacroTransfer::Rows &rows)
{
    QList<int> failedRows;
    bool rowFailed = false;
    while (IsValidZP4Macro(m_ixMemory) && !rows.Cancelled()) {
        const int row = int(m_ixMemory);
        if (m_ixChar <= 0 || m_ixChar >= 120) {
            if (Events::stopAsked())
                break;   // at a row's start: no text is left half written
            m_ixChar = 0;
            rowFailed = false;
            // The text as the block write takes it, with its terminator.
            const QString field = rows.Text(row);
            // A field whose trimmed length is at least kTextLength - 1 is cut to kTextLength
            // characters; a shorter field is taken whole, trailing spaces included.
            const QString text = field.trimmed().size() >= MacroSlots::kTextLength - 1
                ? field.left(MacroSlots::kTextLength)
                : field;
            for (QString &element : m_rgbText)
                element.clear();
            if (text.size() > MacroSlots::kTextLength || !MacroSlots::IsStorable(text)) {
                failedRows.append(row + 1);   // nothing of it is written
                rows.TextDone(row);
                m_ixMemory = m_ixMemory + 1;
                continue;
            }
            for (int c = 0; c < text.size(); ++c)
                m_rgbText[c] = QString(text.at(c));
            m_rgbText[int(text.size())] = QString(QChar(0));
        }
        m_Bank = MacroSlots::kFirstBank + row / 2;
        const QString &element = m_rgbText[int(m_ixChar)];
        const quint8 value = element.isEmpty() ? 0 : quint8(element.at(0).unicode());
        BeginSetPromByte(m_Bank, MacroSlots::TextByteOf(row, int(m_ixChar)).address, value);
        if (m_dwErrorCode != 0)
            rowFailed = true;
        m_ixChar = m_ixChar + 1;
        // A failed byte marks the row, but its remaining bytes are still written; the row ends
        // after the terminator or after byte 119.
        if (value == 0 || m_ixChar >= 120) {
            if (rowFailed)
                failedRows.append(row + 1);
            rows.TextDone(row);
            m_ixChar = 0;
            m_ixMemory = m_ixMemory + 1;
        }
    }
    return failedRows;
}
