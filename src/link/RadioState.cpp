#include "link/RadioState.h"

#include "link/CommandExchange.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "platform/Clock.h"
#include "platform/Events.h"

namespace {

constexpr int kIdentifyPollMs = 5;
constexpr qint64 kIdentifyTicks = 30;
constexpr qint64 kIdentifyMinBytes = 3;
constexpr int kReadPollMs = 5;
constexpr qint64 kReadTicks = 120;
constexpr int kRetryPauseMs = 500;
constexpr int kBaudSettleMs = 50;

} // namespace

namespace RadioState {

QString strResult;
double dwRevisionResult = 0;
QString strRevisionResult;
QString m_strOptionModules;

QString classifyIdentifyReply(const QByteArray &reply)
{
    if (reply.contains("zp4"))
        return QStringLiteral("BootLoader");
    if (reply.contains("ZP4"))
        return QStringLiteral("Main");
    return QStringLiteral("Unknown");
}

QString stripReadReply(const QString &reply, const QString &cmd)
{
    QString text = reply;
    if (text.startsWith(QLatin1Char(';')))
        text.remove(0, 1);
    qsizetype mnemonic = cmd.indexOf(QLatin1Char(';'));
    if (mnemonic < 0)
        mnemonic = cmd.size();
    const qsizetype end = text.indexOf(QLatin1Char(';'));
    if (end >= 0)
        text.truncate(end);
    text = text.trimmed();
    if (text.size() <= mnemonic)
        return QString();
    return text.mid(mnemonic);
}

bool parseRevision(const QString &text, double &value, QString &formatted)
{
    const auto digit = [&](int i) { return text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); };
    if (text.size() == 5 && digit(0) && digit(1) && text.at(2) == QLatin1Char('.') && digit(3) && digit(4)) {
        const int major = text.left(2).toInt();
        const int minor = text.mid(3, 2).toInt();
        value = major * 100 + minor;
        formatted = QStringLiteral("%1.%2").arg(major, 2, 10, QLatin1Char('0')).arg(minor, 2, 10, QLatin1Char('0'));
        return true;
    }
    value = 9999;
    formatted = QStringLiteral("99.99");
    return false;
}

bool setStatus(const QString &status)
{
    Globals::m_FirmwareStatus = status;
    if (status.compare(QLatin1String("BootLoader"), Qt::CaseInsensitive) == 0
        || status.compare(QLatin1String("Main"), Qt::CaseInsensitive) == 0)
        return true;
    Globals::m_dwAuxRevision = 0;
    Globals::m_dwBaudRate = 0;
    Globals::m_dwDspRevision = 0;
    Globals::m_dwDvrRevision = 0;
    Globals::m_dwFpfRevision = 0;
    Globals::m_dwMcuRevision = 0;
    const QString none = QStringLiteral("--");
    Globals::m_strAuxRevision = none;
    Globals::m_strDspRevision = none;
    Globals::m_strDvrRevision = none;
    Globals::m_strFpfRevision = none;
    Globals::m_strMcuRevision = none;
    return false;
}

bool SenseStatus()
{
    DataIO *io = DataIO::endpoint();
    DataIO::Exchange exchange(io);
    if (!exchange.held())
        return false; // another exchange is waiting for its reply right now

    setStatus(QStringLiteral("Unknown"));
    if (!Globals::m_Networked)
        SetBaudRate(9600);
    Globals::m_dwBaudRate = 9600;

    io->Flush();
    io->Write(QByteArrayLiteral("I;"));
    io->XmitWait();

    const qint64 start = Clock::ticks();
    QByteArray reply;
    for (;;) {
        Events::doEventsUntil(kIdentifyPollMs,
                              [&reply, io] { return reply.size() + io->BytesAvailable() >= kIdentifyMinBytes; });
        reply += io->ReadAll();
        // Once the program has ended no reply can come; a close that waits
        // lets the identification run to its end.
        if (reply.size() >= kIdentifyMinBytes || Clock::ticks() - start > kIdentifyTicks || Events::quitting())
            break;
    }

    const QString status = classifyIdentifyReply(reply);
    Globals::m_isZP4 = status != QLatin1String("Unknown");
    if (Globals::m_isZP4)
        Globals::m_FirmwareStatus = status;
    return !reply.isEmpty();
}

