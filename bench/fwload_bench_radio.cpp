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
// and one on the line between blocks, summed over every block that followed
// a block (microseconds on the radio's clock):
//   gaps <n> idle <us> radio <us> roundtrip <us>
// idle: from an acknowledgement's arrival (by the line's rate) to the next
// block's first byte on the line; radio: how late the radio handed the
// acknowledgement over (its own part); roundtrip: from then to the next
// block's first byte (the pseudo-terminal both ways and the program).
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

    qint64 gaps = 0, idleUs = 0, radioUs = 0, roundTripUs = 0;
    const QList<FakeRadio::Turn> turns = radio.turns();
    for (qsizetype k = 0; k + 1 < turns.size(); ++k) {
        const FakeRadio::Turn &block = turns.at(k);
        const FakeRadio::Turn &next = turns.at(k + 1);
        if (block.commandBytes != BootBlock::Length || next.commandBytes != BootBlock::Length
            || block.replySentUs < 0)
            continue;
        ++gaps;
        idleUs += next.commandStartUs - block.replyDueUs;
        radioUs += block.replySentUs - block.replyDueUs;
        roundTripUs += next.commandStartUs - block.replySentUs;
    }

    const McuImage expected = HexText::LoadedFlash(HexText::FirmwareImage(seed));
    std::printf("flash %s end %s groups %lld refusals %d\n", bootLoader.image() == expected ? "ok" : "wrong",
                bootLoader.endAccepted() ? "accepted" : "missing",
                static_cast<long long>(bootLoader.groups().size()), bootLoader.refusals());
    std::printf("gaps %lld idle %lld radio %lld roundtrip %lld\n", static_cast<long long>(gaps),
                static_cast<long long>(idleUs), static_cast<long long>(radioUs), static_cast<long long>(roundTripUs));
    std::fflush(stdout);
    radio.stop();
    return 0;
}
