#include "link/EepromCommands.h"

#include "link/HexDigits.h"

namespace {

QByteArray hex2(qint64 value) { return RtfModule::Hex2(value).toLatin1(); }

// The data of an "ER" reply whose first eight characters must read echo
// (letter case ignored). The last character is tested for ";" only when
// closed is set.
std::optional<QByteArray> decodeER(quint8 bank, quint8 address, quint8 count, QByteArrayView echo,
                                   QByteArrayView reply, bool closed)
{
    if (echo.size() != 8 || reply.size() != 2 * count + 11 || !HexDigits::startsWithNoCase(reply, echo))
        return std::nullopt;
    if (closed && reply.back() != ';')
        return std::nullopt;
    const int checksum = HexDigits::pair(reply, reply.size() - 3);
    if (checksum < 0)
        return std::nullopt;
    QByteArray data(count, '\0');
    int sum = bank + address + count + checksum;
    for (int i = 0; i < count; ++i) {
        const int value = HexDigits::pair(reply, 8 + 2 * i);
        if (value < 0)
            return std::nullopt;
        data[i] = char(value);
        sum += value;
    }
    if (sum % 256 != 0)
        return std::nullopt;
    return data;
}

bool isWrite(QByteArrayView cmd) { return HexDigits::startsWithNoCase(cmd, "EW"); }
bool isRead(QByteArrayView cmd) { return HexDigits::startsWithNoCase(cmd, "ER"); }

// Whether text begins with the echo of a block command: "ER" or "EW" (either
// case) and three hexadecimal fields (bank, address, count).
bool isBlockEcho(QByteArrayView text)
{
    if (!isRead(text) && !isWrite(text))
        return false;
    for (qsizetype at = 2; at < 8; at += 2)
        if (HexDigits::pair(text, at) < 0)
            return false;
    return true;
}

// Whether piece (up to and including one ";") is the radio's answer to the
// write cmd. Any reply answers it (the radio's own form of that reply is not
// defined: ";" alone, the echo short or whole, or another), but for "?;"
// (the write refused) and the echo of another block command: any read's, or
// a write's to another bank, address or count (the late answer to an earlier
// write). Only a read-back tells what the write stored.
bool answersWrite(QByteArrayView cmd, QByteArrayView piece)
{
    if (piece.isEmpty() || piece.back() != ';' || piece == QByteArrayView("?;"))
        return false;
    if (!isBlockEcho(piece))
        return true;
    return cmd.size() >= 8 && isWrite(piece) && HexDigits::startsWithNoCase(piece.first(8), cmd.first(8));
}

// Whether piece is the reply to the read cmd: it begins with that read's own
// echo (the late answer to a write, or to another read, is passed over), or
// it is "?;" (the radio refused the read).
bool answersRead(QByteArrayView cmd, QByteArrayView piece)
{
    if (piece == QByteArrayView("?;"))
        return true;
    return cmd.size() >= 8 && piece.size() > 8 && HexDigits::startsWithNoCase(piece, cmd.first(8));
}

} // namespace

namespace RtfModule {

QString Hex2(qint64 value)
{
    const QString digits = QString::number(value, 16).toUpper();
    if (value >= 0 && value < 16)
        return QLatin1Char('0') + digits;
    return digits;
}

} // namespace RtfModule

