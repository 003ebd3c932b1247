// The test radio of the firmware-load benchmark, in a process of its own as a
// radio at the end of a cable would be: the test ZP4 with its boot loader on a
// pseudo-terminal, every byte it sends and receives paced at 9600 baud 8N1.
//
//   fwload_bench_radio <image seed>
//
// Prints the pseudo-terminal's device path as its first line and serves until
// its standard input closes. Then it prints one line on what its boot loader
// holds, against the image HexText::FirmwareImage(seed):
//   flash ok|wrong end accepted|missing groups <n> refusals <n>
#include "firmware/McuImage.h"
#include "support/FakeBootLoader.h"
#include "support/FakeRadio.h"
#include "support/HexText.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char **argv)
{
    const int seed = argc > 1 ? std::atoi(argv[1]) : 1;

    FakeRadio radio;
    radio.setLineRate(true);
    FakeBootLoader bootLoader(radio);
    if (!radio.startPty()) {
        std::fprintf(stderr, "fwload_bench_radio: no pseudo-terminal\n");
        return 2;
    }
    std::printf("%s\n", qPrintable(radio.slavePath()));
    std::fflush(stdout);

    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }

    const McuImage expected = HexText::LoadedFlash(HexText::FirmwareImage(seed));
    std::printf("flash %s end %s groups %lld refusals %d\n", bootLoader.image() == expected ? "ok" : "wrong",
                bootLoader.endAccepted() ? "accepted" : "missing",
                static_cast<long long>(bootLoader.groups().size()), bootLoader.refusals());
    std::fflush(stdout);
    radio.stop();
    return 0;
}
