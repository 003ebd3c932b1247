// The radio macro editor against the test radio: the read of macros 1 to 8,
// the send with its read-back (against the table of radio behaviours every
// write path meets, and a radio whose write echoes come late), what the user
// is told when a bank cannot be read or a slot does not read back as sent,
// cancelling, closing and quitting mid-transfer, and the byte-wise path.
#include "connection/ConnectionTestSupport.h"
#include "connection/RadioOnWindow.h"

#include "about/BusyWheel.h"
#include "app/Window1.h"
#include "link/CommandExchange.h"
#include "link/HexDigits.h"
#include "link/EepromWrite.h"
#include "macros/CommandMacroWin1.h"
#include "macros/MacroBlockTransfer.h"
#include "macros/MacroByteTransfer.h"
#include "macros/MacroSlots.h"
#include "support/ByteCommandRadio.h"
#include "macros/MacroTestSupport.h"
#include "support/TestHooks.h"
#include "support/VirtualClock.h"
#include "support/WhenHolds.h"
#include "support/WriteBehaviours.h"

#include <QPushButton>
#include <QtTest>

#include <algorithm>

using namespace ConnectionTest;
using MacroTest::Numbered;

namespace {

// How the radio fails the first send of macro 3 (see sendLetsTheReadBackDecide).
enum SendFault { ReplyLost, BlockDropped, AnsweredNotStored, ReadBackRefused };

// Puts a slot's bytes into the radio (the rest of the slot stays as it is).
void PutSlot(FakeRadio &radio, int row, const QByteArray &bytes)
{
    const MacroSlots::Location slot = MacroSlots::SlotOf(row);
    for (int i = 0; i < bytes.size(); ++i)
        radio.setEeprom(slot.bank, slot.address + i, quint8(bytes.at(i)));
}

QByteArray SlotIn(const FakeRadio &radio, int row, int count)
{
    const MacroSlots::Location slot = MacroSlots::SlotOf(row);
    return radio.eepromBank(slot.bank).mid(slot.address, count);
}

QList<QByteArray> Starting(const QList<QByteArray> &commands, const QByteArray &prefix)
{
    QList<QByteArray> kept;
    for (const QByteArray &command : commands)
        if (command.startsWith(prefix))
            kept << command;
    return kept;
}

// What a send's box tells of macros 1 to sent: the macros it names as
// differing and as not checked (any one the box does not name was written),
// and as refused: none, or every one it names.
MacroSlots::WriteProblems ToldOf(const QString &box, int sent)
{
    // Every way of naming some of the macros as differing and others as not
    // checked, until one gives this box.
    const int ways = 1 << (2 * sent);
    for (int way = 0; way < ways; ++way) {
        MacroSlots::WriteProblems problems;
        for (int n = 1; n <= sent; ++n) {
            const int kind = (way >> (2 * (n - 1))) & 3;
            if (kind == 1)
                problems.differs << n;
            else if (kind == 2)
                problems.unchecked << n;
        }
        if (problems.isEmpty())
            continue;
        if (MacroSlots::WriteProblemsMessage(problems) == box)
            return problems;
        problems.refused = problems.differs + problems.unchecked;
        std::sort(problems.refused.begin(), problems.refused.end());
        if (MacroSlots::WriteProblemsMessage(problems) == box)
            return problems;
    }
    return {{-1}, {}, {}, {}};   // a box of another kind
}

// Whether the radio has received a command starting with prefix.
bool Received(const FakeRadio &radio, const QByteArray &prefix) { return !Starting(radio.commands(), prefix).isEmpty(); }

} // namespace

class TestMacroTransfer : public QObject {
    Q_OBJECT
    Window1Class *w = nullptr;
    TestHooks::Recorder *rec = nullptr;
    RadioOnWindow link;

    CommandMacroWin1Class *Open()
    {
        w->InvokeMenuCommand(QStringLiteral("EditCommandMacros"));
        return CommandMacroWin1();
    }
    QStringList BoxTexts() const { return MacroTest::BoxTexts(*rec); }
    static QList<CommandMacroWin1Class *> OpenEditors() { return MacroTest::OpenEditors<CommandMacroWin1Class>(); }

private slots:
    void initTestCase()
    {
        Globals::reset();
        w = ReadyWindow();
        QVERIFY(Activate(w));
    }
    void init()
    {
        rec = &TestHooks::install();
        w->mCommandMacroButtonText = Numbered(QStringLiteral("Macro %1"));
        w->mCommandMacroCommandText = Numbered(QStringLiteral("C%1;"));
        w->TabPanel1->setCurrentIndex(3);
        QVERIFY(link.open(w, false));
        link.radio->setReply(QByteArrayLiteral("XQ;"), QByteArrayLiteral("XQ0;"));
        // Erased macro banks, as a new radio has them.
        for (int bank = 0x75; bank <= 0x78; ++bank)
            for (int a = 0; a < 256; ++a)
                link.radio->setEeprom(bank, a, 0xFF);
    }
    void cleanup()
    {
        for (CommandMacroWin1Class *editor : OpenEditors())
            editor->close();
        QTest::qWait(1);
        link.close(w);
    }
    void cleanupTestCase() { delete Window1Class::instance(); }

