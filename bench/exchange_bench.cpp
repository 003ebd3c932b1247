// Benchmark of the exchanges with the radio: the program's editors and the
// configuration transfer, driven through their controls and public entry
// points, against the test radio over a pseudo-terminal, the radio pacing
// every byte it sends and receives at 9600 baud 8N1 (it runs in a thread of
// its own, outside the program's event thread).
//
// Each transfer is timed on the line, from the first byte of its first
// command to the last byte of its last reply, and set against its wire floor:
// every byte on the wire in both directions (the commands as the radio logged
// them, and the replies it gave) at ten bit times of 1/9600 s. The goal is at
// most 1.05 x the floor for each; the program exits with 1 when one misses it
// (or a transfer fails), 2 when the bench cannot run. Not a test.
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
    double ratio() const { return floorMs > 0 ? spanMs / floorMs : 0; }
};

// The length of the test radio's reply to command ("EW" answers with its
// first eight characters and ";"; asking the model would write again).
qsizetype ReplyLength(FakeRadio &radio, const QByteArray &command)
{
    if (command.startsWith("EW"))
        return 9;
    return radio.answer(command).size();
}

// The line time and the wire floor of the commands the radio received from
// index first on (with their replies).
void Account(FakeRadio &radio, qsizetype first, Measure &m)
{
    const QList<FakeRadio::Command> log = radio.received().mid(first);
    m.commands = int(log.size());
    if (log.isEmpty())
        return;
    // A command is logged when its last byte has arrived; its first went out
    // its length in byte times before. Each reply follows its command.
    const double start = double(log.first().atMs) - double(log.first().text.size()) * kByteMs;
    double end = start;
    for (const FakeRadio::Command &command : log) {
        const qsizetype reply = ReplyLength(radio, command.text);
        m.bytesOut += command.text.size();
        m.bytesIn += reply;
        end = qMax(end, double(command.atMs) + double(reply) * kByteMs);
    }
    m.spanMs = end - start;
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
    return editor && !editor->Busy() && !editor->StartTimer->isActive() && !editor->m_fReading;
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

    QList<Measure> results;
    const auto run = [&](const QString &name, const std::function<bool(qsizetype &first)> &transfer) {
        Measure m;
        m.name = name;
        radio.clearLog();
        qsizetype first = 0;
        m.done = transfer(first);
        Account(radio, first, m);
        results << m;
        std::printf("%-40s %4d commands, %6lld bytes: %8.1f ms against a floor of %8.1f ms = %.3f x%s\n",
                    qPrintable(name), m.commands, static_cast<long long>(m.bytesOut + m.bytesIn), m.spanMs,
                    m.floorMs, m.ratio(), m.done ? "" : "  (transfer FAILED)");
        std::fflush(stdout);
    };

    // --- CW memories: the read as the editor opens, then a save of 123
    // one-byte writes (three memories of 40 characters, one of 2 and its
    // terminator) into memories that read empty.
    for (int a = 0; a < 240; ++a)
        radio.setEeprom(3, a, 0xFF);
    QPointer<CWMemoryEditClass> cw;
    run(QStringLiteral("CW memory read (6 ER)"), [&](qsizetype &) {
        window->EditCWMemoriesButton->setEnabled(true);
        window->EditCWMemoriesButton->click();
        cw = CWMemoryEditClass::openWindow();
        if (!cw)
            return false;
        if (!QTest::qWaitFor([&] { return !cw || CWReadDone(cw); }, 30000) || !cw)
            return false;
        return std::all_of(cw->m_memoryRead.begin(), cw->m_memoryRead.end(), [](bool read) { return read; });
    });
    run(QStringLiteral("CW memory save (123 one-byte EW)"), [&](qsizetype &) {
        if (!cw)
            return false;
        const QString forty = QStringLiteral("CQ CQ CQ DE ZP4 ZP4 ZP4 TEST K 5NN 73 AB");
        cw->CWmemfield[0]->setText(forty);
        cw->CWmemfield[1]->setText(QStringLiteral("VVV VVV VVV DE ZP4 QRL? QRS PSE 599 TU E"));
        cw->CWmemfield[2]->setText(QStringLiteral("RST 599 599 NAME OP OP QTH HERE HERE BK "));
        cw->CWmemfield[3]->setText(QStringLiteral("TU"));
        cw->SaveButton->click();
        (void)QTest::qWaitFor([&] { return !cw || !cw->Busy(); }, 30000);
        return CountStarting(radio.received(), "EW") == 123 && recorder.boxes.isEmpty();
    });
    if (cw)
        delete cw.data();

    // --- the power-on banner: opened (its read is not timed), a new text
    // saved.
    run(QStringLiteral("Banner save"), [&](qsizetype &first) {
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
        TestHooks::install();
        return saved && radio.eepromBank(3).mid(240, 10) == QByteArray("HALVEX ZP4") && recorder.boxes.isEmpty();
    });

    // --- radio macros: the read of macros 1 to 8, then a send of eight
    // macros (each slot in its blocks, read back).
    window->InvokeMenuCommand(QStringLiteral("EditCommandMacros"));
    QPointer<CommandMacroWin1Class> macros = CommandMacroWin1();
    run(QStringLiteral("Radio macro read (16 ER)"), [&](qsizetype &) {
        if (!macros)
            return false;
        macros->LoadMacrosButton->click();
        (void)QTest::qWaitFor([&] { return !macros || !macros->Busy(); }, 60000);
        return CountStarting(radio.received(), "ER") == 16 && recorder.boxes.isEmpty();
    });
    run(QStringLiteral("Radio macro send"), [&](qsizetype &) {
        if (!macros)
            return false;
        for (int i = 0; i < 8; ++i) {
            macros->MacroField[size_t(i)]->setText(QStringLiteral("M%1").arg(i + 1));
            macros->MacroCommand[size_t(i)]->setText(
                QStringLiteral("CQ CQ DE ZP4 MACRO %1 ").arg(i + 1).repeated(5).left(100));
        }
        macros->StoreMacrosButton->click();
        (void)QTest::qWaitFor([&] { return !macros || !macros->Busy(); }, 60000);
        return CountStarting(radio.received(), "EW") >= 8 && recorder.boxes.isEmpty();
    });
    if (macros)
        macros->close();
    QTest::qWait(1);

    // --- the configuration: a save to a file, then its restore.
    radio.fillPattern();
    Globals::m_ConfigFolderPath = home.path();
    const QString file = QDir(home.path()).filePath(QStringLiteral("bench.ZP4Config"));
    run(QStringLiteral("Configuration save (32 ER)"), [&](qsizetype &) {
        Modal::hooks().saveFile = [&](const QString &, const QString &, const QString &) { return file; };
        const bool saved = SaveRestoreZP4Config::Save();
        TestHooks::install();
        return saved && QFile::exists(file);
    });
    run(QStringLiteral("Configuration restore"), [&](qsizetype &) {
        Modal::hooks().openFile = [&](const QString &, const QString &, const QString &) { return file; };
        const bool restored = SaveRestoreZP4Config::Restore();
        TestHooks::install();
        return restored;
    });

    bool met = true;
    for (const Measure &m : results)
        met = met && m.done && m.commands > 0 && m.ratio() <= kGoal;
    std::printf("goal: every transfer within %.2f x its wire floor: %s\n", kGoal, met ? "met" : "NOT MET");
    delete window;
    radio.stop();
    return met ? 0 : 1;
}