namespace SaveRestoreZP4Config {

QByteArray FormatERCommand(quint8 bank, quint8 address, quint8 count)
{
    const int checksum = (256 - (bank + address + count) % 256) % 256;
    return QByteArrayLiteral("ER") + hex2(bank) + hex2(address) + hex2(count) + hex2(checksum) + ';';
}

QByteArray ByteArrayToHex(const QByteArray &data, quint8 count)
{
    if (data.size() < count)
        return {};
    QByteArray text;
    text.reserve(2 * count);
    for (int i = 0; i < count; ++i)
        text += hex2(static_cast<quint8>(data.at(i)));
    return text;
}

QByteArray FormatEWCommand(quint8 bank, quint8 address, quint8 count, const QByteArray &data)
{
    if (data.size() < count)
        return {};
    int sum = bank + address + count;
    for (int i = 0; i < count; ++i)
        sum += static_cast<quint8>(data.at(i));
    const int checksum = (256 - sum % 256) % 256;
    return QByteArrayLiteral("EW") + hex2(bank) + hex2(address) + hex2(count) + ByteArrayToHex(data, count)
        + hex2(checksum) + ';';
}

bool ParseResponse(quint8 bank, quint8 count, quint8 address, const QByteArray &cmd, const QByteArray &reply)
{
    // The reply test of the protocol: like the decoder, but the character
    // after the checksum is not looked at.
    return cmd.size() == 11 && decodeER(bank, address, count, QByteArrayView(cmd).first(8), reply, false);
}

std::optional<QByteArray> ERReplyData(quint8 bank, quint8 address, quint8 count, QByteArrayView cmd,
                                      QByteArrayView reply)
{
    if (cmd.size() != 11)
        return std::nullopt;
    return decodeER(bank, address, count, cmd.first(8), reply, true);
}

bool EWReplyAnswered(QByteArrayView cmd, QByteArrayView reply)
{
    // The pieces that can be a write's reply are its answers, but for a
    // refusal.
    QByteArray pieces = reply.toByteArray();
    if (!isWrite(cmd))
        return false;
    for (const QByteArray &piece : TakeReplies(cmd.toByteArray(), pieces))
        if (piece != "?;")
            return true;
    return false;
}

qint64 ParseSerialNumberReply(const QByteArray &reply)
{
    if (reply.size() != 8 || !reply.startsWith("SN") || !reply.endsWith(';'))
        return -1;
    qint64 number = 0;
    for (int i = 2; i < 7; ++i) {
        const char c = reply.at(i);
        if (c < '0' || c > '9')
            return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

bool CanBeReply(QByteArrayView cmd, QByteArrayView piece)
{
    if (piece.isEmpty() || piece.back() != ';')
        return false;
    if (isWrite(cmd))
        return piece == QByteArrayView("?;") || answersWrite(cmd, piece);
    if (isRead(cmd))
        return answersRead(cmd, piece);
    return piece.size() > 1;
}

qsizetype StrayReplyLength(const QByteArray &cmd, const QByteArray &received)
{
    qsizetype stray = 0;
    for (qsizetype end = received.indexOf(';'); end >= 0; end = received.indexOf(';', stray)) {
        if (CanBeReply(cmd, QByteArrayView(received).sliced(stray, end + 1 - stray)))
            break;
        stray = end + 1;
    }
    return stray;
}

bool ReplyComplete(const QByteArray &cmd, const QByteArray &received)
{
    const qsizetype stray = StrayReplyLength(cmd, received);
    if (isRead(cmd))
        return received.indexOf(';', stray) >= 0;
    return received.endsWith(';') && received.size() > stray;
}

QByteArray ReplyIn(const QByteArray &cmd, const QByteArray &received)
{
    const qsizetype stray = StrayReplyLength(cmd, received);
    if (!isRead(cmd))
        return received.mid(stray);
    const int bank = HexDigits::pair(cmd, 2);
    const int address = HexDigits::pair(cmd, 4);
    const int count = HexDigits::pair(cmd, 6);
    QByteArray first;
    qsizetype start = stray;
    for (qsizetype end = received.indexOf(';', start); end >= 0; end = received.indexOf(';', start)) {
        const QByteArrayView piece = QByteArrayView(received).sliced(start, end + 1 - start);
        start = end + 1;
        if (!CanBeReply(cmd, piece))
            continue;
        if (first.isEmpty())
            first = piece.toByteArray();
        if (bank >= 0 && address >= 0 && count >= 0
            && ERReplyData(quint8(bank), quint8(address), quint8(count), cmd, piece))
            return piece.toByteArray();
    }
    return first;
}

QList<QByteArray> TakeReplies(const QByteArray &cmd, QByteArray &input)
{
    QList<QByteArray> replies;
    qsizetype start = 0;
    for (qsizetype end = input.indexOf(';'); end >= 0; end = input.indexOf(';', start)) {
        const QByteArray piece = input.mid(start, end + 1 - start);
        if (CanBeReply(cmd, piece))
            replies << piece;
        start = end + 1;
    }
    input.remove(0, start);
    return replies;
}

} // namespace SaveRestoreZP4Config
