#include "link/CommandExchange.h"

#include "link/DataIO.h"
#include "link/Globals.h"
#include "link/HexDigits.h"
#include "platform/Events.h"

namespace {

constexpr int kPolls = 201;
constexpr int kPollMs = 10;
constexpr int kSerialTries = 5;
constexpr int kSerialRetryMs = 10;

QByteArray hex2(qint64 value) { return RtfModule::Hex2(value).toLatin1(); }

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

qsizetype StrayReplyLength(const QByteArray &cmd, const QByteArray &received)
{
    if (HexDigits::startsWithNoCase(cmd, "EW"))
        return 0;
    qsizetype stray = 0;
    while (stray < received.size() && received.at(stray) == ';')
        ++stray;
    return stray;
}

QByteArray SendCommandGetResponse(const QByteArray &cmd)
{
    DataIO *io = DataIO::endpoint();
    DataIO::Exchange exchange(io);
    if (!exchange.held())
        return {};
    io->Flush();
    io->Write(cmd);
    for (int poll = 0; poll < kPolls; ++poll) {
        const QByteArray waiting = io->LookAhead();
        if (waiting.endsWith(';') && waiting.size() > StrayReplyLength(cmd, waiting)) {
            const QByteArray received = io->ReadAll();
            return received.mid(StrayReplyLength(cmd, received));
        }
        if (Events::quitting())
            break;
        Events::doEvents(kPollMs);
    }
    return {};
}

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
    if (cmd.size() != 11)
        return false;
    if (reply.size() < 11)
        return false;
    if (reply.left(8).toUpper() != cmd.left(8).toUpper())
        return false;
    if (reply.size() != 2 * count + 11)
        return false;
    const int checksum = HexDigits::pair(reply, reply.size() - 3);
    if (checksum < 0)
        return false;
    int sum = (bank + address + count + checksum) % 256;
    for (int i = 0; i < count; ++i) {
        const int value = HexDigits::pair(reply, 8 + 2 * i);
        if (value < 0)
            return false;
        sum = (sum + value) % 256;
    }
    return sum == 0;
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

bool GetSerialNumber()
{
    DataIO *io = DataIO::endpoint();
    DataIO::Exchange exchange(io);
    if (!exchange.held())
        return false;
    Globals::m_SerialNumber = 0;
    Globals::m_SerialNumberRead = false;
    if (!Globals::FirmwareStatusIs("Main"))
        return false;
    QByteArray reply;
    for (int attempt = 0; attempt < kSerialTries; ++attempt) {
        reply = SendCommandGetResponse(QByteArrayLiteral("SN;"));
        if (!reply.isEmpty())
            break;
        Events::sleepCurrentThread(kSerialRetryMs);
    }
    // Only a well-formed answer counts: anything else (a stray or garbled
    // text) leaves the number at 0 and marks it as not read, so that nothing
    // is ever filed under a wrong serial number.
    const qint64 number = ParseSerialNumberReply(reply);
    if (number >= 0) {
        Globals::m_SerialNumber = number;
        Globals::m_SerialNumberRead = true;
    }
    return true;
}

} // namespace SaveRestoreZP4Config
