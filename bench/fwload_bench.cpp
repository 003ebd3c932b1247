// Benchmark of a full firmware load, as a user runs it: "Send Firmware to
// ZP4" loads a 64 KiB image into the test radio's boot loader. The radio runs
// in a process of its own (fwload_bench_radio, beside this program) on a
// pseudo-terminal, pacing every byte at 9600 baud 8N1 as the cable would.
//
// One load in normal mode and one in trace mode. For each it prints
//   - the block phase (first data block written to end block acknowledged)
//     against the wire floor: 993 blocks x 69 byte-times (68 out, 1 back),
//     each byte taking its time on the line both ways;
//   - where the time over the floor goes: the line's idle time between an
//     acknowledgement and the next block, split into the program's
//     turnaround (from the acknowledgement reaching the port's buffer to the
//     next block handed to the line), the test radio's own lateness in
//     handing its bytes over, and the pseudo-terminal's (the rest of the
//     round trip: both crossings and the wake-ups at either end);
//   - the program's part: the block phase without the test radio's and the
//     pseudo-terminal's shares, against the floor;
//   - the program's CPU time over the block phase alone.
// It exits non-zero when a load fails, the program's part exceeds 1.01 x the
// floor, or the program's CPU exceeds 3 % of the block phase.
#include "app/Window1.h"
#include "dialogs/ProgressWin.h"
#include "firmware/MCULoader.h"
#include "firmware/McuImage.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "support/HexText.h"
#include "support/TestHooks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextEdit>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSeed = 11;
constexpr double kByteSeconds = 10.0 / 9600.0;           // one byte at 9600 baud 8N1
constexpr double kFloorSeconds = 993 * 69 * kByteSeconds; // the block phase on the wire
constexpr double kMostOverFloor = 1.01;
constexpr double kMostCpuShare = 0.03;

struct Result {
    bool loaded = false;
    QString radio;          // the radio's own account of what it received
    double blockSeconds = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0; // the whole load, press to "Ready"
    // The gaps between blocks, in seconds: the line's idle time, the
    // program's turnaround, the test radio's lateness, the pseudo-terminal's.
    qint64 gaps = 0;
    double idleSeconds = 0;
    double programSeconds = 0;
    double radioSeconds = 0;
    double ptySeconds = 0;
};

// What the program handed to the line and received, and when (steady clock,
// microseconds).
struct LineEvent {
    bool out;
    qint64 bytes;
    qint64 atUs;
};
std::vector<LineEvent> g_events;

void Watch(bool out, qint64 bytes)
{
    const qint64 now =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    g_events.push_back({out, bytes, now});
}

// The program's turnarounds between blocks: for each block written after a
// block, from the last arrival of input before it (the acknowledgement) to
// its writing. Returns their sum in microseconds.
qint64 ProgramTurnaroundUs(qint64 &count)
{
    qint64 sum = 0;
    count = 0;
    bool afterBlock = false;
    qint64 lastInUs = -1;
    for (const LineEvent &event : g_events) {
        if (!event.out) {
            lastInUs = event.atUs;
            continue;
        }
        const bool block = event.bytes == BootBlock::Length;
        if (block && afterBlock && lastInUs >= 0) {
            sum += event.atUs - lastInUs;
            ++count;
        }
        afterBlock = block;
        lastInUs = -1;
    }
    return sum;
}