    void readFillsRowsOneToEight()
    {
        PutSlot(*link.radio, 0, QByteArray("AB     \0fa;\0", 12));
        PutSlot(*link.radio, 2, QByteArray("ABCDEFG\0", 8) + QByteArray(120, 'k'));
        // Control bytes in a slot reach no field.
        PutSlot(*link.radio, 5, QByteArray(" X\0zz\0\r\n", 8) + QByteArray("KY\x07;\0", 5));
        CommandMacroWin1Class *editor = Open();
        editor->LoadMacrosButton->click();
        QCOMPARE(editor->m_pCurrentState, editor->m_finalstate);

        QList<QByteArray> expected{"XQ;"};
        for (const MacroSlots::Chunk &chunk : MacroSlots::ReadPlan())
            expected << chunk.command;
        QCOMPARE(link.radio->commands(), expected);
        QCOMPARE(editor->m_strXQMode, QStringLiteral("XQ0;"));

        QCOMPARE(editor->MacroField[0]->text(), QStringLiteral("AB"));
        QCOMPARE(editor->MacroCommand[0]->text(), QStringLiteral("fa;"));
        QCOMPARE(editor->MacroField[2]->text(), QStringLiteral("ABCDEFG"));
        QCOMPARE(editor->MacroCommand[2]->text(), QString(120, QLatin1Char('k')));
        // An erased slot (0xFF) reads as empty, not as 0xFF characters.
        QCOMPARE(editor->MacroField[1]->text(), QString());
        QCOMPARE(editor->MacroCommand[1]->text(), QString());
        QCOMPARE(editor->MacroField[5]->text(), QStringLiteral("X"));
        QCOMPARE(editor->MacroCommand[5]->text(), QStringLiteral("KY?;"));
        // Rows 9 to 16 and the main window's lists are untouched.
        QCOMPARE(editor->MacroField[8]->text(), QStringLiteral("Macro 9"));
        QCOMPARE(w->mCommandMacroButtonText.at(0), QStringLiteral("Macro 1"));
        QVERIFY(BoxTexts().isEmpty());
        QVERIFY(editor->SaveButton->isEnabled() && editor->MacroCommand[7]->isEnabled());
        QVERIFY(!editor->ProgressWheel1->isVisible());
        QVERIFY(!w->WorkRunning());

        // A second read in the same window asks no "XQ;".
        link.radio->clearLog();
        editor->LoadMacrosButton->click();
        QCOMPARE(link.radio->commands().size(), 16);
        QCOMPARE(link.radio->commands().first(), QByteArray("ER7500404B;"));
    }

    void sendWritesEachSlotAndReadsItBack()
    {
        CommandMacroWin1Class *editor = Open();
        editor->MacroField[2]->setText(QStringLiteral("ABC"));
        editor->MacroCommand[2]->setText(QStringLiteral("ab"));
        editor->MacroField[1]->setText(QStringLiteral("two"));
        editor->MacroCommand[1]->setText(QString(119, QLatin1Char('q')));
        editor->MacroField[0]->setText(QString());
        editor->MacroCommand[0]->setText(QString());
        editor->StoreMacrosButton->click();
        QVERIFY2(BoxTexts().isEmpty(), qPrintable(BoxTexts().join(QLatin1Char('/'))));

        const QList<QByteArray> commands = link.radio->commands();
        QCOMPARE(commands.first(), QByteArray("XQ;"));
        // Macro 1 after the fill, then its read-back.
        QCOMPARE(commands.at(1), QByteArray("EW7500094D4143524F20310000BF;"));
        QCOMPARE(commands.at(2), SaveRestoreZP4Config::FormatERCommand(0x75, 0, 9));
        // Macro 2: 128 bytes in two commands at 0x80 and 0xC0, both read back.
        QCOMPARE(commands.at(3).left(8), QByteArray("EW758040"));
        QCOMPARE(commands.at(4).left(8), QByteArray("EW75C040"));
        QCOMPARE(commands.at(5), SaveRestoreZP4Config::FormatERCommand(0x75, 0x80, 64));
        QCOMPARE(commands.at(6), SaveRestoreZP4Config::FormatERCommand(0x75, 0xC0, 64));
        // Macro 3 "ABC"/"ab".
        QCOMPARE(commands.at(7), QByteArray("EW76000B4142432020202000414200B6;"));
        QCOMPARE(commands.at(8), QByteArray("ER76000B7F;"));
        QCOMPARE(Starting(commands, "EW").size(), 9);
        QCOMPARE(Starting(commands, "ER").size(), 9);

        QCOMPARE(SlotIn(*link.radio, 2, 12), QByteArray("ABC    \0AB\0\xFF", 12));
        QCOMPARE(SlotIn(*link.radio, 1, 128), QByteArray("TWO    \0", 8) + QByteArray(119, 'Q') + '\0');
        // The fields keep their case; the main window got the rows as typed.
        QCOMPARE(editor->MacroCommand[2]->text(), QStringLiteral("ab"));
        QCOMPARE(editor->MacroField[1]->text(), QStringLiteral("TWO"));
        QCOMPARE(w->mCommandMacroButtonText.at(1), QStringLiteral("two"));
        QCOMPARE(w->mCommandMacroButtonText.at(0), QString());
        QCOMPARE(editor->MacroField[0]->text(), QStringLiteral("MACRO 1"));
        QVERIFY(editor->isVisible());
        QVERIFY(editor->StoreMacrosButton->isEnabled());
    }

