#include "editors/CWMemoryPlan.h"

#include "editors/Morse.h"
#include "link/EepromCommands.h"

namespace CWMemoryPlan {

QByteArray ReadCommand(int memory)
{
    return SaveRestoreZP4Config::FormatERCommand(kBank, quint8(kMemoryBytes * memory), kMemoryBytes);
}

std::optional<QByteArray> ReplyData(int memory, const QByteArray &command, const QByteArray &reply)
{
    if (memory < 0 || memory >= kMemories)
        return std::nullopt;
    return SaveRestoreZP4Config::ERReplyData(kBank, quint8(kMemoryBytes * memory), kMemoryBytes, command, reply);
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

// Whether a byte of a memory is a code that has no character (0x00 among
// them): neither a word space nor the terminator or erased, yet it reads as a
// blank.
bool IsCodeWithoutCharacter(quint8 code)
{
    return code != Morse::kWordSpace && code != Morse::kTerminator && code != Morse::kErased
        && Morse::GetChar(code) == QLatin1String(" ");
}

// What a memory stores for the text shown: its characters (without the
// trailing blanks that go) and the byte of each, in text order.
struct Stored {
    QString text;
    QList<quint8> codes;
};

// The text shown is set against the text read (original, the text of bytes)
// around the edit: the start the two have in common (letter case aside) and
// then the end they have in common in what is left. Character l of the text
// shown comes from the character read at the same place when it lies in the
// common start, from the character read the change of length further on
// when it lies in the common end, and from the edit otherwise. A character
// that comes from one read keeps the radio's byte, whatever code it is; one
// the edit typed is encoded.
Stored Store(const QString &fieldText, const MemoryBytes &bytes)
{
    const QString original = MemoryText(bytes);
    const qsizetype m = original.size();
    const qsizetype f = fieldText.size();
    const auto same = [](QChar a, QChar b) { return QString(a).compare(QString(b), Qt::CaseInsensitive) == 0; };
    qsizetype prefix = 0;
    while (prefix < m && prefix < f && same(original.at(prefix), fieldText.at(prefix)))
        ++prefix;
    qsizetype suffix = 0;
    while (prefix + suffix < m && prefix + suffix < f
           && same(original.at(m - 1 - suffix), fieldText.at(f - 1 - suffix)))
        ++suffix;
    // The place read of character l shown, or -1 for a character of the edit.
    const auto source = [&](qsizetype l) -> qsizetype {
        if (l < prefix)
            return l;
        if (l >= f - suffix)
            return l - f + m;
        return -1;
    };
    const auto keepsCode = [&](qsizetype l) {
        const qsizetype j = source(l);
        return j >= 0 && j < kMemoryBytes && IsCodeWithoutCharacter(bytes[size_t(j)]);
    };
    qsizetype last = f;
    while (last > 0 && fieldText.at(last - 1) == QLatin1Char(' ') && !keepsCode(last - 1))
        --last;
    Stored stored;
    stored.text = fieldText.left(last);
    stored.codes.reserve(last);
    for (qsizetype l = 0; l < last; ++l) {
        const qsizetype j = source(l);
        const bool kept = j >= 0 && j < kMemoryBytes;
        stored.codes.append(kept ? bytes[size_t(j)] : Morse::GetMorse(fieldText.at(l)));
    }
    return stored;
}

} // namespace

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
    std::array<Stored, kMemories> stored;
    for (int i = 0; i < kMemories; ++i) {
        stored[size_t(i)] = Store(currents[size_t(i)], bytesRead[size_t(i)]);
        if (read[size_t(i)] && stored[size_t(i)].text.size() > kMemoryBytes && plan.tooLong < 0)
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
        const QList<quint8> &codes = stored[size_t(i)].codes;
        const int n = int(codes.size());
        for (int l = 0; l < n; ++l) {
            // The radio already holds this byte here (behind the text read
            // it holds no known byte).
            if (!whole && l < original.size() && bytes[size_t(l)] == codes.at(l))
                continue;
            ++plan.changed;
            plan.writes.append({i, Address(i, l), codes.at(l)});
        }
        if (n < kMemoryBytes && (whole || bytes[size_t(n)] != Morse::kTerminator))
            plan.writes.append({i, Address(i, n), Morse::kTerminator});
        QByteArray &memory = plan.memories[size_t(i)];
        for (const quint8 code : codes)
            memory += char(code);
        if (n < kMemoryBytes)
            memory += char(Morse::kTerminator);
    }
    return plan;
}

} // namespace CWMemoryPlan