bool SendReadCommand(qint64 minLength, const QString &cmd)
{
    DataIO *io = DataIO::endpoint();
    DataIO::Exchange exchange(io);
    if (!exchange.held())
        return false;
    if (!Globals::FirmwareStatusIs("Main")) {
        io->Flush();
        return false;
    }
    io->Write(cmd.toUtf8());

    const qint64 start = Clock::ticks();
    QByteArray received;
    strResult.clear();
    for (;;) {
        // Events run while the reply is awaited, as in every other wait: a
        // close or quit asked now is heard at once, so no query follows this
        // one (its caller asks Events::stopAsked()).
        Events::doEventsUntil(kReadPollMs, [&received, io, minLength] {
            return QString::fromUtf8(received + io->LookAhead()).size() >= minLength;
        });
        received += io->ReadAll();
        // Decode the whole so far, so a character is never split between reads.
        strResult = QString::fromUtf8(received);
        if (strResult.size() >= minLength || Clock::ticks() - start > kReadTicks || Events::quitting())
            break;
    }
    strResult = stripReadReply(strResult, cmd);
    io->Flush();
    return true;
}

bool SendReadRevisionCommand(const QString &cmd)
{
    const bool sent = SendReadCommand(8, cmd);
    if (!(sent && parseRevision(strResult, dwRevisionResult, strRevisionResult))) {
        strRevisionResult = QStringLiteral("99.99");
        dwRevisionResult = 9999;
    }
    return sent;
}

namespace {

// A serial number that was not asked for this time is not the radio's.
void SerialNumberNotRead()
{
    Globals::m_SerialNumber = 0;
    Globals::m_SerialNumberRead = false;
}

// One attempt of a refresh: each step runs only when the one before it
// succeeded, and no further exchange starts once a stop is asked.
bool Attempt(Events::Stop stop)
{
    if (!SenseStatus() || !Globals::FirmwareStatusIs("Main"))
        return false;
    if (Events::stopAsked(stop)) {
        SerialNumberNotRead();
        return true;
    }
    return ReadFirmWareRevisions(stop);
}

} // namespace

bool ReadFirmWareRevisions(Events::Stop stop)
{
    if (SendReadRevisionCommand(QStringLiteral("RV;"))) {
        Globals::m_dwMcuRevision = dwRevisionResult;
        Globals::m_strMcuRevision =
            strRevisionResult == QLatin1String("99.99") ? QStringLiteral("N/A") : strRevisionResult;
    }
    if (Events::stopAsked(stop)) {
        SerialNumberNotRead();
        return Globals::FirmwareStatusIs("Main");
    }
    return SaveRestoreZP4Config::GetSerialNumber(stop);
}

bool Refresh(int retries, Events::Stop stop)
{
    DataIO::Exchange exchange(DataIO::endpoint());
    if (!exchange.held())
        return false;
    bool ok = Attempt(stop);
    while (!ok && retries > 0 && !Events::stopAsked(stop)) {
        --retries;
        Events::sleepCurrentThread(kRetryPauseMs);
        // What was asked during the pause (a close, a quit) is heard before
        // the next attempt, not in its wait: a stop ends the refresh here.
        Events::doEvents(-1);
        if (Events::stopAsked(stop))
            break;
        ok = Attempt(stop);
    }
    return ok;
}

bool SetBaudRate(double rate)
{
    if (rate == Globals::m_dwBaudRate)
        return false;
    QByteArray command;
    if (rate == 38400)
        command = "BR3;";
    else if (rate == 19200)
        command = "BR2;";
    else if (rate == 9600)
        command = "BR1;";
    else if (rate == 4800)
        command = "BR0;";
    else
        return false;
    if (!Globals::FirmwareStatusIs("Main"))
        return false;
    Globals::SetStatusText(QStringLiteral("Setting Baud Rate to %1").arg(static_cast<qint64>(rate)), true);
    DataIO *io = DataIO::endpoint();
    io->Write(command);
    Events::sleepCurrentThread(kBaudSettleMs);
    io->Flush();
    io->Baud = DataIO::codeForBaud(static_cast<qint64>(rate));
    io->Reset();
    Globals::m_dwBaudRate = rate;
    return true;
}

} // namespace RadioState