    void sendThenReadOverTheSerialServer()
    {
        link.close(w);
        QVERIFY(link.open(w, true));
        link.radio->setReply(QByteArrayLiteral("XQ;"), QByteArrayLiteral("XQ0;"));
        CommandMacroWin1Class *editor = Open();
        editor->MacroField[2]->setText(QStringLiteral("ABC"));
        editor->MacroCommand[2]->setText(QStringLiteral("ab"));
        editor->StoreMacrosButton->click();
        QVERIFY(BoxTexts().isEmpty());
        QVERIFY(link.radio->commands().contains("EW76000B4142432020202000414200B6;"));
        editor->MacroField[2]->setText(QStringLiteral("other"));
        editor->MacroCommand[2]->setText(QString());
        editor->LoadMacrosButton->click();
        QVERIFY(BoxTexts().isEmpty());
        QCOMPARE(editor->MacroField[2]->text(), QStringLiteral("ABC"));
        QCOMPARE(editor->MacroCommand[2]->text(), QStringLiteral("AB"));
        QCOMPARE(editor->MacroCommand[7]->text(), QStringLiteral("C8;"));
        editor->close();
        link.close(w);
        Globals::m_Networked = false;
    }

    void unreadableBankKeepsItsRows()
    {
        PutSlot(*link.radio, 0, QByteArray("ONE    \0o1;\0", 12));
        PutSlot(*link.radio, 2, QByteArray("RADIO3 \0r3;\0", 12));
        PutSlot(*link.radio, 4, QByteArray("FIVE   \0f5;\0", 12));
        w->mCommandMacroButtonText[2] = QStringLiteral("Mine 3");
        w->mCommandMacroCommandText[2] = QStringLiteral("MY3;");
        // Bank 0x76 never answers soundly; chunk 1 of bank 0x75 is refused once.
        link.radio->setFailCount("ER76", 2 * MacroBlockTransfer::kChunkTries, FakeRadio::Failure::Garbled);
        link.radio->setFailCount("ER754040", 1, FakeRadio::Failure::Garbled);
        CommandMacroWin1Class *editor = Open();
        editor->LoadMacrosButton->click();

        QCOMPARE(BoxTexts(), QStringList{MacroSlots::ReadFailureMessage({3, 4})});
        // The refused chunk was asked again and macro 1 came through.
        QCOMPARE(Starting(link.radio->commands(), "ER7540400B;").size(), 2);
        QCOMPARE(editor->MacroField[0]->text(), QStringLiteral("ONE"));
        QCOMPARE(editor->MacroCommand[0]->text(), QStringLiteral("o1;"));
        QCOMPARE(editor->MacroField[4]->text(), QStringLiteral("FIVE"));
        // Macros 3 and 4 keep what they held.
        QCOMPARE(editor->MacroField[2]->text(), QStringLiteral("Mine 3"));
        QCOMPARE(editor->MacroCommand[2]->text(), QStringLiteral("MY3;"));
        QCOMPARE(editor->MacroField[3]->text(), QStringLiteral("Macro 4"));
        QVERIFY(editor->MacroField[2]->isEnabled());

        // Save then keeps the user's macros 3 and 4.
        editor->SaveButton->click();
        QCOMPARE(w->mCommandMacroButtonText.at(2), QStringLiteral("Mine 3"));
        QCOMPARE(w->mCommandMacroCommandText.at(2), QStringLiteral("MY3;"));
        QCOMPARE(w->mCommandMacroCommandText.at(3), QStringLiteral("C4;"));
        QCOMPARE(w->mCommandMacroButtonText.at(0), QStringLiteral("ONE"));
    }

    void silentRadioChangesNoRow()
    {
        link.radio->setMode(FakeRadio::Mode::Silent);
        link.radio->clearReplies();
        CommandMacroWin1Class *editor = Open();
        {
            VirtualClock clock;   // every exchange times out at once
            editor->LoadMacrosButton->click();
        }
        QCOMPARE(BoxTexts(), QStringList{MacroSlots::ReadFailureMessage({1, 2, 3, 4, 5, 6, 7, 8})});
        for (int i = 0; i < 8; ++i)
            QCOMPARE(editor->MacroField[size_t(i)]->text(), QStringLiteral("Macro %1").arg(i + 1));
        // Each slot's first chunk was asked its tries, then the slot given up.
        QVERIFY(link.radio->waitForCommands(1 + 8 * MacroBlockTransfer::kChunkTries, 2000));
        QTest::qWait(20);
        QCOMPARE(link.radio->commands().size(), 1 + 8 * MacroBlockTransfer::kChunkTries);
        // No reply to "XQ;": the next transfer asks again.
        QVERIFY(editor->m_strXQMode.isEmpty());
        link.radio->clearLog();
        {
            VirtualClock clock;
            editor->LoadMacrosButton->click();
        }
        QCOMPARE(link.radio->commands().first(), QByteArray("XQ;"));
    }

