// Benchmark of a full firmware load: the program loads a 64 KiB image into
// the test radio's boot loader over a pseudo-terminal, the radio pacing every
// byte it sends and receives at 9600 baud 8N1, and prints
//   - the block phase (first data block written to end block acknowledged)
//     against the wire floor: 993 blocks x 69 byte-times (68 out, 1 back);
//   - the program's CPU time against the wall time of the load.
// Not a test: it asserts nothing, it measures.
#include "app/Window1.h"
#include "dialogs/ProgressWin.h"
#include "firmware/MCULoader.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "support/FakeBootLoader.h"
#include "support/FakeRadio.h"
#include "support/HexText.h"
#include "support/TestHooks.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
    const McuImage firmware = HexText::FirmwareImage(11);
    {
        QFile file(Globals::m_FolderPath + QStringLiteral("zp4fw0108.hex"));
        if (!file.open(QIODevice::WriteOnly))
            return 2;
        file.write(HexText::FromImage(firmware));
    }

    FakeRadio radio;
    radio.setLineRate(true);
    FakeBootLoader bootLoader(radio);
    if (!radio.startPty()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 2;
    }
    Window1Class *window = Window1();
    window->mStartup = false;
    Globals::m_Networked = false;
    window->DataIO1->SerialPort = radio.slavePath();
    if (!window->DataIO1->Open()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(radio.slavePath()));
        return 2;
    }
    Globals::m_dwBaudRate = 9600;
    Globals::m_FirmwareStatus = QStringLiteral("Main");

    std::printf("Loading a full image (993 blocks) into the test radio at 9600 baud over %s ...\n",
                qPrintable(radio.slavePath()));
    std::fflush(stdout);
    QElapsedTimer wall;
    const double threadCpu0 = ThreadCpuSeconds();
    const double processCpu0 = ProcessCpuSeconds();
    wall.start();
    window->SendAllTimer_Action();
    const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    const double threadCpu = ThreadCpuSeconds() - threadCpu0;
    const double processCpu = ProcessCpuSeconds() - processCpu0;

    const MCULoader::Timing &timing = MCULoader::lastTiming();
    const bool loaded = window->StatusField->toPlainText().contains(QStringLiteral("MCU firmware load is complete"))
                        && bootLoader.endAccepted();
    const double byteTime = 10.0 / 9600.0;
    const double floorSeconds = 993 * 69 * byteTime;
    const double blockSeconds = double(timing.blockPhaseEndMs - timing.blockPhaseStartMs) / 1000.0;

    std::printf("load %s; blocks acknowledged: %d; block retries: %u; boxes: %lld\n",
                loaded ? "complete" : "FAILED", timing.blocksSent, MCULoader::m_dwTotalBlockRetries,
                static_cast<long long>(recorder.boxes.size()));
    std::printf("block phase: %.2f s; wire floor (993 x 69 byte-times at 9600 8N1): %.2f s; over the floor: %+.2f %%\n",
                blockSeconds, floorSeconds, (blockSeconds / floorSeconds - 1.0) * 100.0);
    std::printf("whole load (press to \"Ready\", incl. 2 s boot-loader start, 4 s restart wait, radio checks): %.2f s wall\n",
                wallSeconds);
    std::printf("program CPU (event thread): %.2f s = %.2f %% of wall; whole process incl. the test radio's thread: "
                "%.2f s = %.2f %%\n",
                threadCpu, threadCpu / wallSeconds * 100.0, processCpu, processCpu / wallSeconds * 100.0);
    delete window;
    radio.stop();
    return loaded ? 0 : 1;
}
