// Benchmark of a full firmware load, as a user runs it: "Send Firmware to
// ZP4" loads a 64 KiB image into the test radio's boot loader. The radio runs
// in a process of its own (fwload_bench_radio, beside this program) on a
// pseudo-terminal, pacing every byte at 9600 baud 8N1 as the cable would.
//
// One load in normal mode and one in trace mode. For each it prints
//   - the block phase (first data block written to end block acknowledged)
//     against the wire floor: 993 blocks x 69 byte-times (68 out, 1 back);
//   - the program's CPU time over the block phase alone.
// It exits non-zero when a load fails, the block phase takes more than
// 1.01 x the floor, or the program's CPU exceeds 3 % of the block phase.
#include "app/Window1.h"
#include "dialogs/ProgressWin.h"
#include "firmware/MCULoader.h"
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

#include <cstdio>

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
};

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
        QElapsedTimer wall;
        wall.start();
        window->SendAllTimer_Action();
        result.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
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
    result.radio = QString::fromLocal8Bit(radio.readAllStandardOutput()).trimmed();
    if (!result.radio.startsWith(QLatin1String("flash ok end accepted")))
        result.loaded = false;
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
                "pseudo-terminal.\nWire floor of the block phase (993 x 69 byte-times): %.2f s; limits: %.2f x the "
                "floor, program CPU %.0f %% of the block phase.\n",
                kFloorSeconds, kMostOverFloor, kMostCpuShare * 100.0);
    std::fflush(stdout);

    bool pass = true;
    for (const bool trace : {false, true}) {
        const Result r = RunLoad(window, trace);
        const double overFloor = r.blockSeconds / kFloorSeconds;
        const double cpuShare = r.blockSeconds > 0 ? r.cpuSeconds / r.blockSeconds : 0;
        const bool ok = r.loaded && overFloor <= kMostOverFloor && cpuShare <= kMostCpuShare;
        pass = pass && ok;
        std::printf("%-6s block phase %6.2f s = %.4f x floor; program CPU %5.2f s = %5.2f %% of it; whole load %5.2f "
                    "s; radio: %s -> %s\n",
                    trace ? "trace" : "normal", r.blockSeconds, overFloor, r.cpuSeconds, cpuShare * 100.0,
                    r.wallSeconds, qPrintable(r.radio), ok ? "PASS" : "FAIL");
        std::fflush(stdout);
    }
    if (!recorder.boxes.isEmpty())
        std::printf("boxes shown: %s\n", qPrintable(recorder.boxes.join(QStringLiteral("; "))));
    delete window;
    return pass ? 0 : 1;
}
