// Benchmark of the exchanges with the radio: the program's editors and the
// configuration transfer, driven through their controls and public entry
// points, against the test radio over a pseudo-terminal, the radio pacing
// every byte it sends and receives at 9600 baud 8N1 (it runs in a thread of
// its own, outside the program's event thread).
//
// Each transfer is timed on the line, from the first byte of its first
// command to the last byte of its last reply, and set against its wire floor:
// every byte on the wire in both directions (the commands as the radio logged
// them, read-backs included, and the replies it gave) at ten bit times of
// 1/9600 s, each byte taking its time on the line both ways. The time over
// the floor is the line's idle time between a reply and the next command; it
// is split into the program's turnaround (from the reply's last byte reaching
// the port's buffer to the next command handed to the line), the test
// radio's own lateness in handing its bytes over, and the pseudo-terminal's
// (the rest: both crossings and the wake-ups at either end). The program's
// part is the transfer's time without the test radio's and the
// pseudo-terminal's shares, against the floor. Each transfer runs three times
// from the same start, and the run with the smallest program's part counts:
// what a busy machine adds to the others is not the program's. The goal is at
// most 1.05 x the floor for the program's part of each; the program exits
// with 1 when one misses it (or a transfer fails), 2 when the bench cannot
// run. ZP4_BENCH_GAPS=1 prints each gap between a reply and the next command
// and its parts. Not a test.
#include "app/Window1.h"
#include "config/SaveRestoreZP4Config.h"
#include "editors/BannerWindow.h"
#include "editors/CWMemoryEdit.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "link/RadioState.h"
#include "macros/CommandMacroWin1.h"
#include "editors/Morse.h"
#include "platform/Modal.h"
#include "support/FakeRadio.h"
#include "support/TestHooks.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr double kByteMs = 10.0 * 1000.0 / 9600.0;
constexpr double kGoal = 1.05;

struct Measure {
    QString name;
    bool done = false;        // the transfer did what it was asked
    int commands = 0;
    qint64 bytesOut = 0;
    qint64 bytesIn = 0;
    double spanMs = 0;
    double floorMs = 0;
    // The gaps between a reply and the next command, in milliseconds: the
    // line's idle time and its parts.
    double idleMs = 0;
    double programMs = 0;
    double radioMs = 0;
    double ptyMs = 0;
    double ratio() const { return floorMs > 0 ? spanMs / floorMs : 0; }
    double programPart() const { return floorMs > 0 ? (spanMs - radioMs - ptyMs) / floorMs : 0; }
};

// What the program handed to the line and received, and when (on the test
// radio's clock, microseconds).
struct LineEvent {
    bool out;
    qint64 atUs;
};
FakeRadio *g_radio = nullptr;
QList<LineEvent> g_events;

void Watch(bool out, qint64)
{
    g_events.append({out, g_radio->nowUs()});
}

