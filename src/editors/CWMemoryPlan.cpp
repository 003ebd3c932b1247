#include "editors/CWMemoryPlan.h"

#include "editors/Morse.h"
#include "link/EepromCommands.h"

namespace CWMemoryPlan {

QByteArray ReadCommand(int memory)
{
    return SaveRestoreZP4Config::FormatERCommand(kBank, quint8(kMemoryBytes * memory), kMemoryBytes);
}

bool DecodeReply(int memory, const QByteArray &command, const QByteArray &reply, MemoryBytes *bytes)
{
    if (memory < 0 || memory >= kMemories)
        return false;
    const std::optional<QByteArray> data =
        SaveRestoreZP4Config::ERReplyData(kBank, quint8(kMemoryBytes * memory), kMemoryBytes, command, reply);
    if (!data)
        return false;
    *bytes = FromData(*data);
    return true;
}

MemoryBytes FromData(const QByteArray &data)
{
    MemoryBytes decoded{};
    if (data.size() != kMemoryBytes)
        return decoded;
    for (int k = 0; k < kMemoryBytes; ++k) {
        // The byte of address 40 i + 39 - k is data byte 39 - k.
        const quint8 value = quint8(data.at(kMemoryBytes - 1 - k));
        decoded[size_t(k)] = value;
        if (value == Morse::kTerminator || value == Morse::kErased)
            break;
    }
    return decoded;
}

QString MemoryText(const MemoryBytes &bytes)
{
    QByteArray array(kMemoryBytes + 1, '\0');
    for (int k = 0; k < kMemoryBytes; ++k)
        array[k] = char(bytes[size_t(k)]);
    return Morse::MorseToCString(array, kMemoryBytes - 1);
}

namespace {

// Whether a byte of a memory is a code that has no character: neither a word
// space nor the terminator, erased or 0 (no code: a byte an unanswered write
// left unknown), yet it reads as a blank.
bool IsCodeWithoutCharacter(quint8 code)
{
    return code != 0 && code != Morse::kWordSpace && code != Morse::kTerminator && code != Morse::kErased
        && Morse::GetChar(code) == QLatin1String(" ");
}

// Whether character l of the text shown is a blank left where the radio
// holds a code without a character (original: the text of bytes).
bool KeepsCode(const QString &fieldText, qsizetype l, const MemoryBytes &bytes, const QString &original)
{
    return l < original.size() && l < kMemoryBytes && fieldText.at(l) == QLatin1Char(' ')
        && IsCodeWithoutCharacter(bytes[size_t(l)]);
}

} // namespace

QString StoredText(const QString &fieldText, const MemoryBytes &bytes)
{
    const QString original = MemoryText(bytes);
    qsizetype last = fieldText.size();
    while (last > 0 && fieldText.at(last - 1) == QLatin1Char(' ') && !KeepsCode(fieldText, last - 1, bytes, original))
        --last;
    return fieldText.left(last);
}

bool MemoryChanged(const QString &original, const QString &current)
{
    return original.compare(current, Qt::CaseInsensitive) != 0;
}

bool HasUnsavedChanges(const Texts &originals, const Texts &currents, const Flags &read, const Flags &unknown)
{
    for (int i = 0; i < kMemories; ++i)
        if (read[size_t(i)] && (unknown[size_t(i)] || MemoryChanged(originals[size_t(i)], currents[size_t(i)])))
            return true;
    return false;
}

QByteArray ByteWrite::command() const
{
    return SaveRestoreZP4Config::FormatEWCommand(kBank, quint8(address), 1, QByteArray(1, char(value)));
}

WritePlan PlanWrites(const std::array<MemoryBytes, kMemories> &bytesRead, const Texts &currents,
                     const Flags &read, const Flags &unknown)
{
    WritePlan plan;
    Texts stored;
    for (int i = 0; i < kMemories; ++i) {
        stored[size_t(i)] = StoredText(currents[size_t(i)], bytesRead[size_t(i)]);
        if (read[size_t(i)] && stored[size_t(i)].size() > kMemoryBytes && plan.tooLong < 0)
            plan.tooLong = i;
    }
    if (plan.tooLong >= 0)
        return plan;

    for (int i = 0; i < kMemories; ++i) {
        if (!read[size_t(i)])
            continue;
        const MemoryBytes &bytes = bytesRead[size_t(i)];
        const QString original = MemoryText(bytes);
        const bool whole = unknown[size_t(i)];
        if (!whole && !MemoryChanged(original, currents[size_t(i)]))
            continue;
        const QString &text = stored[size_t(i)];
        const int n = int(text.size());
        // Characters are compared as the field shows them: a code that has no
        // character shows as a blank, and a blank left in its place keeps it.
        const auto sameCharacter = [&](int l) {
            return l < original.size()
                && QString(original.at(l)).compare(QString(text.at(l)), Qt::CaseInsensitive) == 0;
        };
        for (int l = 0; l < n; ++l) {
            if (!whole && sameCharacter(l))
                continue;
            ++plan.changed;
            const quint8 value = KeepsCode(text, l, bytes, original) ? bytes[size_t(l)] : Morse::GetMorse(text.at(l));
            plan.writes.append({i, Address(i, l), value, false});
        }
        if (n < kMemoryBytes && (whole || bytes[size_t(n)] != Morse::kTerminator))
            plan.writes.append({i, Address(i, n), Morse::kTerminator, true});
    }
    return plan;
}

void Record(MemoryBytes &bytes, const ByteWrite &write, bool answered)
{
    const int k = Address(write.memory, 0) - write.address;
    if (k < 0 || k >= kMemoryBytes)
        return;
    bytes[size_t(k)] = answered ? write.value : 0;
}

} // namespace CWMemoryPlan
