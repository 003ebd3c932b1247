/*
 * Maps each write behaviour to a FakeRadio command hook. rows() lists the behaviours as QTest
 * data. apply() installs the hook for one of them. Every hook except Silent passes non-"EW"
 * commands back with nullopt. A hook calls r->answer(command) when the write should be stored,
 * then returns the reply text.
 */
#include "support/WriteBehaviours.h"

#include <atomic>
#include <memory>

namespace WriteBehaviours {

QList<Row> rows()
{
    return {
        {"short echo", Behaviour::ShortEcho},
        {"whole echo", Behaviour::WholeEcho},
        {"; alone", Behaviour::SemicolonAlone},
        {"a form never seen", Behaviour::NeverSeen},
        {"; alone and late, a write lost", Behaviour::LateLost},
        {"answered, not stored", Behaviour::NotStored},
        {"silent", Behaviour::Silent},
        {"refused", Behaviour::Refused},
        {"refused, stored all the same", Behaviour::RefusedStored},
    };
}

// Silent and Refused are the only behaviours under which no write is ever stored.
bool canStore(Behaviour behaviour) { return behaviour != Behaviour::Silent && behaviour != Behaviour::Refused; }

void apply(FakeRadio &radio, Behaviour behaviour)
{
    FakeRadio *r = &radio;
    // The counter is shared, so every copy of a hook counts the same writes. It starts at 0 on
    // each apply().
    auto writes = std::make_shared<std::atomic<int>>(0);
    const auto isWrite = [](const QByteArray &command) { return command.startsWith("EW"); };
    switch (behaviour) {
    case Behaviour::ShortEcho:
        // An empty hook restores the radio's own handling, which is the short echo.
        radio.setCommandHook({});
        break;
    case Behaviour::WholeEcho:
        radio.setCommandHook([r, isWrite](const QByteArray &command) -> std::optional<QByteArray> {
            if (!isWrite(command))
                return std::nullopt;
            r->answer(command);
            return command;
        });
        break;
    case Behaviour::SemicolonAlone:
    case Behaviour::NeverSeen: {
        // Both behaviours store the write and differ only in the reply.
        const QByteArray reply = behaviour == Behaviour::SemicolonAlone ? QByteArray(";") : QByteArray("EW;");
        radio.setCommandHook([r, isWrite, reply](const QByteArray &command) -> std::optional<QByteArray> {
            if (!isWrite(command))
                return std::nullopt;
            r->answer(command);
            return reply;
        });
        break;
    }
    case Behaviour::LateLost:
        // Only the second write is dropped. The first, third and later writes are stored and
        // answered ";" after kLateMs.
        radio.setDelayFor("EW", kLateMs);
        radio.setCommandHook([r, isWrite, writes](const QByteArray &command) -> std::optional<QByteArray> {
            if (!isWrite(command))
                return std::nullopt;
            if (++*writes == 2)
                return QByteArray();   // lost: neither stored nor answered
            r->answer(command);
            return QByteArray(";");
        });
        break;
    case Behaviour::NotStored:
        radio.setCommandHook([r, isWrite, writes](const QByteArray &command) -> std::optional<QByteArray> {
            if (!isWrite(command))
                return std::nullopt;
            // The echo is the command's first eight bytes plus ';'.
            const QByteArray echo = command.left(8) + ';';
            // Writes 3, 6, 9, and so on are answered but not stored. Write 4 gives 4 % 3 = 1, so
            // it is stored.
            if (++*writes % 3 == 0)
                return echo;           // answered, but the cell kept its old value
            r->answer(command);
            return echo;
        });
        break;
    case Behaviour::Refused:
    case Behaviour::RefusedStored: {
        // Both behaviours return "?;" for every write. Only RefusedStored calls answer(), so only
        // it stores the write.
        const bool stores = behaviour == Behaviour::RefusedStored;
        radio.setCommandHook([r, isWrite, stores](const QByteArray &command) -> std::optional<QByteArray> {
            if (!isWrite(command))
                return std::nullopt;
            if (stores)
                r->answer(command);
            return QByteArray("?;");
        });
        break;
    }
    case Behaviour::Silent:
        // The hook ignores the command, so reads go unanswered too.
        radio.setCommandHook([](const QByteArray &) -> std::optional<QByteArray> { return QByteArray(); });
        break;
    }
}

} // namespace WriteBehaviours
