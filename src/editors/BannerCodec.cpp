#include "editors/BannerCodec.h"

#include "link/EepromCommands.h"

namespace BannerCodec {

bool IsBannerChar(QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; }

QString UpperAscii(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(char16_t(c.unicode() - 32));
    return out;
}

QString BannerText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (IsBannerChar(c))
            out += c;
    return UpperAscii(out);
}

QByteArray ReadCommand() { return SaveRestoreZP4Config::FormatERCommand(kBank, kAddress, kLength); }

std::optional<QByteArray> ReplyBytes(const QByteArray &command, const QByteArray &reply)
{
    return SaveRestoreZP4Config::ERReplyData(kBank, kAddress, kLength, command, reply);
}

QString TextOf(const QByteArray &bytes)
{
    QString text;
    for (const char c : bytes.left(kLength)) {
        const quint8 value = quint8(c);
        if (value == 0x00 || value == 0xFF)
            break;
        text += QChar(char16_t(value));
    }
    return text;
}

std::optional<QString> DecodeReply(const QByteArray &command, const QByteArray &reply)
{
    const std::optional<QByteArray> data = ReplyBytes(command, reply);
    if (!data)
        return std::nullopt;
    return TextOf(*data);
}

QList<QByteArray> WriteCommands(const QString &text)
{
    const int n = int(text.size());
    if (n > kLength)
        return {};
    if (n == 0)
        return {SaveRestoreZP4Config::FormatEWCommand(kBank, kAddress, 1, QByteArray(1, char(0xFF)))};
    QByteArray bytes;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return {};
        bytes += char(c.unicode());
    }
    QList<QByteArray> commands;
    if (n < kLength)
        commands << SaveRestoreZP4Config::FormatEWCommand(kBank, quint8(kAddress + n), 1, QByteArray(1, '\0'));
    commands << SaveRestoreZP4Config::FormatEWCommand(kBank, kAddress, quint8(n), bytes);
    return commands;
}

QByteArray Stored(const QByteArray &held, const QString &text)
{
    const int n = int(text.size());
    if (held.size() != kLength || n > kLength)
        return {};
    QByteArray bytes = held;
    if (n == 0) {
        bytes[0] = char(0xFF);
        return bytes;
    }
    for (int k = 0; k < n; ++k) {
        if (text.at(k).unicode() > 0xFF)
            return {};
        bytes[k] = char(text.at(k).unicode());
    }
    if (n < kLength)
        bytes[n] = '\0';
    return bytes;
}

} // namespace BannerCodec