    // Against a silent radio each command of a read or a send gives up after
    // the editor's own half second (10 ms, then 101 looks 5 ms apart), so
    // Cancel reaches the end of a bank soon; the clock is virtual, and the
    // time the transfer waited is set against the commands it sent.
    void silentRadioEachCommandGivesUpAfterHalfASecond_data()
    {
        QTest::addColumn<bool>("send");
        QTest::addColumn<int>("commands");
        const int tries = MacroBlockTransfer::kChunkTries;
        // "XQ;", then each slot's first chunk its tries.
        QTest::newRow("read") << false << 1 + 8 * tries;
        // "XQ;", then each slot's one block its tries, and one look at what
        // the radio holds.
        QTest::newRow("send") << true << 1 + 8 * (EepromWrite::kTries + 1);
    }
    void silentRadioEachCommandGivesUpAfterHalfASecond()
    {
        QFETCH(bool, send);
        QFETCH(int, commands);
        link.radio->setMode(FakeRadio::Mode::Silent);
        link.radio->clearReplies();
        CommandMacroWin1Class *editor = Open();
        qint64 waited = 0;
        {
            VirtualClock clock;
            const qint64 start = Clock::msecs();
            (send ? editor->StoreMacrosButton : editor->LoadMacrosButton)->click();
            waited = Clock::msecs() - start;
        }
        QVERIFY(link.radio->waitForCommands(commands, 2000));
        QTest::qWait(20);
        QCOMPARE(link.radio->commands().size(), commands);
        QCOMPARE(link.radio->commands().first(), QByteArray("XQ;"));
        QCOMPARE(waited, qint64(commands) * (10 + 101 * 5));
        QVERIFY(!BoxTexts().isEmpty());   // and the user was told
    }