// The line time, the wire floor and the gaps of the commands the radio
// received from index first on (with their replies; the radio's turns match
// its log). After a command that gets no answer, the program need not wait:
// the line's idle time after it is the program's.
void Account(FakeRadio &radio, qsizetype first, Measure &m)
{
    const QList<FakeRadio::Command> log = radio.received().mid(first);
    const QList<FakeRadio::Turn> turns = radio.turns().mid(first);
    m.commands = int(log.size());
    if (turns.isEmpty())
        return;
    if (turns.size() != log.size()) {
        std::printf("  %lld of %lld commands answered\n", static_cast<long long>(turns.size()),
                    static_cast<long long>(log.size()));
        m.done = false;
    }
    for (const FakeRadio::Turn &turn : turns) {
        m.bytesOut += turn.commandBytes;
        m.bytesIn += turn.replyBytes;
    }
    const bool show = qEnvironmentVariableIsSet("ZP4_BENCH_GAPS");
    for (qsizetype k = 0; k + 1 < turns.size(); ++k) {
        const FakeRadio::Turn &reply = turns.at(k);
        const FakeRadio::Turn &next = turns.at(k + 1);
        // The program's turnaround: from the last input it received after
        // the reply went out to its first write after that.
        qint64 inUs = -1, outUs = -1;
        for (const LineEvent &event : g_events) {
            if (event.atUs < reply.replySentUs || event.atUs > next.commandStartUs)
                continue;
            if (event.out) {
                outUs = event.atUs;
                break;
            }
            inUs = event.atUs;
        }
        const double idle = double(next.commandStartUs - reply.replyDueUs) / 1000.0;
        const double radioLate = double(reply.replySentUs - reply.replyDueUs) / 1000.0;
        const bool answered = reply.replyBytes > 0;
        double program = inUs >= 0 && outUs >= 0 ? double(outUs - inUs) / 1000.0 : 0.0;
        if (!answered)
            program = idle;
        const double pty = double(next.commandStartUs - reply.replySentUs) / 1000.0 - program;
        m.idleMs += idle;
        m.radioMs += radioLate;
        m.programMs += program;
        m.ptyMs += pty;
        if (show)
            std::printf("  %-24s gap %7.3f ms: program %7.3f, radio %6.3f, pty %6.3f%s\n",
                        log.value(k + 1).text.left(24).constData(), idle, program, radioLate, pty,
                        !answered ? " (no answer)" : inUs >= 0 && outUs >= 0 ? "" : " (program's write not seen)");
    }
    m.spanMs = double(turns.last().replyDueUs - turns.first().commandStartUs) / 1000.0;
    m.floorMs = double(m.bytesOut + m.bytesIn) * kByteMs;
}

int CountStarting(const QList<FakeRadio::Command> &log, const QByteArray &prefix)
{
    int n = 0;
    for (const FakeRadio::Command &command : log)
        n += command.text.startsWith(prefix) ? 1 : 0;
    return n;
}

