/*
 * Carries out checked EEPROM writes: WriteBlock sends the given "EW" commands through Send, reads
 * every span back with Read and turns the differences into new commands with Rewrites, for up to
 * kTries rounds. Every exchange goes through exchangeOf, so one caller's Exchange serves the whole
 * block. Outcome gathers the read-back bytes and how far the block got.
 */
#include "link/EepromWrite.h"

#include "link/CommandExchange.h"
#include "link/EepromCommands.h"

namespace EepromWrite {

namespace {

// An empty Exchange, which is the Options default, falls back to the shared
// SendCommandGetResponse.
QByteArray exchangeOf(const Exchange &exchange, const QByteArray &command)
{
    return exchange ? exchange(command) : SaveRestoreZP4Config::SendCommandGetResponse(command);
}

} // namespace

// With no spans this is true; a single empty read-back makes it false.
bool Outcome::known() const
{
    for (const QByteArray &bytes : held)
        if (bytes.isEmpty())
            return false;
    return true;
}

bool Send(const QByteArray &command, QByteArray *reply, const Exchange &exchange)
{
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        const QByteArray answer = exchangeOf(exchange, command);
        if (reply)
            *reply = answer;
        if (SaveRestoreZP4Config::EWReplyAnswered(command, answer))
            return true;
    }
    return false;
}

QByteArray Read(quint8 bank, quint8 address, int count, int tries, const Exchange &exchange)
{
    QByteArray bytes;
    for (int done = 0; done < count;) {
        // Reads in pieces of at most kReadBytes: count 150 gives reads of 64, 64 and 22 bytes at
        // address, address + 64 and address + 128.
        const int piece = qMin(kReadBytes, count - done);
        const quint8 at = quint8(address + done);
        const QByteArray command = SaveRestoreZP4Config::FormatERCommand(bank, at, quint8(piece));
        std::optional<QByteArray> data;
        for (int attempt = 0; attempt < tries && !data; ++attempt)
            data = SaveRestoreZP4Config::ERReplyData(bank, at, quint8(piece), command, exchangeOf(exchange, command));
        // One piece still unread after all its tries discards the pieces already read.
        if (!data)
            return {};
        bytes += *data;
        done += piece;
    }
    return bytes;
}

QList<QByteArray> Rewrites(const Span &span, const QByteArray &held, bool byteWise)
{
    QList<QByteArray> commands;
    const qsizetype size = span.data.size();
    for (qsizetype i = 0; i < size;) {
        // A byte beyond the end of held counts as differing, so a short read-back rewrites the
        // tail.
        if (i < held.size() && held.at(i) == span.data.at(i)) {
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        if (!byteWise)
            while (end < size && end - i < kWriteBytes && !(end < held.size() && held.at(end) == span.data.at(end)))
                ++end;
        commands << SaveRestoreZP4Config::FormatEWCommand(span.bank, quint8(span.address + i), quint8(end - i),
                                                          span.data.mid(i, end - i));
        i = end;
    }
    return commands;
}

Outcome WriteBlock(const QList<QByteArray> &writes, const QList<Span> &spans, const Options &options)
{
    Outcome outcome;
    outcome.held.resize(spans.size());
    QList<QByteArray> pending = writes;
    for (int round = 1; round <= kTries; ++round) {
        for (const QByteArray &command : std::as_const(pending)) {
            QByteArray reply;
            if (!Send(command, &reply, options.exchange)) {
                outcome.answered = false;
                outcome.refused = reply.endsWith("?;");
                break;
            }
            if (round == 1 && options.written)
                options.written();
        }
        // After a write the radio did not answer, one look at what it holds.
        const int readTries = outcome.answered ? kTries : 1;
        // Rebuilt from this round's read-back, so the next round sends only the bytes that still
        // differ.
        pending.clear();
        for (qsizetype i = 0; i < spans.size(); ++i) {
            const Span &span = spans.at(i);
            outcome.held[i] = Read(span.bank, span.address, int(span.data.size()), readTries, options.exchange);
            if (outcome.held.at(i).isEmpty()) {
                // What the radio holds there and behind it is not known now.
                for (qsizetype later = i + 1; later < spans.size(); ++later)
                    outcome.held[later].clear();
                return outcome;
            }
            pending << Rewrites(span, outcome.held.at(i), options.byteWise);
        }
        if (pending.isEmpty()) {
            outcome.written = true;
            return outcome;
        }
        // After an unanswered write the single read-back records what the radio holds, and no
        // further round starts.
        if (!outcome.answered)
            return outcome;
    }
    return outcome;
}

} // namespace EepromWrite
