#include "firmware/MCULoader.h"

#include "app/Window1.h"
#include "dialogs/ProgressWin.h"
#include "firmware/FirmwareFiles.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "link/RadioState.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Modal.h"

#include <QApplication>
#include <QProgressBar>

#include <cmath>
#include <ctime>

namespace MCULoader {

McuImage m_firmwareBuffer;
IntelHexReader m_reader(&m_firmwareBuffer);
bool m_loading = false;
QString tcResponse;
quint32 m_dwCurrentBlockRetries = 0;
quint32 m_dwHighestBlockRetries = 0;
quint32 m_dwTotalBlockRetries = 0;

namespace {

// Waits and their limits, in the clock's units.
constexpr int kLoadWaitMs = 2000;        // after "LD;"
constexpr int kIdentifyAttempts = 30;
constexpr qint64 kIdentifyTicks = 30;
constexpr qint64 kEchoTicks = 300;
constexpr qint64 kAckTicks = 120;
constexpr qint64 kFillTicks = 5;
constexpr int kPollMs = 5;
constexpr int kTries = 5;
constexpr int kResetWaitMs = 4000;
constexpr int kRefreshRetries = 10;
constexpr quint8 kFillByte = 0xAA;

// Trace lines of the blocks wait here while a block is on the wire, and go to
// the progress log a few at a time: the log never holds up the next block.
constexpr qint64 kTraceFlushMs = 500;

// Whether the radio may be waiting in its boot loader for firmware: "LD;"
// went out and the radio was last seen in its boot loader or has not
// answered since, and no end block was acknowledged.
bool g_leftInBootLoader = false;
Timing g_timing;
QStringList g_pendingTrace;
qint64 g_lastTraceFlushMs = 0;
QString g_refusal; // the fault the last validation found in its file

DataIO *Link() { return Window1()->DataIO1; }

void Status(const QString &text, bool verboseOnly = false) { Globals::SetStatusText(text, verboseOnly); }

void FlushTrace()
{
    g_lastTraceFlushMs = Clock::msecs();
    if (g_pendingTrace.isEmpty())
        return;
    const QString lines = g_pendingTrace.join(QLatin1Char('\n'));
    g_pendingTrace.clear();
    ProgressWin()->SetActivityLog(lines);
}

void FlushTraceWhenDue()
{
    if (Clock::msecs() - g_lastTraceFlushMs >= kTraceFlushMs)
        FlushTrace();
}

// Every line reaches the log after the trace lines written before it.
void Log(const QString &text)
{
    FlushTrace();
    ProgressWin()->SetActivityLog(text);
}

void Trace(const QString &text)
{
    if (Globals::m_TraceMode)
        Log(text);
}

// A trace line of the block phase: it waits for the next flush.
void TraceLater(const QString &text)
{
    if (Globals::m_TraceMode)
        g_pendingTrace.append(text);
}

void Box(const QString &text)
{
    FlushTrace();
    Modal::messageBox(Window1(), QString(), text);
}

qint64 CpuMicroseconds() { return qint64(double(std::clock()) * 1e6 / double(CLOCKS_PER_SEC)); }

// The revision a firmware file carries in its name ("zp4fw0108.hex": 01.08),
// in the form of the "Available" label.
QString RevisionOfFile(const QString &fileName)
{
    return RevisionText(FirmwareFiles::RevisionNumber(FirmwareFiles::RevisionTextOf(FirmwareFiles::Prefix(), fileName)));
}

// The fault the HEX reader finds goes to the activity log; the box at the
// end of the load names it.
void ReportReading(const QString &text)
{
    g_refusal = text;
    Status(text);
}

QString Quoted(const QString &text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The elapsed time as whole milliseconds, no leading zeros.
QString Milliseconds(qint64 microseconds) { return QString::number(std::llround(double(microseconds) / 1000.0)); }

// The wait for one character from the radio that began at startTicks and
// ends once more than limitTicks have passed: sleeps (the port is pumped, no
// events run) until a byte is there to read or the time is up. The answer is
// read the moment it arrives, and the thread wakes for nothing else. Under
// the virtual clock it is one poll step.
void AwaitByte(qint64 startTicks, qint64 limitTicks)
{
    DataIO *io = Link();
    if (Clock::isVirtual() || !io) {
        Events::sleepCurrentThread(kPollMs);
        return;
    }
    if (io->BytesAvailable() > 0)
        return;
    // The sleep pulls what arrives into the port's buffer: the check after
    // each wake-up looks there without asking the port again.
    const qint64 endMs = ((startTicks + limitTicks + 1) * 1000 + 59) / 60;
    Events::sleepCurrentThreadUntil(int(qMax<qint64>(endMs - Clock::msecs(), 1)),
                                    [io] { return io->BytesBuffered() > 0; });
}

} // namespace

bool leftInBootLoader() { return g_leftInBootLoader; }
const Timing &lastTiming() { return g_timing; }

// The same display form as the "Available" label, so the two compare.
QString RevisionText(double value) { return FirmwareFiles::RevisionDisplay(value); }

quint8 ComputeBlockChecksum(const quint8 *bytes, quint8 count) { return BootBlock::ComputeBlockChecksum(bytes, count); }

// ---- the reader ----

bool ValidateIntelHex(const QString &fileName)
{
    // The firmware rule the downloads keep files by: the loader sends no
    // file that a download would have refused.
    g_refusal.clear();
    m_reader.setImage(&m_firmwareBuffer);
    m_reader.m_loading = m_loading;
    m_reader.setReporter(ReportReading);
    const bool result = IntelHex::CheckFirmwareFile(m_reader, Globals::m_FolderPath + fileName);
    if (result) {
        Log(Quoted(fileName) + QStringLiteral(" verification succeeded"));
        Status(QStringLiteral("MCU") + QStringLiteral(" firmware file ") + Quoted(fileName) + QStringLiteral(" verified"),
               true);
    } else {
        Log(Quoted(fileName) + QStringLiteral(" verification failed"));
        Status(QStringLiteral("Verification of MCU firmware file ") + Quoted(fileName) + QStringLiteral(" failed"));
    }
    return result;
}

// ---- boot-loader entry ----

bool EnterDownloadMode()
{
    DataIO *io = Link();
    // What an earlier load collected says nothing about this one.
    tcResponse.clear();
    Status(QStringLiteral("Preparing ZP4 for MCU firmware download"), true);
    Trace(QStringLiteral("Send \"LD;\""));
    if (Globals::FirmwareStatusIs("Main")) {
        io->Write(QByteArrayLiteral("LD;"));
        g_leftInBootLoader = true; // from here the radio may be waiting for firmware
        Events::doEvents(kLoadWaitMs);
    }
    Trace(QStringLiteral("Timer Elapsed 2000 ms"));

    for (int attempt = 0; attempt < kIdentifyAttempts; ++attempt) {
        io->Write(QByteArrayLiteral("I;"));
        const qint64 start = Clock::ticks();
        const qsizetype before = tcResponse.size();
        do {
            Events::doEvents(kPollMs);
            tcResponse += QString::fromUtf8(io->ReadAll());
        } while (tcResponse.size() < 3 && Clock::ticks() - start <= kIdentifyTicks);
        if (tcResponse.contains(QLatin1String("zp4"))) {
            Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
            break;
        }
        if (tcResponse.contains(QLatin1String("ZP4"))) {
            Globals::m_FirmwareStatus = QStringLiteral("Main");
            // This answer came from its main firmware: the radio does not
            // wait in its boot loader (yet).
            if (tcResponse.indexOf(QLatin1String("ZP4"), qMax<qsizetype>(before - 2, 0)) >= 0)
                g_leftInBootLoader = false;
        }
    }
    if (!Globals::FirmwareStatusIs("BootLoader")) {
        Box(QStringLiteral("ZP4 failed to enter MCU firmware load mode"));
        return false;
    }
    g_leftInBootLoader = true;

    io->Flush();
    Trace(QStringLiteral("Send \"D\""));
    io->Write(QByteArrayLiteral("D"));
    const qint64 startMicro = Clock::microseconds();
    const qint64 start = Clock::ticks();
    // Whole 5 ms steps, one character read after each: the outcome is what
    // the last read gave, so a stream of wrong characters must not be read
    // faster than it arrives (a step that ended at the first byte would empty
    // the buffer and end on a read that found nothing yet). The echo comes
    // once a load; a step's wait costs nothing there.
    do {
        Events::sleepCurrentThread(kPollMs);
        tcResponse = QString::fromUtf8(io->Read(1));
    } while (tcResponse.compare(QLatin1String("D"), Qt::CaseInsensitive) != 0 && Clock::ticks() - start <= kEchoTicks);
    Trace(QStringLiteral("Response ") + Quoted(tcResponse) + QLatin1Char(' ')
          + Milliseconds(Clock::microseconds() - startMicro) + QStringLiteral(" ms"));
    if (tcResponse.isEmpty()) {
        Box(QStringLiteral("ZP4 did not respond to D command"));
        return false;
    }
    if (tcResponse.compare(QLatin1String("D"), Qt::CaseInsensitive) != 0) {
        Box(QStringLiteral("Bootstrap Loader did not echo a D"));
        return false;
    }
    return true;
}

// ---- blocks ----

bool SynchronizeCommon(quint8 fill, quint32 count, quint32 &sent, QString &response)
{
    DataIO *io = Link();
    bool result = true;
    sent = 0;
    response.clear();
    io->Flush();
    for (quint32 step = 1; step <= count; ++step) {
        io->Write(QByteArray(1, char(fill)));
        sent = step;
        response.clear();
        const qint64 start = Clock::ticks();
        do {
            Events::doEvents(kPollMs);
            response = QString::fromLatin1(io->Read(1));
        } while (response.isEmpty() && Clock::ticks() - start <= kFillTicks);
        result = !response.isEmpty();
        if (result) {
            if (Globals::m_TraceMode)
                Status(QStringLiteral("Regained synchronization with %1 after %2 bytes").arg(response).arg(sent));
            break;
        }
    }
    if (!result && Globals::m_TraceMode)
        Status(QStringLiteral("Did not resynchronize... Resending Block"), true);
    return result;
}

bool SynchronizeToBlockBoundary(quint32 count, quint32 &sent, QString &response)
{
    return SynchronizeCommon(kFillByte, count, sent, response);
}

bool WriteBlockToRadio(const quint8 *bytes, quint32 count, quint32 blockNumber, const QString &ack,
                       const std::function<void()> &whileOnWire)
{
    DataIO *io = Link();
    const QByteArray text(reinterpret_cast<const char *>(bytes), qsizetype(count));
    QString sendLine;
    if (Globals::m_TraceMode)
        sendLine = QStringLiteral("Send %1 bytes 0x").arg(count) + QString::fromLatin1(text.toHex().toUpper());
    m_dwCurrentBlockRetries = 0;
    quint32 fillSent = 0;
    QString fillResponse;
    bool result = false;
    bool caughtUp = false;
    while (m_dwCurrentBlockRetries < kTries) {
        // The block goes out first; the window catches up while its bytes
        // are on the line, so the boot loader never waits for a redraw.
        io->Write(text);
        const qint64 start = Clock::ticks();
        const qint64 startMicro = Clock::microseconds();
        TraceLater(sendLine);
        if (whileOnWire && !caughtUp) {
            caughtUp = true;
            whileOnWire();
        }
        QString reply;
        do {
            AwaitByte(start, kAckTicks);
            reply = QString::fromLatin1(io->Read(1));
        } while (reply.isEmpty() && Clock::ticks() - start <= kAckTicks);
        // The next block follows the acknowledgement at once: the trace line
        // is made only when it is shown.
        if (Globals::m_TraceMode)
            TraceLater(QStringLiteral("Response ") + Quoted(reply) + QLatin1Char(' ')
                       + Milliseconds(Clock::microseconds() - startMicro) + QStringLiteral(" ms"));
        if (reply.compare(ack, Qt::CaseInsensitive) == 0) {
            result = true;
            if (m_dwCurrentBlockRetries > 0)
                Status(QStringLiteral("Resynchronized at block %1, response %2, sent %3, %4 attempts")
                           .arg(blockNumber)
                           .arg(fillResponse)
                           .arg(fillSent)
                           .arg(m_dwCurrentBlockRetries + 1),
                       true);
            break;
        }
        FlushTrace(); // the resynchronisation's own lines come after these
        if (!SynchronizeToBlockBoundary(count, fillSent, fillResponse))
            break; // the boot loader no longer answers: this block fails now
        ++m_dwCurrentBlockRetries;
    }
    if (m_dwHighestBlockRetries < m_dwCurrentBlockRetries)
        m_dwHighestBlockRetries = m_dwCurrentBlockRetries;
    m_dwTotalBlockRetries += m_dwCurrentBlockRetries;
    return result;
}

// ---- the load ----

namespace {

// What the radio needs to hear after a load that stopped with it in its boot
// loader: it has no usable firmware until a load completes.
const QString kWaitsInBootLoader = QStringLiteral(
    "The ZP4 is waiting in its boot loader for new firmware. Press \"Send Firmware to ZP4\" to send the firmware "
    "again. If the load does not start, switch the ZP4 off and back on first, then send the firmware again.");

// The box of a file the load refused: its fault, and that the radio heard
// nothing.
QString RefusedFileText(const QString &fileName, QString fault)
{
    if (fault.startsWith(QLatin1String("ERROR: ")))
        fault = fault.mid(7);
    if (fault.isEmpty())
        fault = QStringLiteral("it is not a sound Intel HEX file");
    return QStringLiteral("MCU programming failed.\n\nThe firmware file ") + Quoted(fileName)
           + QStringLiteral(" cannot be used: ") + fault
           + QStringLiteral(".\n\nNothing was sent to the ZP4. Verify file source and revision.");
}

void ProgressBar(int maximum, int value = -1)
{
    QProgressBar *bar = ProgressWin()->ProgressBar1;
    bar->setMaximum(maximum);
    if (value >= 0)
        bar->setValue(value);
    bar->repaint();
}

} // namespace

bool Load2(const QString &fileName)
{
    m_dwTotalBlockRetries = 0;
    m_dwHighestBlockRetries = 0;
    g_timing = Timing{};
    bool result = false;
    QProgressBar *bar = ProgressWin()->ProgressBar1;
    // The load's revision is the one its file carries, whatever the folder
    // shows by the time the radio answers again.
    const QString loaded = RevisionOfFile(fileName);

    // Every way out runs the closing steps.
    const auto closing = [&result]() {
        FlushTrace();
        if (m_dwTotalBlockRetries > 0) {
            Status(QStringLiteral("Total number of block retries was %1").arg(m_dwTotalBlockRetries), true);
            Status(QStringLiteral("Greatest number of retries for any block was %1").arg(m_dwHighestBlockRetries),
                   true);
        }
        if (!result && g_leftInBootLoader)
            Status(kWaitsInBootLoader);
        Window1()->MCUinstalledText->setText(Globals::m_strMcuRevision);
        Window1()->update();
        return result;
    };

    Log(QStringLiteral("Preparing ZP4 for MCU firmware download"));
    ProgressBar(int(McuImage::Size));

    // The validation pass has read the file and put its data into the image:
    // a file without data does not get the radio out of its firmware.
    if (m_reader.m_dataRecords == 0)
        return closing();

    if (!EnterDownloadMode())
        return closing();

    Window1()->MCUinstalledText->setText(QStringLiteral("Loading"));
    const QString sending = QStringLiteral("Sending firmware file ") + Quoted(fileName) + QStringLiteral(" to MCU");
    Status(sending);
    Log(sending);

    // The whole image from 0x0800 up, in address order, whatever the order
    // of the file's records.
    BootBlock::Plan plan = BootBlock::MakePlan(m_firmwareBuffer);
    quint32 blockNumber = 0;
    bool failed = false;
    // The bar shows the last acknowledged block; it is brought up to date,
    // and pending events run, while the next block is on the line.
    int acknowledged = -1;
    const auto whileOnWire = [&acknowledged, bar]() {
        if (acknowledged >= 0)
            bar->setValue(acknowledged);
        acknowledged = -1;
        FlushTraceWhenDue();
        Events::doEvents(-1);
    };
    const qint64 cpuAtStart = CpuMicroseconds();
    const auto phaseEnds = [cpuAtStart]() {
        g_timing.blockPhaseEndMs = Clock::msecs();
        g_timing.blockPhaseCpuUs = CpuMicroseconds() - cpuAtStart;
    };
    g_lastTraceFlushMs = Clock::msecs();
    g_timing.blockPhaseStartMs = Clock::msecs();
    for (const BootBlock::Block &block : plan.blocks) {
        if (!WriteBlockToRadio(block.data(), BootBlock::Length, blockNumber, QStringLiteral("A"), whileOnWire)) {
            Status(QStringLiteral("MCU Block write failed at address: %1").arg(BootBlock::AddressOf(block)));
            failed = true;
            break;
        }
        acknowledged = int(BootBlock::AddressOf(block));
        ++blockNumber;
    }
    g_timing.blocksSent = int(blockNumber);
    if (acknowledged >= 0)
        bar->setValue(acknowledged);
    bar->setMaximum(0);

    if (failed) {
        phaseEnds();
        Modal::beep();
        Status(QStringLiteral("MCU programming failed. Verify file source and revision."));
        Status(QStringLiteral("Turn the ZP4 off and back on, then re-try the download."));
        return closing();
    }

    if (plan.checksumWord != 0) {
        Status(QStringLiteral("Adding all the words of the MCU load image results in ")
                   + QString::number(plan.wordSum, 16).toUpper(),
               true);
    } else if (plan.checksumZero) {
        phaseEnds();
        Modal::beep();
        Box(QStringLiteral("Checksum is zero -- alert Halvex.\nNote: A checksum of zero is only valid during\n"
                           "firmware development."));
        Status(QStringLiteral("MCU programming failed."));
        return closing();
    }

    const auto flushWhileOnWire = []() {
        FlushTrace();
        Events::doEvents(-1);
    };
    if (!WriteBlockToRadio(plan.endBlock.data(), BootBlock::Length, blockNumber, QStringLiteral("B"),
                           flushWhileOnWire)) {
        phaseEnds();
        Status(QStringLiteral("ZP4 did not acknowledge end of download"));
        Status(QStringLiteral("MCU programming failed. Verify file source and revision."));
        Status(QStringLiteral("Turn the ZP4 off and back on, then re-try the download."));
        Box(QStringLiteral("ZP4 did not acknowledge end of download.  MCU programming failed. Verify file source and "
                           "revision.Turn the ZP4 off and back on, then re-try the download."));
        return closing();
    }
    phaseEnds();
    ++blockNumber;
    g_timing.blocksSent = int(blockNumber);
    g_leftInBootLoader = false; // the radio restarts into the new firmware

    Log(QStringLiteral("Waiting 4 seconds for MCU reset to complete"));
    Events::doEvents(-1);
    Events::doEvents(kResetWaitMs);

    // Only what the radio reports after its restart counts: no revision read
    // before the load may pass for the new one. Every try runs, also once a
    // close or quit waits: the answer says how the load went.
    Globals::m_dwMcuRevision = 0;
    Globals::m_strMcuRevision = QStringLiteral("--");
    if (!RadioState::Refresh(kRefreshRetries, Events::Stop::Never)) {
        Status(QStringLiteral("ZP4 is not responding"));
        Modal::beep();
        Box(QStringLiteral("MCU firmware load failed"));
        return closing();
    }

    Log(QStringLiteral("Verifying MCU firmware load"));
    Status(QStringLiteral("Verifying MCU firmware load"), true);
    const QString reported = RevisionText(Globals::m_dwMcuRevision);
    if (loaded.compare(reported, Qt::CaseInsensitive) != 0) {
        Status(QStringLiteral("MCU verification failed"));
        Modal::beep();
        Box(QStringLiteral("Loaded MCU revision ") + Quoted(loaded) + QStringLiteral(". ZP4 responded with revision ")
            + Quoted(reported));
        return closing();
    }
    const QString done = QStringLiteral("Loaded MCU firmware revision ") + loaded + QLatin1Char('\n')
                         + QStringLiteral("ZP4 responded with revision ") + reported;
    Status(done);
    Log(done);
    Log(QStringLiteral("MCU firmware load is complete"));
    Status(QStringLiteral("MCU firmware load is complete"));
    result = true;
    return closing();
}

bool Load()
{
    const QString fileName = RevisionedFilename::m_mstrPath;
    g_leftInBootLoader = false;
    g_pendingTrace.clear();
    Log(QStringLiteral("Verifying file ") + Quoted(fileName));
    m_loading = false;
    m_firmwareBuffer.fill(0xFF);
    bool result = false;
    // One reading of the file: the validation pass fills the image, and the
    // download sends it from there.
    const bool valid = ValidateIntelHex(fileName);
    if (valid) {
        m_loading = true;
        result = Load2(fileName);
    }
    if (!result) {
        if (!valid) {
            // Refused before a byte went out: the radio runs its firmware as
            // before and needs nothing done to it.
            Box(RefusedFileText(fileName, g_refusal));
        } else {
            QString text = QStringLiteral("MCU programming failed.\n\nVerify file source and revision.Turn the ZP4 off "
                                          "and back on, then re-try the firmware load.");
            if (g_leftInBootLoader)
                text += QStringLiteral("\n\n") + kWaitsInBootLoader;
            Box(text);
        }
    }
    return result;
}

} // namespace MCULoader