    // Macro 3 of 100 characters is written in two blocks, 0x76/0x00 and
    // 0x76/0x40. A write that gets no answer is sent again; both blocks go
    // out and are read back, bytes that read back otherwise are written
    // again, and the read-back alone decides what the user is told.
    void sendLetsTheReadBackDecide_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("firstWrites");    // "EW" commands of the first block
        QTest::addColumn<int>("secondWrites");   // and of the second
        QTest::addColumn<QString>("told");       // what the box says of macro 3; empty: no box
        QTest::addColumn<bool>("newInRadio");    // the radio holds the new macro 3 whole
        const int tries = EepromWrite::kTries;
        QTest::newRow("first block stored, its reply lost") << int(ReplyLost) << 2 << 1 << QString() << true;
        QTest::newRow("first block dropped without a reply") << int(BlockDropped) << 2 << 1 << QString() << true;
        QTest::newRow("second block answered but never stored")
            << int(AnsweredNotStored) << 1 << tries
            << QStringLiteral("Macro 3 in the ZP4 does not match what was sent and may be incomplete. Send the "
                              "macros again.")
            << false;
        QTest::newRow("read-back refused")
            << int(ReadBackRefused) << 1 << 1
            << QStringLiteral("Macro 3 was sent but could not be read back from the ZP4, so it could not be checked.")
            << true;
    }
    void sendLetsTheReadBackDecide()
    {
        QFETCH(int, fault);
        QFETCH(int, firstWrites);
        QFETCH(int, secondWrites);
        QFETCH(QString, told);
        QFETCH(bool, newInRadio);
        FakeRadio &radio = *link.radio;
        auto once = std::make_shared<std::atomic<bool>>(true);
        switch (fault) {
        case ReplyLost:
            // The radio stores the block but its reply never arrives.
            radio.setCommandHook([&radio, once](const QByteArray &command) -> std::optional<QByteArray> {
                if (!command.startsWith("EW7600") || !once->exchange(false))
                    return std::nullopt;
                const int count = HexDigits::pair(command, 6);
                for (int i = 0; i < count; ++i)
                    radio.setEeprom(0x76, i, quint8(HexDigits::pair(command, 8 + 2 * i)));
                return QByteArray();
            });
            break;
        case BlockDropped:
            radio.setFailCount("EW7600", 1);
            break;
        case AnsweredNotStored:
            radio.setCommandHook([](const QByteArray &command) -> std::optional<QByteArray> {
                if (!command.startsWith("EW7640"))
                    return std::nullopt;
                return command.left(8) + ';';
            });
            break;
        case ReadBackRefused:
            radio.setFailCount("ER7600", EepromWrite::kTries, FakeRadio::Failure::Garbled);
            break;
        }
        CommandMacroWin1Class *editor = Open();
        editor->MacroCommand[2]->setText(QString(100, QLatin1Char('x')));
        editor->StoreMacrosButton->click();
        radio.setCommandHook(nullptr);

        const QList<QByteArray> commands = radio.commands();
        QCOMPARE(Starting(commands, "EW7600").size(), firstWrites);
        QCOMPARE(Starting(commands, "EW7640").size(), secondWrites);
        // The first block was read back after the last write of the slot.
        const qsizetype lastWrite = std::max(commands.lastIndexOf(Starting(commands, "EW7600").last()),
                                             commands.lastIndexOf(Starting(commands, "EW7640").last()));
        QVERIFY(commands.indexOf(SaveRestoreZP4Config::FormatERCommand(0x76, 0, 64), lastWrite) > lastWrite);
        // The macros after it went out as well.
        QCOMPARE(Starting(commands, "EW7880").size(), 1);

        const QByteArray sent = QByteArray("MACRO 3\0", 8) + QByteArray(100, 'X') + '\0';
        QCOMPARE(SlotIn(radio, 2, sent.size()) == sent, newInRadio);
        if (told.isEmpty()) {
            QVERIFY2(BoxTexts().isEmpty(), qPrintable(BoxTexts().join(QLatin1Char('/'))));
        } else {
            QCOMPARE(BoxTexts().size(), 1);
            const QString box = BoxTexts().first();
            QVERIFY2(box.startsWith(QStringLiteral("Macro Write Error!")) && box.contains(told), qPrintable(box));
            QVERIFY2(!box.contains(QStringLiteral("not written")), qPrintable(box));
            QVERIFY2(!box.contains(QStringLiteral("Macro 4")) && !box.contains(QStringLiteral("Macros")),
                     qPrintable(box));
        }
    }

    // One table of radio behaviours, as for every write path: in each row the
    // radio ends holding what the user is told, and a slot counts as written
    // only when its read-back shows it. A radio that stores every write in
    // the end gets every macro written and no box; the late radio (two
    // slots, then Cancel) answers after the editor's wait, so what it holds
    // may not be known; the silent one (on the virtual clock) holds nothing
    // new and every macro is named as not checked.
    void sendAgainstEveryRadio_data()
    {
        QTest::addColumn<int>("behaviour");
        for (const WriteBehaviours::Row &row : WriteBehaviours::rows())
            QTest::newRow(row.name) << int(row.behaviour);
    }
    void sendAgainstEveryRadio()
    {
        QFETCH(int, behaviour);
        const auto radioBehaviour = WriteBehaviours::Behaviour(behaviour);
        const bool late = radioBehaviour == WriteBehaviours::Behaviour::LateLost;
        const bool silent = radioBehaviour == WriteBehaviours::Behaviour::Silent;
        FakeRadio &radio = *link.radio;
        const QByteArray old("OLD    \0old;\0", 13);
        for (int row = 0; row < 8; ++row)
            PutSlot(radio, row, old);

        QPointer<CommandMacroWin1Class> editor = Open();
        // Macro 1 takes two blocks, the others one.
        editor->MacroCommand[0]->setText(QString(100, QLatin1Char('v')));
        QList<QByteArray> sent;
        for (int row = 0; row < 8; ++row)
            sent << MacroSlots::SlotData(QStringLiteral("MACRO %1").arg(row + 1),
                                         editor->MacroCommand[size_t(row)]->text());
        WriteBehaviours::apply(radio, radioBehaviour);
        WhenHolds cancel;
        if (late)
            cancel.watch([&radio] { return Received(radio, "EW7580"); }, [&editor] { editor->SaveButton1->click(); });
        {
            std::optional<VirtualClock> clock;
            if (silent)
                clock.emplace();   // every exchange gives up at once
            editor->StoreMacrosButton->click();
        }
        // On the virtual clock the program is ahead of the radio: let it take
        // in all that was sent ("XQ;", then each slot's write its tries and
        // one look at what the radio holds).
        if (silent)
            QVERIFY(radio.waitForCommands(1 + 8 * (EepromWrite::kTries + 1), 2000));
        const int sentSlots = late ? 2 : 8;
        QCOMPARE(cancel.done(), late);
        QCOMPARE(editor.isNull() || !editor->isVisible(), late);

        // What the user was told.
        const QStringList boxes = BoxTexts();
        QVERIFY2(boxes.size() <= 1, qPrintable(boxes.join(QLatin1Char('/'))));
        MacroSlots::WriteProblems told;
        if (!boxes.isEmpty())
            told = ToldOf(boxes.first(), sentSlots);
        QVERIFY2(told.notWritten.isEmpty(), qPrintable(boxes.join(QLatin1Char('/'))));
        const bool refused = radioBehaviour == WriteBehaviours::Behaviour::Refused
            || radioBehaviour == WriteBehaviours::Behaviour::RefusedStored;
        QVERIFY2(refused || told.refused.isEmpty(), qPrintable(boxes.join(QLatin1Char('/'))));
        if (silent) {
            QCOMPARE(told.unchecked, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        } else if (refused) {
            // Each slot stops at its first write: the box says the radio
            // refused it, and what the slot reads back as. Refused but
            // stored, a one-block slot holds what was sent; macro 1 (two
            // blocks) does not.
            const QList<int> differs = radioBehaviour == WriteBehaviours::Behaviour::Refused
                ? QList<int>{1, 2, 3, 4, 5, 6, 7, 8}
                : QList<int>{1};
            QCOMPARE(told.differs, differs);
            QCOMPARE(told.refused, differs);
            QVERIFY2(told.unchecked.isEmpty(), qPrintable(boxes.join(QLatin1Char('/'))));
        } else if (late) {
            QVERIFY2(told.differs.isEmpty(), qPrintable(boxes.join(QLatin1Char('/'))));
        } else {
            QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('/'))));
        }

        // What the radio holds: a slot told written holds what was sent and
        // was read back after its first write; one told it differs does not
        // hold it; one not checked may hold either; one not sent (after
        // Cancel) holds what it held.
        const QList<QByteArray> commands = radio.commands();
        for (int row = 0; row < 8; ++row) {
            const QByteArray &data = sent.at(row);
            const QByteArray held = SlotIn(radio, row, int(data.size()));
            if (row >= sentSlots) {
                QCOMPARE(SlotIn(radio, row, int(old.size())), old);
            } else if (told.differs.contains(row + 1)) {
                QVERIFY(held != data);
            } else if (!told.unchecked.contains(row + 1)) {
                QCOMPARE(held, data);
                const MacroSlots::Location slot = MacroSlots::SlotOf(row);
                const QByteArray first = data.left(MacroSlots::kChunk);
                const qsizetype write = commands.indexOf(MacroSlots::WriteCommand({slot.bank, slot.address, first}));
                QVERIFY(write >= 0);
                const QByteArray readBack = SaveRestoreZP4Config::FormatERCommand(slot.bank, slot.address, quint8(first.size()));
                QVERIFY(commands.indexOf(readBack, write) > write);
            }
        }
        if (silent)
            for (int row = 0; row < 8; ++row)
                QCOMPARE(SlotIn(radio, row, int(old.size())), old);
        if (late)
            QVERIFY(Starting(commands, "EW76").isEmpty());
    }

    // A radio that takes its time over each write and answers nothing
    // meanwhile: the echo comes after the editor's wait, so the write goes
    // out again and the earlier echo answers it. The late echo that then
    // reaches the read-back's wait is passed over, and the read-back is not
    // left waiting behind it: each slot is read back with one "ER", and no
    // box opens. (Two slots, then Cancel.)
    void lateWriteEchoesTakeNoSecondRead_data()
    {
        QTest::addColumn<int>("echoMs");
        QTest::addColumn<bool>("busy");   // nothing is answered while a write is stored
        QTest::newRow("echoes 0.6 s late") << 600 << false;
        QTest::newRow("each write stored in 0.8 s") << 800 << true;
    }
    void lateWriteEchoesTakeNoSecondRead()
    {
        QFETCH(int, echoMs);
        QFETCH(bool, busy);
        FakeRadio &radio = *link.radio;
        if (busy) {
            FakeRadio *r = &radio;
            auto freeAt = std::make_shared<qint64>(0);   // touched on the radio's thread only
            radio.setCommandHook([r, freeAt, echoMs](const QByteArray &command) -> std::optional<QByteArray> {
                if (!command.startsWith("EW"))
                    return std::nullopt;   // answered in turn, after the echoes before it
                const qint64 now = r->nowMs();
                *freeAt = qMax(now, *freeAt) + echoMs;
                r->answer(command);
                r->sendUnsolicited(command.left(8) + ';', int(*freeAt - now));
                return QByteArray();
            });
        } else {
            radio.setDelayFor("EW", echoMs);
        }
        QPointer<CommandMacroWin1Class> editor = Open();
        WhenHolds cancel([&radio] { return Received(radio, "EW7580"); }, [&editor] { editor->SaveButton1->click(); });
        editor->StoreMacrosButton->click();
        radio.setCommandHook(nullptr);
        QVERIFY(cancel.done());
        const QList<QByteArray> commands = radio.commands();
        QCOMPARE(Starting(commands, "ER"), (QList<QByteArray>{SaveRestoreZP4Config::FormatERCommand(0x75, 0, 12),
                                                              SaveRestoreZP4Config::FormatERCommand(0x75, 0x80, 12)}));
        QVERIFY2(BoxTexts().isEmpty(), qPrintable(BoxTexts().join(QLatin1Char('/'))));
        QCOMPARE(SlotIn(radio, 0, 12), QByteArray("MACRO 1\0C1;\0", 12));
        QCOMPARE(SlotIn(radio, 1, 12), QByteArray("MACRO 2\0C2;\0", 12));
    }

    void writesDroppedInOneBankAreReported()
    {
        // The radio drops every write to bank 0x77 (macros 5 and 6) unanswered.
        link.radio->setFailCount("EW77", 1000);
        CommandMacroWin1Class *editor = Open();
        editor->StoreMacrosButton->click();
        QCOMPARE(BoxTexts().size(), 1);
        QVERIFY2(BoxTexts().first().contains(
                     QStringLiteral("Macros 5 and 6 in the ZP4 do not match what was sent and may be incomplete.")),
                 qPrintable(BoxTexts().first()));
        QCOMPARE(SlotIn(*link.radio, 3, 8), QByteArray("MACRO 4\0", 8));
        QCOMPARE(SlotIn(*link.radio, 4, 8), QByteArray(8, '\xFF'));
        QCOMPARE(SlotIn(*link.radio, 6, 8), QByteArray("MACRO 7\0", 8));
    }

    void cancelDuringSendStopsBeforeTheNextRow()
    {
        QPointer<CommandMacroWin1Class> editor = Open();
        editor->MacroField[0]->setText(QStringLiteral("one"));
        // The reply to macro 2's first block comes late, so that the press
        // lands while that row is in progress however busy the machine is.
        link.radio->setDelayFor("EW7580", 150);
        WhenHolds cancel([&] { return Received(*link.radio, "EW7580"); }, [&] {
            QVERIFY(editor->SaveButton1->isEnabled());
            QVERIFY(!editor->SaveButton->isEnabled());
            QVERIFY(editor->ProgressWheel1->isVisible());
            editor->SaveButton1->click();
            // The window stays until the transfer has stopped.
            QVERIFY(editor && editor->isVisible());
        });
        editor->StoreMacrosButton->click();
        QVERIFY(cancel.done());
        QVERIFY(!editor || !editor->isVisible());
        QTRY_VERIFY(editor.isNull());
        // Macros 1 and 2 are in the radio; nothing after them was sent.
        QVERIFY(Starting(link.radio->commands(), "EW76").isEmpty());
        QCOMPARE(SlotIn(*link.radio, 0, 8), QByteArray("ONE    \0", 8));
        QCOMPARE(SlotIn(*link.radio, 1, 8), QByteArray("MACRO 2\0", 8));
        // The main window has the rows as the user left them.
        QCOMPARE(w->mCommandMacroButtonText.at(0), QStringLiteral("one"));
        QVERIFY(!w->mEditingMacros);
        QVERIFY(!w->WorkRunning());
    }

    void closeBoxDuringReadWaitsForTheTransfer()
    {
        QPointer<CommandMacroWin1Class> editor = Open();
        bool stillOpen = false;
        // The first read of the bank comes late: the close lands while that
        // bank is in progress however busy the machine is.
        link.radio->setDelayFor("ER7600", 150);
        WhenHolds closeIt([&] { return Received(*link.radio, "ER7600"); }, [&] {
            editor->close();
            stillOpen = editor && editor->isVisible() && w->mEditingMacros;
        });
        editor->LoadMacrosButton->click();
        QVERIFY(closeIt.done());
        QVERIFY(stillOpen);
        QTRY_VERIFY(editor.isNull());
        // The bank in progress was finished, no later one was asked.
        QCOMPARE(Starting(link.radio->commands(), "ER76").size(), 4);
        QVERIFY(Starting(link.radio->commands(), "ER77").isEmpty());
        QVERIFY(!w->mEditingMacros);
        QVERIFY(!w->WorkRunning());
    }

    void refusedWhileAnotherRadioActionRuns()
    {
        CommandMacroWin1Class *editor = Open();
        {
            const RadioActionScope other(w, RadioAction::ConfigurationSave);
            editor->LoadMacrosButton->click();
            editor->StoreMacrosButton->click();
        }
        QCOMPARE(rec->beeps, 2);
        QTest::qWait(30);
        QVERIFY(link.radio->commands().isEmpty());
        // Refused before anything was stored or changed.
        QCOMPARE(editor->MacroField[0]->text(), QStringLiteral("Macro 1"));
        QVERIFY(BoxTexts().isEmpty());
    }

    void editorKeepsTheInputAndFlushesItOnClose()
    {
        CommandMacroWin1Class *editor = Open();
        QVERIFY(w->mEditingMacros);
        w->TesterTermField->clear();
        link.radio->sendUnsolicited("RV01.07;");
        QTRY_VERIFY(w->DataIO1->LookAhead() == QByteArray("RV01.07;"));
        QTest::qWait(20);
        QVERIFY(w->TesterTermField->toPlainText().isEmpty());
        editor->close();
        QVERIFY(!w->mEditingMacros);
        QVERIFY(w->DataIO1->LookAhead().isEmpty());
    }

    void byteWiseWrite()
    {
        ByteCommandRadio bytes(*link.radio);
        CommandMacroWin1Class *editor = Open();
        editor->MacroCommand[7]->setText(QStringLiteral("ab"));
        editor->ByteTransfer().m_ixMemory = 7;
        editor->ByteTransfer().m_ixChar = 0;
        QVERIFY(editor->WriteTextByte());
        QCOMPARE(link.radio->commands(),
                 (QList<QByteArray>{"LDPW120.136.097;", "LDPR120.136;", "LDPW120.137.098;", "LDPR120.137;",
                                    "LDPW120.138.000;", "LDPR120.138;"}));
        QCOMPARE(editor->ByteTransfer().m_dwErrorCode, qint64(0));
        QCOMPARE(editor->m_pCurrentState, editor->m_finalstate);
        QVERIFY(BoxTexts().isEmpty());
        // The caption is not touched; the text is not upper-cased.
        QCOMPARE(SlotIn(*link.radio, 7, 11), QByteArray(8, '\xFF') + QByteArray("ab\0", 3));

        // From macro 1: its text goes to address 8 of bank 117.
        link.radio->clearLog();
        editor->MacroCommand[0]->setText(QStringLiteral("AB"));
        for (int i = 1; i < 8; ++i)
            editor->MacroCommand[size_t(i)]->setText(QString());
        editor->ByteTransfer().m_ixMemory = 0;
        QVERIFY(editor->WriteTextByte());
        const QList<QByteArray> commands = link.radio->commands();
        QCOMPARE(commands.mid(0, 6), (QList<QByteArray>{"LDPW117.008.065;", "LDPR117.008;", "LDPW117.009.066;",
                                                        "LDPR117.009;", "LDPW117.010.000;", "LDPR117.010;"}));
        QCOMPARE(commands.at(6), QByteArray("LDPW117.136.000;"));
        QCOMPARE(Starting(commands, "LDPW").size(), 3 + 7);
    }

    void byteWiseWriteThatDoesNotStickIsReported()
    {
        ByteCommandRadio bytes(*link.radio);
        bytes.refuseWrites(0x78, 137);
        CommandMacroWin1Class *editor = Open();
        editor->MacroCommand[7]->setText(QStringLiteral("ab"));
        editor->ByteTransfer().m_ixMemory = 7;
        QVERIFY(editor->WriteTextByte());
        // Eleven attempts at the refused byte, then the terminator.
        QCOMPARE(Starting(link.radio->commands(), "LDPW120.137.098;").size(), 11);
        QCOMPARE(Starting(link.radio->commands(), "LDPW120.138.000;").size(), 1);
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Macro Write Error!\n\nMacro 8 was not written to the ZP4.")});
    }

    void byteWiseRead()
    {
        ByteCommandRadio bytes(*link.radio);
        PutSlot(*link.radio, 7, QByteArray("IGNORED\0hi;\0", 12));
        CommandMacroWin1Class *editor = Open();
        editor->ByteTransfer().m_ixMemory = 7;
        editor->ByteTransfer().m_ixChar = 0;
        QVERIFY(editor->ReadTextByte());
        QCOMPARE(link.radio->commands(),
                 (QList<QByteArray>{"LDPR120.136;", "LDPR120.137;", "LDPR120.138;", "LDPR120.139;"}));
        QCOMPARE(editor->MacroCommand[7]->text(), QStringLiteral("hi;"));
        QCOMPARE(editor->MacroField[7]->text(), QStringLiteral("Macro 8"));

        // An erased first byte gives an empty text.
        link.radio->setEeprom(0x78, 136, 0xFF);
        editor->ByteTransfer().m_ixMemory = 7;
        QVERIFY(editor->ReadTextByte());
        QCOMPARE(editor->MacroCommand[7]->text(), QString());

        // A byte that never answers: the row keeps its text, and the user is told.
        editor->MacroCommand[7]->setText(QStringLiteral("mine"));
        link.radio->clearLog();
        bytes.failReads(11);
        editor->ByteTransfer().m_ixMemory = 7;
        {
            VirtualClock clock;   // the eleven silent tries need no real time
            QVERIFY(editor->ReadTextByte());
        }
        QVERIFY(link.radio->waitForCommands(11, 2000));
        QTest::qWait(20);
        QCOMPARE(link.radio->commands().size(), 11);
        QCOMPARE(editor->ByteTransfer().m_dwErrorCode, MacroByteTransfer::kByteError);
        QCOMPARE(editor->MacroCommand[7]->text(), QStringLiteral("mine"));
        QCOMPARE(BoxTexts(), QStringList{MacroSlots::ReadFailureMessage({8})});
    }

    // Last: each row ends the program, then builds a new main window.
    // File > Quit (Ctrl+Q) or the main window's close box during a transfer
    // ends it at once: a read after the exchange in progress, a send after
    // the slot in progress, both of its blocks written and read back. No
    // further slot, no retry of a read and no box come after the quit, the
    // editor closes as its own close box closes it, and the program quits as
    // soon as the transfer has returned.
    void quitEndsTheTransferSoon_data()
    {
        QTest::addColumn<bool>("send");
        QTest::addColumn<bool>("closeBox");   // the main window's close box, not Ctrl+Q
        QTest::addColumn<QByteArray>("closeAt");   // the exchange in progress
        QTest::newRow("read from a radio that answers no read") << false << false << QByteArray("ER7500");
        QTest::newRow("send of a two-block slot") << true << false << QByteArray("EW7500");
        QTest::newRow("read from a silent radio, main window closed") << false << true << QByteArray("XQ;");
    }
    void quitEndsTheTransferSoon()
    {
        QFETCH(bool, send);
        QFETCH(bool, closeBox);
        QFETCH(QByteArray, closeAt);
        FakeRadio &radio = *link.radio;
        QPointer<CommandMacroWin1Class> editor = Open();
        editor->MacroCommand[0]->setText(QString(100, QLatin1Char('q')));   // macro 1: two blocks
        if (send)
            radio.setDelayFor("EW", 200);
        else
            radio.setFailCount("ER", 1000);   // no read is ever answered
        if (closeBox)
            radio.setFailCount("XQ", 1000);   // nor anything else
        WhenHolds quit([&radio, closeAt] { return Received(radio, closeAt); }, [this, closeBox] {
            if (closeBox) {
                w->close();
                return;
            }
            // Ctrl+Q on the main window, the active window again.
            QApplication::setActiveWindow(w);
            QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
        });
        if (send)
            editor->StoreMacrosButton->click();
        else
            editor->LoadMacrosButton->click();

        QTRY_COMPARE(rec->quits, QList<int>{0});
        QVERIFY(quit.done());
        QVERIFY(!w->isVisible());
        QVERIFY(!w->WorkRunning());
        QVERIFY(editor.isNull() || !editor->isVisible());
        QVERIFY2(BoxTexts().isEmpty(), qPrintable(BoxTexts().join(QLatin1Char('/'))));
        const QList<QByteArray> commands = radio.commands();
        if (send) {
            const QList<QByteArray> writes = Starting(commands, "EW");
            QCOMPARE(writes.size(), 2);
            QVERIFY(writes.at(0).startsWith("EW750040") && writes.at(1).startsWith("EW75402D"));
            QCOMPARE(Starting(commands, "ER"),
                     (QList<QByteArray>{SaveRestoreZP4Config::FormatERCommand(0x75, 0, 64),
                                        SaveRestoreZP4Config::FormatERCommand(0x75, 0x40, 0x2D)}));
            const QByteArray sent = QByteArray("MACRO 1\0", 8) + QByteArray(100, 'Q') + '\0';
            QCOMPARE(SlotIn(radio, 0, sent.size()), sent);
        } else if (closeBox) {
            QCOMPARE(commands, QList<QByteArray>{"XQ;"});
        } else {
            QCOMPARE(Starting(commands, "ER"), QList<QByteArray>{"ER7500404B;"});
        }

        link.close(w);
        delete w;
        w = ReadyWindow();
        QVERIFY(Activate(w));
    }
};

QTEST_MAIN(TestMacroTransfer)
#include "tst_macrotransfer.moc"
