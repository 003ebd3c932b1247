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

namespace {

// What storing text as the banner writes, in sending order: each piece an
// offset from address 240 and its bytes. An empty text: 0xFF at the start.
// 1 to 15 characters: the terminator 0x00 behind them first, then the
// characters. Nothing when the text is too long or has a character beyond
// one byte.
struct Piece {
    int offset = 0;
    QByteArray bytes;
};

QList<Piece> Pieces(const QString &text)
{
    const int n = int(text.size());
    if (n > kLength)
        return {};
    if (n == 0)
        return {{0, QByteArray(1, char(0xFF))}};
    QByteArray bytes;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return {};
        bytes += char(c.unicode());
    }
    QList<Piece> pieces;
    if (n < kLength)
        pieces.append({n, QByteArray(1, '\0')});
    pieces.append({0, bytes});
    return pieces;
}

} // namespace

QList<QByteArray> WriteCommands(const QString &text)
{
    QList<QByteArray> commands;
    for (const Piece &piece : Pieces(text))
        commands << SaveRestoreZP4Config::FormatEWCommand(kBank, quint8(kAddress + piece.offset),
                                                          quint8(piece.bytes.size()), piece.bytes);
    return commands;
}

QByteArray Stored(const QByteArray &held, const QString &text)
{
    const QList<Piece> pieces = Pieces(text);
    if (held.size() != kLength || pieces.isEmpty())
        return {};
    QByteArray bytes = held;
    for (const Piece &piece : pieces)
        bytes.replace(piece.offset, piece.bytes.size(), piece.bytes);
    return bytes;
}

} // namespace BannerCodec
