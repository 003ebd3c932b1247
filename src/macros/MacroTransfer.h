#pragma once
// What the radio macro editor's two transfer engines share: the editor's
// exchange with the radio and the rows they fill or send.
//
// The block transfer (MacroBlockTransfer: "ER" reads of the four banks, each
// slot sent in "EW" blocks and read back) is what the editor's Read and Send
// buttons run; the byte-wise path (MacroByteTransfer: one "LDPR"/"LDPW"
// command a byte) is reached from no control. Both run on the user-interface
// thread and let events run while they wait for the radio.
#include "link/CommandExchange.h"

#include <QByteArray>
#include <QString>

namespace MacroTransfer {

// How the editor waits for each reply: 10 ms of events, then up to 101 looks
// 5 ms apart, about half a second before a command gives up.
inline constexpr SaveRestoreZP4Config::PollPlan kExchangePlan{10, 5, 101};

// One exchange with the radio, through the program's one command exchange
// with the editor's poll plan: the reply, or empty when none came.
QByteArray SendCommandGetResponse(const QByteArray &command);

// The editor's rows 1 to 8 (row 0 to 7 holds macro 1 to 8) as the engines
// see them: the label (caption) and command (text) of each, and whether the
// user cancelled the transfer.
class Rows {
public:
    virtual ~Rows() = default;
    virtual QString Caption(int row) const = 0;
    virtual QString Text(int row) const = 0;
    virtual void SetCaption(int row, const QString &caption) = 0;
    virtual void SetText(int row, const QString &text) = 0;
    // The row's field is done with: the user may edit it again.
    virtual void CaptionDone(int row) = 0;
    virtual void TextDone(int row) = 0;
    // Cancel was pressed (or the window closed) during the transfer.
    virtual bool Cancelled() const = 0;
};

} // namespace MacroTransfer