bool CWReadDone(CWMemoryEditClass *editor)
{
    return editor && !editor->TransferRunning() && !editor->StartTimer->isActive() && !editor->m_fReading;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    TestHooks::Recorder &recorder = TestHooks::install();

    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    qputenv("HOME", home.path().toLocal8Bit());
    Globals::reset();
    Morse::initMorse();

    FakeRadio radio;
    radio.setLineRate(true);
    radio.setSerial("00815");
    radio.fillPattern();
    radio.setReply("XQ;", "XQ0;");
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
    if (!RadioState::Refresh(0)) {
        std::fprintf(stderr, "the test radio was not found in its main firmware\n");
        return 2;
    }
    std::printf("Exchanges with the test radio at 9600 baud (both directions) over %s\n",
                qPrintable(radio.slavePath()));
    std::fflush(stdout);

    g_radio = &radio;
    DataIO::setLineWatch(Watch);

    // Each transfer runs kRuns times from the same starting point; the best
    // run counts (the others show what a busy machine adds).
    constexpr int kRuns = 3;
    QList<Measure> results;
    const auto bench = [&](const QString &name, const std::function<void()> &setUp,
                           const std::function<bool(qsizetype &first)> &transfer) {
        Measure best;
        QStringList ratios;
        for (int n = 0; n < kRuns; ++n) {
            Measure m;
            m.name = name;
            setUp();
            radio.clearLog();
            g_events.clear();
            TestHooks::install();
            qsizetype first = 0;
            m.done = transfer(first) && recorder.boxes.isEmpty();
            Account(radio, first, m);
            ratios << QString::number(m.ratio(), 'f', 3) + QLatin1Char('/') + QString::number(m.programPart(), 'f', 3);
            if (n == 0 || (m.done && (!best.done || m.programPart() < best.programPart())))
                best = m;
        }
        results << best;
        std::printf("%-34s %4d commands, %5lld bytes: %7.1f ms, floor %7.1f ms = %.3f x; idle %6.1f ms: program "
                    "%5.1f, test radio %5.1f, pseudo-terminal %5.1f; program's part %.3f x  (runs, whole/program's: "
                    "%s)%s\n",
                    qPrintable(name), best.commands, static_cast<long long>(best.bytesOut + best.bytesIn),
                    best.spanMs, best.floorMs, best.ratio(), best.idleMs, best.programMs, best.radioMs, best.ptyMs,
                    best.programPart(), qPrintable(ratios.join(QStringLiteral(", "))), best.done ? "" : "  FAILED");
        std::fflush(stdout);
    };

    // --- CW memories: the read as the editor opens; a save of 123 one-byte
    // writes (three memories of 40 characters, one of 2 and its terminator)
    // into memories that hold nothing but their terminator.
    const auto emptyMemories = [&] {
        for (int a = 0; a < 240; ++a)
            radio.setEeprom(3, a, a % 40 == 39 ? Morse::kTerminator : 0xFF);
    };
    const auto openCW = [&]() -> CWMemoryEditClass * {
        window->EditCWMemoriesButton->setEnabled(true);
        window->EditCWMemoriesButton->click();
        QPointer<CWMemoryEditClass> cw = CWMemoryEditClass::openWindow();
        if (!cw || !QTest::qWaitFor([&] { return !cw || CWReadDone(cw); }, 30000) || !cw)
            return nullptr;
        const bool all = std::all_of(cw->m_memoryRead.begin(), cw->m_memoryRead.end(), [](bool read) { return read; });
        return all ? cw.data() : nullptr;
    };
    const auto closeCW = [] {
        if (CWMemoryEditClass *cw = CWMemoryEditClass::openWindow())
            delete cw;
    };
    bench(QStringLiteral("CW memory read (6 ER)"), emptyMemories, [&](qsizetype &) {
        const bool read = openCW() != nullptr;
        closeCW();
        return read;
    });
    const QStringList texts{QStringLiteral("CQ CQ CQ DE ZP4 ZP4 ZP4 TEST K 5NN 73 AB"),
                            QStringLiteral("VVV VVV VVV DE ZP4 QRL? QRS PSE 599 TU E"),
                            QStringLiteral("RST 599 599 NAME OP OP QTH HERE HERE BK"), QStringLiteral("TU")};
    bench(QStringLiteral("CW memory save (123 one-byte EW)"), emptyMemories, [&](qsizetype &first) {
        QPointer<CWMemoryEditClass> cw = openCW();
        if (!cw)
            return false;
        first = radio.received().size();
        for (int i = 0; i < int(texts.size()); ++i)
            cw->CWmemfield[size_t(i)]->setText(texts.at(i));
        cw->SaveButton->click();
        (void)QTest::qWaitFor([&] { return !cw || !cw->TransferRunning(); }, 30000);
        closeCW();
        const QList<FakeRadio::Command> log = radio.received().mid(first);
        bool stored = true;
        for (int i = 0; i < int(texts.size()); ++i)
            for (int k = 0; k < int(texts.at(i).size()); ++k)
                stored = stored && radio.eeprom(3, 40 * i + 39 - k) == Morse::GetMorse(texts.at(i).at(k));
        return stored && CountStarting(log, "EW") >= 123;
    });

    // --- the power-on banner: opened (its read is not timed), a new text
    // saved.
    const auto oldBanner = [&] {
        for (int k = 0; k < 16; ++k)
            radio.setEeprom(3, 240 + k, quint8("OLD BANNER TEXT!"[k]));
    };
    bench(QStringLiteral("Banner save"), oldBanner, [&](qsizetype &first) {
        bool saved = false;
        Modal::hooks().exec = [&](QDialog *dialog) {
            if (auto *banner = qobject_cast<BannerWindowClass *>(dialog)) {
                first = radio.received().size();
                banner->EditField1->setText(QStringLiteral("HALVEX ZP4"));
                banner->SaveButton->click();
                saved = true;
            }
            return int(QDialog::Rejected);
        };
        window->EditBannerButton->setEnabled(true);
        window->EditBannerButton->click();
        return saved && radio.eepromBank(3).mid(240, 10) == QByteArray("HALVEX ZP4");
    });

    // --- radio macros: the read of macros 1 to 8; a send of eight macros
    // (each slot in its blocks, read back).
    window->InvokeMenuCommand(QStringLiteral("EditCommandMacros"));
    QPointer<CommandMacroWin1Class> macros = CommandMacroWin1();
    const auto erasedMacros = [&] {
        for (int bank = 0x75; bank <= 0x78; ++bank)
            for (int a = 0; a < 256; ++a)
                radio.setEeprom(bank, a, 0xFF);
    };
    bench(QStringLiteral("Radio macro read (16 ER)"), erasedMacros, [&](qsizetype &) {
        if (!macros)
            return false;
        macros->LoadMacrosButton->click();
        (void)QTest::qWaitFor([&] { return !macros || !macros->TransferRunning(); }, 60000);
        return CountStarting(radio.received(), "ER") == 16;
    });
    bench(QStringLiteral("Radio macro send"), erasedMacros, [&](qsizetype &) {
        if (!macros)
            return false;
        for (int i = 0; i < 8; ++i) {
            macros->MacroField[size_t(i)]->setText(QStringLiteral("M%1").arg(i + 1));
            macros->MacroCommand[size_t(i)]->setText(
                QStringLiteral("CQ CQ DE ZP4 MACRO %1 ").arg(i + 1).repeated(5).left(100));
        }
        macros->StoreMacrosButton->click();
        (void)QTest::qWaitFor([&] { return !macros || !macros->TransferRunning(); }, 60000);
        return CountStarting(radio.received(), "EW") >= 8;
    });
    if (macros)
        macros->close();
    QTest::qWait(1);

    // --- the configuration: a save to a new file, then its restore.
    Globals::m_ConfigFolderPath = home.path();
    int saves = 0;
    QString file;
    bench(QStringLiteral("Configuration save (32 ER)"), [&] { radio.fillPattern(); }, [&](qsizetype &) {
        file = QDir(home.path()).filePath(QStringLiteral("bench%1.ZP4Config").arg(++saves));
        Modal::hooks().saveFile = [&](const QString &, const QString &, const QString &) { return file; };
        return SaveRestoreZP4Config::Save() && QFile::exists(file);
    });
    // The restore writes the saved pattern into banks that hold something
    // else, each 64-byte chunk written and read back.
    const auto erasedConfig = [&] {
        for (int bank = 0; bank < 4; ++bank)
            for (int a = 0; a < 256; ++a)
                radio.setEeprom(bank, a, 0xFF);
    };
    bench(QStringLiteral("Configuration restore (16 EW+ER)"), erasedConfig, [&](qsizetype &) {
        Modal::hooks().openFile = [&](const QString &, const QString &, const QString &) { return file; };
        if (!SaveRestoreZP4Config::Restore())
            return false;
        const QList<FakeRadio::Command> log = radio.received();
        bool stored = CountStarting(log, "EW") == 16 && CountStarting(log, "ER") == 16;
        for (int bank = 0; bank < 4; ++bank)
            for (int a = 0; a < 256; ++a)
                stored = stored && radio.eeprom(bank, a) == FakeRadio::patternByte(bank, a);
        return stored;
    });

    bool met = true;
    for (const Measure &m : results)
        met = met && m.done && m.commands > 0 && m.ratio() >= 1.0 && m.programPart() <= kGoal;
    std::printf("goal: the program's part of every transfer within %.2f x its wire floor: %s\n", kGoal,
                met ? "met" : "NOT MET");
    DataIO::setLineWatch(nullptr);
    delete window;
    radio.stop();
    return met ? 0 : 1;
}
