#pragma once
// The byte-wise path of the radio macro editor: the texts of macros 1 to 8
// (never their captions) moved one byte at a time with the one-byte commands
// "LDPR" (read a byte) and "LDPW" (write a byte) that PromIO formats, every
// written byte read back and compared. Text byte c of row m is slot byte
// 8 + c (MacroSlots::TextByteOf).
//
// No control reaches this path; the editor drives it (and the tests drive
// the editor). The drivers start at the row and byte that m_ixMemory and
// m_ixChar hold and run through row 8; Cancel is looked at after each byte,
// a quit (Events::stopAsked) ends a read after the byte in progress and a
// write at the start of a row, so no text is left half written.
//
// A byte is tried up to 11 times; one that fails them all sets m_dwErrorCode
// to kByteError. A read then leaves the row's text as it was, a write goes on
// with the next byte; either names the macro in its result.
#include "macros/MacroSlots.h"
#include "macros/MacroTransfer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class MacroByteTransfer {
public:
    static constexpr qint64 kByteError = 0xE2000003;

    // ---- state of the path ----
    qint64 m_ixMemory = 0;     // row being moved, 0 to 7
    qint64 m_ixChar = 0;       // text byte within the row, 0 to 119
    qint64 m_dwErrorCode = 0;  // 0, or kByteError when a byte failed all its tries
    QStringList m_rgbCaption = QStringList(9);   // filled only by a read of kind "CAPTION"
    qint64 m_dwcRetry = 0;
    bool m_fCancelRequested = false;
    QString m_strStopList;
    QByteArray m_strGetCommand;
    QByteArray m_strCurrentResponse;
    quint8 m_pbByte = 0;
    QStringList m_rgbText = QStringList(121);   // one character a byte, with the terminator
    QByteArray m_strSetCommand;
    QByteArray m_strExpectedResponse;
    qint64 m_Bank = 0;

    // The position and error of a transfer that starts.
    void Reset();

    // Read the texts of rows m_ixMemory to 8 into the rows' commands; the
    // macros (1 to 8) whose text could not be read, in order.
    QList<int> ReadTextByte(MacroTransfer::Rows &rows);
    // Write the rows' commands from row m_ixMemory on into the radio; the
    // macros that were not written whole.
    QList<int> WriteTextByte(MacroTransfer::Rows &rows);

    void SendCommandNoResponse(const QByteArray &command);
    void BeginGetPromByte(qint64 bank, quint8 address, const QString &kind);
    void ReadProm(const QString &kind);
    void BeginSetPromByte(qint64 bank, quint8 address, quint8 value);
    void WriteProm();
    void VerifyWrite() {}
    bool IsRequestActive() const { return false; }
    static bool IsValidZP4Macro(qint64 index) { return index >= 0 && index < MacroSlots::kMacros; }

private:
    // Clears the retries and the error of a one-byte request.
    void ResetByteRequest();
    // Runs attempt until it succeeds, again up to 10 more times (fewer when
    // the program quits); m_dwErrorCode = kByteError when no attempt did.
    void RetryByte(const std::function<bool()> &attempt);
};