// One load against a freshly started radio; trace sets View > Trace.
Result RunLoad(Window1Class *window, bool trace)
{
    Result result;
    QProcess radio;
    radio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    radio.start(QCoreApplication::applicationDirPath() + QStringLiteral("/fwload_bench_radio"),
                {QString::number(kSeed)});
    if (!radio.waitForStarted(5000)) {
        result.radio = QStringLiteral("the test radio did not start");
        return result;
    }
    while (!radio.canReadLine() && radio.waitForReadyRead(5000)) {
    }
    const QString path = QString::fromLocal8Bit(radio.readLine()).trimmed();

    Globals::m_Networked = false;
    window->DataIO1->Close();
    window->DataIO1->SerialPort = path;
    if (!path.isEmpty() && window->DataIO1->Open()) {
        Globals::m_dwBaudRate = 9600;
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        Globals::m_TraceMode = trace;
        window->StatusField->clear();
        g_events.clear();
        g_events.reserve(200000);
        DataIO::setLineWatch(Watch);
        QElapsedTimer wall;
        wall.start();
        window->SendAllTimer_Action();
        result.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        DataIO::setLineWatch(nullptr);
        result.loaded = window->StatusField->toPlainText().contains(QStringLiteral("MCU firmware load is complete"));
        const MCULoader::Timing &timing = MCULoader::lastTiming();
        result.blockSeconds = double(timing.blockPhaseEndMs - timing.blockPhaseStartMs) / 1000.0;
        result.cpuSeconds = double(timing.blockPhaseCpuUs) / 1e6;
        window->DataIO1->Close();
    }
    if (ProgressWinClass *progress = ProgressWinClass::openWindow())
        progress->close();

    radio.closeWriteChannel();
    if (!radio.waitForFinished(10000))
        radio.kill();
    const QStringList lines = QString::fromLocal8Bit(radio.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    result.radio = lines.value(0).trimmed();
    if (!result.radio.startsWith(QLatin1String("flash ok end accepted")))
        result.loaded = false;
    // "gaps <n> idle <us> radio <us> roundtrip <us>"
    const QStringList line = lines.value(1).trimmed().split(QLatin1Char(' '));
    qint64 programGaps = 0;
    const qint64 programUs = ProgramTurnaroundUs(programGaps);
    if (line.size() == 8 && line.at(0) == QLatin1String("gaps")) {
        result.gaps = line.at(1).toLongLong();
        result.idleSeconds = line.at(3).toDouble() / 1e6;
        result.radioSeconds = line.at(5).toDouble() / 1e6;
        result.programSeconds = double(programUs) / 1e6;
        result.ptySeconds = line.at(7).toDouble() / 1e6 - result.programSeconds;
    }
    if (programGaps != result.gaps || result.gaps != 992) {
        std::printf("gaps between blocks: %lld seen by the radio, %lld by the program (992 expected)\n",
                    static_cast<long long>(result.gaps), static_cast<long long>(programGaps));
        result.loaded = false;
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestHooks::Recorder &recorder = TestHooks::install();

    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    Globals::reset();
    QDir(home.path()).mkpath(QStringLiteral("Halvex/ZP4_Firmware"));
    Globals::m_FolderPath = home.filePath(QStringLiteral("Halvex/ZP4_Firmware")) + QLatin1Char('/');
    {
        QFile file(Globals::m_FolderPath + QStringLiteral("zp4fw0108.hex"));
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write(HexText::FromImage(HexText::FirmwareImage(kSeed)));
    }
    Window1Class *window = Window1();
    window->mStartup = false;

    std::printf("Full firmware loads (993 blocks) into the test radio in another process, 9600 baud 8N1 over a "
                "pseudo-terminal.\nWire floor of the block phase (993 x 69 byte-times): %.2f s; limits: the program's "
                "part %.2f x the floor, program CPU %.0f %% of the block phase.\n",
                kFloorSeconds, kMostOverFloor, kMostCpuShare * 100.0);
    std::fflush(stdout);

    bool pass = true;
    for (const bool trace : {false, true}) {
        const Result r = RunLoad(window, trace);
        const double overFloor = r.blockSeconds / kFloorSeconds;
        const double programPart = (r.blockSeconds - r.radioSeconds - r.ptySeconds) / kFloorSeconds;
        const double cpuShare = r.blockSeconds > 0 ? r.cpuSeconds / r.blockSeconds : 0;
        const bool ok = r.loaded && overFloor >= 1.0 && programPart <= kMostOverFloor && cpuShare <= kMostCpuShare;
        pass = pass && ok;
        const double perGap = r.gaps > 0 ? 1e6 / double(r.gaps) : 0; // seconds in all -> us per gap
        std::printf("%-6s block phase %6.2f s = %.4f x floor; idle between blocks %5.3f s (%4.0f us a block): "
                    "program %5.3f s (%4.0f us), test radio %5.3f s (%4.0f us), pseudo-terminal %5.3f s (%4.0f us); "
                    "program's part %.4f x floor\n"
                    "       program CPU %5.2f s = %5.2f %% of the block phase; whole load %5.2f s; radio: %s -> %s\n",
                    trace ? "trace" : "normal", r.blockSeconds, overFloor, r.idleSeconds, r.idleSeconds * perGap,
                    r.programSeconds, r.programSeconds * perGap, r.radioSeconds, r.radioSeconds * perGap,
                    r.ptySeconds, r.ptySeconds * perGap, programPart, r.cpuSeconds, cpuShare * 100.0, r.wallSeconds,
                    qPrintable(r.radio), ok ? "PASS" : "FAIL");
        std::fflush(stdout);
    }
    if (!recorder.boxes.isEmpty())
        std::printf("boxes shown: %s\n", qPrintable(recorder.boxes.join(QStringLiteral("; "))));
    delete window;
    return pass ? 0 : 1;
}
