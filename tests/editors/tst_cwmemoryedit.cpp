// The CW memory editor end to end: the main window's link on the test radio,
// the editor opened as its button opens it, the exact bytes on the wire and
// what lands in the radio's EEPROM; reading, saving (each memory written,
// read back and written again where it differs), cancelling and closing,
// also in the middle of the radio work; a save against every kind of radio
// answer ends with the radio holding what the owner is told.
#include "EditorTestSupport.h"

#include "dialogs/MessageChoice.h"
#include "about/BusyWheel.h"
#include "editors/CWMemoryEdit.h"
#include "editors/CWMemoryPlan.h"
#include "link/EepromCommands.h"
#include "link/EepromWrite.h"
#include "support/LabelFit.h"
#include "support/WhenHolds.h"
#include "support/WriteBehaviours.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using EditorTest::Bench;

namespace {

const QByteArray kOpen = "TT0;AI0;XQH;ER030028D5;ER032828AD;ER03502885;ER0378285D;ER03A02835;ER03C8280D;";

// A save's read-back of memory i (0 = M1) that stores a text of n
// characters: what the save writes there, its codes and terminator, from the
// terminator's address up.
QByteArray readBack(int memory, int n)
{
    return SaveRestoreZP4Config::FormatERCommand(CWMemoryPlan::kBank, quint8(CWMemoryPlan::Address(memory, n)),
                                                 quint8(n + 1));
}

// The read of the bytes behind that span, from the memory's first address:
// where the span read back holds no end, the text goes on there.
QByteArray readBehind(int memory, int n)
{
    return SaveRestoreZP4Config::FormatERCommand(CWMemoryPlan::kBank, quint8(40 * memory), quint8(39 - n));
}

bool readDone(CWMemoryEditClass *editor)
{
    return editor && !editor->TransferRunning() && !editor->StartTimer->isActive() && !editor->m_fReading
           && editor->DisplayStatus->text() == QStringLiteral("Ready");
}

} // namespace

class TestCWMemoryEdit : public QObject {
    Q_OBJECT

    Bench bench;

    // Opens the editor as the button does; its read has begun.
    CWMemoryEditClass *open()
    {
        bench.w->EditCWMemoriesButton->setEnabled(true);
        bench.w->EditCWMemoriesButton->click();
        return CWMemoryEditClass::openWindow();
    }

    // Opens the editor as the button does and waits for its read.
    CWMemoryEditClass *openAndRead()
    {
        CWMemoryEditClass *editor = open();
        if (!editor)
            return nullptr;
        QPointer<CWMemoryEditClass> guard(editor);
        (void)QTest::qWaitFor([&] { return !guard || readDone(guard); }, 30000);
        return guard;
    }

    // Answers the unsaved-changes question with Yes.
    static void answerYes()
    {
        Modal::hooks().exec = [](QDialog *dialog) {
            if (auto *choice = qobject_cast<MessageChoiceClass *>(dialog))
                choice->YesButton_Action();
            return int(QDialog::Accepted);
        };
    }

    // Retypes the last character of a field as the owner does: End,
    // Backspace, the new key.
    static void retypeLast(QLineEdit *field, char key)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Backspace);
        if (key)
            QTest::keyClick(field, key);
    }

    // The unsaved-changes question is answered "Cancel" (keep editing); its
    // text is added to asked.
    static void answerUnsavedQuestionWithCancel(QStringList &asked)
    {
        Modal::hooks().exec = [&asked](QDialog *dialog) {
            if (auto *choice = qobject_cast<MessageChoiceClass *>(dialog)) {
                asked << choice->MessageText->text();
                choice->CancelButton_Action();
            }
            return int(QDialog::Rejected);
        };
    }

    QByteArray wireAfterOpen() const { return bench.link.radio->rawReceived().mid(kOpen.size()); }

    // The main window's Quit command (Ctrl+Q).
    QAction *quitAction() const
    {
        for (QAction *action : bench.w->findChildren<QAction *>())
            if (action->shortcut() == QKeySequence(QStringLiteral("Ctrl+Q")))
                return action;
        return nullptr;
    }

private slots:
    void init() {}
    void cleanup()
    {
        if (CWMemoryEditClass *editor = CWMemoryEditClass::openWindow()) {
            editor->m_fErrorStop = false;
            delete editor;
        }
        bench.stop();
    }

    void openReadsTheSixMemories_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("pty") << false;
        QTest::newRow("tcp") << true;
    }
    void openReadsTheSixMemories()
    {
        QFETCH(bool, tcp);
        QVERIFY(bench.start(tcp));
        bench.storeMemory(0, QStringLiteral("HELLO"));
        bench.storeMemory(1, QStringLiteral("CQ DE ZP4"));
        bench.storeMemory(4, QString(40, QLatin1Char('5')));
        // The command tester is on show: it must leave the replies alone.
        bench.w->TabPanel1->setCurrentIndex(3);
        Globals::m_TabPanel = 3;

        CWMemoryEditClass *editor = openAndRead();
        QVERIFY(editor);
        QCOMPARE(bench.radio().rawReceived(), kOpen);
        QCOMPARE(editor->CWmemfield[0]->text(), QStringLiteral("HELLO"));
        QCOMPARE(editor->CWmemfield[1]->text(), QStringLiteral("CQ DE ZP4"));
        QCOMPARE(editor->CWmemfield[2]->text(), QString());
        QCOMPARE(editor->CWmemfield[4]->text(), QString(40, QLatin1Char('5')));
        for (int i = 0; i < 6; ++i)
            QVERIFY(editor->CWmemfield[size_t(i)]->isEnabled());
        QVERIFY(editor->SaveButton->isEnabled());
        QVERIFY(editor->HelpButton->isEnabled());
        QVERIFY(!editor->ProgressWheel1->isVisible());
        QVERIFY(!editor->UnreadNote->isVisible());
        QVERIFY(bench.rec->boxes.isEmpty());
        QVERIFY(!bench.w->WorkRunning());
    }

    // Stored back to front: the first character at the memory's highest address.
    void backToFrontMemory()
    {
        QVERIFY(bench.start());
        for (const auto &[address, value] : QList<QPair<int, int>>{{39, 0x10}, {38, 0x02}, {37, 0x12},
                                                                     {36, 0x12}, {35, 0x0F}, {34, 0xCC}})
            bench.radio().setEeprom(3, address, quint8(value));
        CWMemoryEditClass *editor = openAndRead();
        QVERIFY(editor);
        QCOMPARE(editor->CWmemfield[0]->text(), QStringLiteral("HELLO"));
    }

    // A shortened memory gets its new terminator alone; the memories left
    // as they were read are not written at all.
    void shorteningWritesOnlyItsTerminator()
    {
        QVERIFY(bench.start());
        bench.storeMemory(1, QStringLiteral("TEST"));
        bench.storeMemory(3, QStringLiteral("CQ"));
        const QByteArray before = bench.bank3();
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        editor->CWmemfield[1]->setText(QStringLiteral("TE"));
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
        QCOMPARE(wireAfterOpen(), "EW034D01CCE3;" + readBack(1, 2) + "xqh;");
        QByteArray expected = before;
        expected[77] = char(0xCC);
        QCOMPARE(bench.bank3(), expected);
        QCOMPARE(quint8(bench.bank3().at(76)), quint8(0x03));   // the old "T" stays behind the terminator
        QCOMPARE(bench.memoryText(1), QStringLiteral("TE"));
        QCOMPARE(bench.w->DisplayStatus->text(), QStringLiteral("Ready"));
    }

    // A memory that begins with a pause, read and saved without an edit,
    // keeps its pause: nothing is written, and leaving asks nothing.
    void leadingBlankIsKept()
    {
        QVERIFY(bench.start());
        bench.storeMemory(2, QStringLiteral(" CQ"));
        const QByteArray before = bench.bank3();
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        QCOMPARE(editor->CWmemfield[2]->text(), QStringLiteral(" CQ"));
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
        QCOMPARE(wireAfterOpen(), QByteArray("xqh;"));
        QCOMPARE(bench.bank3(), before);

        // An edit after the pause writes only what changed, the pause stays.
        bench.radio().clearLog();
        editor = openAndRead();
        QVERIFY(editor);
        editor->CWmemfield[2]->setText(QStringLiteral(" CQ K"));
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
        QCOMPARE(bench.memoryText(2), QStringLiteral(" CQ K"));
        QVERIFY(!bench.radio().commands().contains(QByteArray("EW0377018005;")));   // the pause is not rewritten
    }

    void changedCharactersAreWritten()
    {
        QVERIFY(bench.start());
        for (int i = 0; i < 6; ++i)
            bench.storeMemory(i, i == 0 ? QStringLiteral("CQ") : QStringLiteral("K"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        int maximum = -1;
        QTimer spy;
        QObject::connect(&spy, &QTimer::timeout, [&] {
            if (editor && editor->ProgressBar1->isVisible()) {
                if (maximum < 0)
                    TestPictures::keep(editor, QStringLiteral("cwmemoryedit-saving"));
                maximum = editor->ProgressBar1->maximum();
            }
        });
        spy.start(1);
        bench.radio().setDelay(20);   // so the save waits, and the spy looks
        QTest::keyClicks(editor->CWmemfield[0], QStringLiteral(" de"));
        QCOMPARE(editor->m_CWmemField.at(0), QStringLiteral("CQ de"));
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
        QCOMPARE(wireAfterOpen(), "EW0325018057;EW03240109CF;EW03230102D7;EW032201CC0E;" + readBack(0, 5) + "xqh;");
        QCOMPARE(maximum, 3);
    }

    // Behind a 9600-baud line: every reply byte arrives on its own.
    void pacedLine()
    {
        QVERIFY(bench.start());
        bench.radio().setLineRate(true);
        bench.storeMemory(1, QStringLiteral("TEST"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        QCOMPARE(bench.radio().rawReceived(), kOpen);
        QCOMPARE(editor->CWmemfield[1]->text(), QStringLiteral("TEST"));
        editor->CWmemfield[1]->setText(QStringLiteral("TE"));
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
        QCOMPARE(wireAfterOpen(), "EW034D01CCE3;" + readBack(1, 2) + "xqh;");
        QCOMPARE(quint8(bench.bank3().at(77)), quint8(0xCC));
    }

    // A memory the radio does not return stays unread: its field disabled,
    // the user told in a box and on the window, and Save leaves it (and the
    // later ones) alone.
    void unreadMemoriesAreNeverWritten()
    {
        QVERIFY(bench.start());
        for (int i = 0; i < 6; ++i)
            bench.storeMemory(i, QStringLiteral("M%1").arg(i + 1));
        bench.radio().setFailCount("ER0378", 11, FakeRadio::Failure::Garbled);
        const QByteArray before = bench.bank3();
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        QCOMPARE(bench.radio().commands().count("ER0378285D;"), 11);
        QVERIFY(!bench.radio().commands().contains("ER03A02835;"));
        for (int i = 0; i < 6; ++i)
            QCOMPARE(editor->CWmemfield[size_t(i)]->isEnabled(), i < 3);
        TestPictures::keep(editor, QStringLiteral("cwmemoryedit-unread"));
        QCOMPARE(bench.boxes().size(), 1);
        QVERIFY2(bench.boxes().first().startsWith(QStringLiteral("M4, M5 and M6 could not be read")),
                 qPrintable(bench.boxes().first()));
        // The window itself keeps saying it, whole and clear of the fields.
        QVERIFY(editor->UnreadNote->isVisible());
        QVERIFY2(editor->UnreadNote->text().startsWith(QStringLiteral("M4, M5 and M6 could not be read")),
                 qPrintable(editor->UnreadNote->text()));
        QVERIFY2(LabelFit::problem(editor->UnreadNote).isEmpty(), qPrintable(LabelFit::problem(editor->UnreadNote)));
        for (QWidget *other : editor->findChildren<QWidget *>()) {
            if (other != editor->UnreadNote && other != editor->GroupBox1 && other->isVisible()
                && other->parentWidget() == editor)
                QVERIFY2(!other->geometry().intersects(editor->UnreadNote->geometry()),
                         qPrintable(other->objectName()));
        }

        bench.radio().clearLog();
        editor->CWmemfield[0]->setText(QStringLiteral("M9"));
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        for (const QByteArray &command : bench.radio().commands()) {
            if (!command.startsWith("EW"))
                continue;
            const int address = command.mid(4, 2).toInt(nullptr, 16);
            QVERIFY2(address < 120, command.constData());
        }
        QCOMPARE(bench.bank3().mid(120), before.mid(120));
        QCOMPARE(bench.bank3().at(38), char(Morse::GetMorse(QChar(u'9'))));
    }

    void radioNotInMainFirmware()
    {
        QVERIFY(bench.start());
        Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        QTRY_COMPARE(bench.radio().rawReceived(), QByteArray("TT0;AI0;XQH;"));
        for (int i = 0; i < 6; ++i)
            QVERIFY(!editor->CWmemfield[size_t(i)]->isEnabled());
        QVERIFY(!editor->SaveButton->isEnabled());
        QCOMPARE(bench.boxes().size(), 1);
        QVERIFY(bench.boxes().first().contains(QStringLiteral("not running its main firmware")));
        QVERIFY(editor->UnreadNote->isVisible());
        QVERIFY(editor->UnreadNote->text().contains(QStringLiteral("not running its main firmware")));
        TestPictures::keep(editor, QStringLiteral("cwmemoryedit-not-main"));
        QVERIFY2(LabelFit::problem(editor->UnreadNote).isEmpty(), qPrintable(LabelFit::problem(editor->UnreadNote)));
        // Escape with nothing to lose closes at once.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(editor.isNull());
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
    }

    // Saving outside the main firmware: a message, and the edits stay.
    void saveOutsideMainKeepsTheEdits()
    {
        QVERIFY(bench.start());
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        editor->CWmemfield[2]->setText(QStringLiteral("QRL?"));
        Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
        editor->SaveButton->click();
        QTest::qWait(100);
        QVERIFY(editor);
        QCOMPARE(editor->CWmemfield[2]->text(), QStringLiteral("QRL?"));
        QVERIFY(editor->SaveButton->isEnabled());
        QCOMPARE(wireAfterOpen(), QByteArray());
        QCOMPARE(bench.rec->beeps, 1);
        QVERIFY(bench.boxes().last().contains(QStringLiteral("nothing was written")));
        QCOMPARE(bench.w->DisplayStatus->text(), QStringLiteral("CW Memory write failed"));
    }

    // A write the radio never answers, try after try, stops the save: no
    // further write goes out, the memory is read back once (the text it
    // still holds goes on behind the span, which is read too), the edits
    // stay and the box says what the radio holds there. Save again writes
    // what the read-back showed differs.
    void unansweredWriteStopsTheSave()
    {
        QVERIFY(bench.start());
        bench.storeMemory(1, QStringLiteral("TEST"));
        bench.storeMemory(2, QStringLiteral("QRL"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        editor->CWmemfield[1]->setText(QStringLiteral("TE"));
        editor->CWmemfield[2]->setText(QStringLiteral("QRL?"));
        bench.radio().setFailCount("EW034D", 3, FakeRadio::Failure::Silent);
        bench.radio().clearLog();
        editor->SaveButton->click();
        QVERIFY(editor);
        QCOMPARE(editor->CWmemfield[1]->text(), QStringLiteral("TE"));
        QVERIFY(editor->SaveButton->isEnabled());
        QCOMPARE(bench.radio().commands(), QList<QByteArray>(3, "EW034D01CCE3;") << readBack(1, 2) << readBehind(1, 2));
        QCOMPARE(bench.memoryText(1), QStringLiteral("TEST"));
        const QString box = bench.boxes().last();
        QVERIFY2(box.startsWith(QStringLiteral("The ZP4 stopped answering the writes to M2: read back, M2 in the ZP4 "
                                               "holds \"TEST\". The save stopped there.")),
                 qPrintable(box));
        QVERIFY2(box.contains(QStringLiteral("M3 was not written")), qPrintable(box));
        QCOMPARE(bench.w->DisplayStatus->text(), QStringLiteral("CW Memory write failed"));

        // Save again: M2's terminator, read back, then M3; and the window
        // closes.
        bench.radio().clearLog();
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        QVERIFY(bench.radio().waitForCommands(6, 2000));
        QCOMPARE(bench.radio().commands(), (QList<QByteArray>{"EW034D01CCE3;", readBack(1, 2), "EW0374014C3C;",
                                                              "EW037301CCBD;", readBack(2, 4), "xqh;"}));
        QCOMPARE(bench.memoryText(1), QStringLiteral("TE"));
        QCOMPARE(bench.memoryText(2), QStringLiteral("QRL?"));
    }

    // Replies lost on the line: each write gets more tries, and the save
    // goes through in one press.
    void lostRepliesDoNotStopTheSave()
    {
        QVERIFY(bench.start());
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        editor->CWmemfield[0]->setText(QStringLiteral("CQ DE"));
        // Every fifth write is stored, but its reply never comes.
        auto writes = std::make_shared<std::atomic<int>>(0);
        bench.loseReplies([writes](const QByteArray &command) { return command.startsWith("EW") && ++*writes % 5 == 0; });
        editor->SaveButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(editor.isNull(), 15000);
        bench.loseReplies(nullptr);
        QCOMPARE(bench.memoryText(0), QStringLiteral("CQ DE"));
        QVERIFY(bench.boxes().isEmpty());
        QCOMPARE(bench.w->DisplayStatus->text(), QStringLiteral("Ready"));
        QCOMPARE(writes->load(), 7);   // six writes, the fifth twice
    }

    // A save against every kind of radio answer (WriteBehaviours): the
    // radio ends holding what the owner is told, and the window closes as
    // saved only when the read-back shows the memory stored. M1 is retyped
    // "VVV VVV"; against the late radio, whose every write costs a wait,
    // M2 "TEST" becomes "TXSX". Every radio that stores the writes and does
    // not refuse them ends with the new text; the late one may instead stop
    // the save (a late answer can miss every try of a write), and then the
    // box says what it holds. A radio that refuses a write ("?;") stops the
    // save at once, whether it stored the write or not, and the box says it
    // refused.
    void saveAgainstEveryRadio_data()
    {
        QTest::addColumn<int>("behaviour");
        for (const WriteBehaviours::Row &row : WriteBehaviours::rows())
            QTest::newRow(row.name) << int(row.behaviour);
    }
    void saveAgainstEveryRadio()
    {
        QFETCH(int, behaviour);
        using WriteBehaviours::Behaviour;
        const auto radio = Behaviour(behaviour);
        const bool late = radio == Behaviour::LateLost;
        const int memory = late ? 1 : 0;
        const QString name = QStringLiteral("M%1").arg(memory + 1);
        const QString old = late ? QStringLiteral("TEST") : QStringLiteral("CQ CQ DE ZP4 K");
        const QString typed = late ? QStringLiteral("TXSX") : QStringLiteral("VVV VVV");
        const int writes = late ? 2 : 8;   // the characters that differ (and M1's terminator)
        QVERIFY(bench.start());
        bench.storeMemory(memory, old);
        bench.storeMemory(2, QStringLiteral("73"));
        const QByteArray others = bench.bank3().mid(80);
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        WriteBehaviours::apply(bench.radio(), radio);
        bench.radio().clearLog();
        QLineEdit *field = editor->CWmemfield[size_t(memory)];
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, typed);
        QCOMPARE(editor->m_CWmemField.at(memory), typed);
        editor->SaveButton->click();

        QCOMPARE(bench.bank3().mid(80), others);
        const QString held = bench.memoryText(memory);
        const bool stayed = editor && editor->isVisible();
        if (!stayed) {
            QCOMPARE(held, typed);
            QVERIFY2(bench.boxes().isEmpty(), qPrintable(bench.boxes().join(QLatin1Char('\n'))));
            QCOMPARE(bench.w->DisplayStatus->text(), QStringLiteral("Ready"));
        } else {
            QCOMPARE(field->text(), typed);
            QCOMPARE(bench.boxes().size(), 1);
            const QString box = bench.boxes().first();
            const bool told = box.contains(QStringLiteral("read back, %1 in the ZP4 holds \"%2\".").arg(name, held))
                || box.contains(QStringLiteral("%1 could not be read back").arg(name));
            QVERIFY2(told, qPrintable(box));
            QCOMPARE(bench.w->DisplayStatus->text(), QStringLiteral("CW Memory write failed"));
        }
        const bool refuses = radio == Behaviour::Refused || radio == Behaviour::RefusedStored;
        if (!late)
            QCOMPARE(stayed, refuses || !WriteBehaviours::canStore(radio));
        if (refuses) {
            // The first write refused at each try (stored each time by the
            // one radio): no further write, the read-back, and the text
            // behind it; then the box.
            const QString expected = radio == Behaviour::Refused ? old : QStringLiteral("VQ CQ DE ZP4 K");
            QCOMPARE(held, expected);
            QCOMPARE(bench.boxes(),
                     QStringList{QStringLiteral("The ZP4 refused the write to M1: read back, M1 in the ZP4 holds "
                                                "\"%1\". The save stopped there.\nYour changes are kept: press Save "
                                                "to try again.")
                                     .arg(expected)});
            const QByteArray first = CWMemoryPlan::ByteWrite{0, 39, Morse::GetMorse(QLatin1Char('V'))}.command();
            QList<QByteArray> sent = bench.radio().commands();
            sent.removeAll(QByteArray("xqh;"));
            QCOMPARE(sent, QList<QByteArray>(EepromWrite::kTries, first) << readBack(0, 7) << readBehind(0, 7));
        }
        if (radio == Behaviour::Silent) {
            QCOMPARE(held, old);
            QVERIFY2(bench.boxes().first().startsWith(
                         QStringLiteral("The ZP4 stopped answering the writes to M1, and M1 could not be read back, "
                                        "so what it holds now is not known. The save stopped there.")),
                     qPrintable(bench.boxes().first()));
        }
        // A radio that answers at once, in whatever form: each write goes
        // out once, then the one read-back.
        if (radio == Behaviour::ShortEcho || radio == Behaviour::WholeEcho || radio == Behaviour::SemicolonAlone
            || radio == Behaviour::NeverSeen) {
            QList<QByteArray> sent = bench.radio().commands();
            sent.removeAll(QByteArray("xqh;"));
            QCOMPARE(sent.size(), writes + 1);
            QCOMPARE(sent.last(), readBack(0, 7));
        }
    }

    // A cell that never takes its byte, though every write is answered: the
    // save stops at its memory after the rewrites, the box names the memory
    // and what it holds, read back, and the memories after it; the window
    // stays with the edits.
    void cellThatNeverStoresIsReported()
    {
        QVERIFY(bench.start());
        bench.storeMemory(0, QStringLiteral("CQ CQ DE ZP4 K"));
        bench.storeMemory(2, QStringLiteral("73"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        editor->CWmemfield[0]->setText(QStringLiteral("VVV VVV"));
        editor->CWmemfield[2]->setText(QStringLiteral("TU"));
        FakeRadio *radio = &bench.radio();
        radio->setCommandHook([radio](const QByteArray &command) -> std::optional<QByteArray> {
            if (!command.startsWith("EW"))
                return std::nullopt;
            if (!command.startsWith("EW0325"))   // address 37 keeps what it holds
                radio->answer(command);
            return command.left(8) + ';';
        });
        radio->clearLog();
        editor->SaveButton->click();
        QVERIFY(editor);
        radio->setCommandHook({});
        QCOMPARE(bench.memoryText(0), QStringLiteral("VV  VVV"));
        QCOMPARE(bench.memoryText(2), QStringLiteral("73"));
        QCOMPARE(bench.boxes(), QStringList{QStringLiteral("M1 was not stored as written: read back, M1 in the ZP4 "
                                                           "holds \"VV  VVV\". The save stopped there. M3 was not "
                                                           "written.\nYour changes are kept: press Save to try again.")});
        QCOMPARE(radio->commands().count("EW03250118BF;"), EepromWrite::kTries);   // the write and two rewrites
        QCOMPARE(radio->commands().count(readBack(0, 7)), EepromWrite::kTries);
        QCOMPARE(bench.rec->beeps, 1);
        QCOMPARE(bench.w->DisplayStatus->text(), QStringLiteral("CW Memory write failed"));
        QCOMPARE(editor->CWmemfield[0]->text(), QStringLiteral("VVV VVV"));
        QVERIFY(editor->SaveButton->isEnabled());
    }

    void cancelAsksAboutUnsavedChanges()
    {
        QVERIFY(bench.start());
        bench.storeMemory(1, QStringLiteral("TEST"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        QStringList asked;
        answerUnsavedQuestionWithCancel(asked);
        // Letter case alone is no change.
        editor->CWmemfield[1]->setText(QStringLiteral("test"));
        editor->CancelButton->click();
        QTRY_VERIFY(editor.isNull());
        QVERIFY(asked.isEmpty());

        editor = openAndRead();
        QVERIFY(editor);
        editor->CWmemfield[1]->setText(QStringLiteral("TE"));
        editor->CancelButton->click();
        QCOMPARE(asked, QStringList{QStringLiteral("You have unsaved changes. Do you really want to leave?")});
        QTest::qWait(50);
        QVERIFY(editor);
        QCOMPARE(bench.w->m_ChoicePressed, qint64(0));
        QCOMPARE(editor->CWmemfield[1]->text(), QStringLiteral("TE"));

        // The question's close box is no "Yes": the edits stay.
        Modal::hooks().exec = [&](QDialog *dialog) {
            if (auto *choice = qobject_cast<MessageChoiceClass *>(dialog)) {
                asked << choice->MessageText->text();
                choice->close();
            }
            return int(QDialog::Rejected);
        };
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(asked.size(), 2);
        QTest::qWait(50);
        QVERIFY(editor);
        QCOMPARE(bench.w->m_ChoicePressed, qint64(0));
    }

    void cancelDuringTheRead()
    {
        QVERIFY(bench.start());
        bench.radio().setDelay(150);
        QPointer<CWMemoryEditClass> editor = open();
        QVERIFY(editor);
        // The read runs inside the editor's timer: act from within it.
        QString status;
        bool wasReading = false;
        WhenHolds cancel([&] { return bench.radio().commands().contains("ER032828AD;"); }, [&] {
            wasReading = editor->m_fReading;
            editor->CancelButton->click();
            status = editor->DisplayStatus->text();
        });
        QTRY_VERIFY_WITH_TIMEOUT(editor.isNull(), 10000);
        QVERIFY(wasReading);
        QCOMPARE(status, QStringLiteral("Cancelling..."));
        QVERIFY(!bench.radio().commands().contains("ER0378285D;"));
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
        QVERIFY(!bench.radio().commands().contains("ER03502885;"));
    }

    // Cancel during a save, answered Yes: the memory being written is
    // finished, the save stops before the next one, and the window stays
    // with what it did not write, saying so. What the radio now holds is the
    // window's reference: the old text saved again is stored again.
    void cancelDuringTheSave()
    {
        QVERIFY(bench.start());
        const QString old = QStringLiteral("CQ CQ DE ZP4 K");
        bench.storeMemory(0, old);
        bench.storeMemory(2, QStringLiteral("73"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        answerYes();
        editor->CWmemfield[0]->setText(QStringLiteral("VVV VVV"));
        editor->CWmemfield[2]->setText(QStringLiteral("TU"));
        bench.radio().setDelayFor("EW", 100);
        bench.radio().clearLog();
        bool fieldsDisabled = false;
        QString status;
        WhenHolds cancel([&] { return bench.radio().commands().size() >= 3; }, [&] {
            fieldsDisabled = !editor->CWmemfield[0]->isEnabled() && !editor->SaveButton->isEnabled();
            editor->CancelButton->click();
            status = editor->DisplayStatus->text();
        });
        editor->SaveButton->click();
        QVERIFY(cancel.done());
        QVERIFY(editor);
        QVERIFY(fieldsDisabled);
        QCOMPARE(status, QStringLiteral("Cancelling..."));
        QCOMPARE(bench.memoryText(0), QStringLiteral("VVV VVV"));
        QCOMPARE(bench.memoryText(2), QStringLiteral("73"));
        QVERIFY(editor->SaveButton->isEnabled());
        QCOMPARE(editor->DisplayStatus->text(), QStringLiteral("Ready"));
        // M1 read back as written: the box names only what was not.
        QCOMPARE(bench.boxes(), QStringList{QStringLiteral("The save was cancelled. M3 was not written.\nYour changes "
                                                           "are kept: press Save to try again.")});

        // The old text typed back and saved: the radio holds it again.
        bench.radio().setDelayFor("EW", 0);
        bench.radio().clearLog();
        editor->CWmemfield[0]->setText(old);
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        QTRY_COMPARE(bench.radio().commands().last(), QByteArray("xqh;"));
        QCOMPARE(bench.memoryText(0), old);
        QCOMPARE(bench.memoryText(2), QStringLiteral("TU"));
    }

    // Cancel answered Yes while the last memory changed is written: nothing
    // is left for it to stop, so the save completes, read-back included, and
    // the window closes as the owner asked, as after a save; the radio holds
    // what the fields showed.
    void cancelWhileTheLastMemoryIsWritten_data()
    {
        QTest::addColumn<QList<int>>("changed");
        QTest::newRow("M1 alone") << QList<int>{0};
        QTest::newRow("M5 after M2") << QList<int>{1, 4};
    }
    void cancelWhileTheLastMemoryIsWritten()
    {
        QFETCH(QList<int>, changed);
        QVERIFY(bench.start());
        for (int i = 0; i < 6; ++i)
            bench.storeMemory(i, QStringLiteral("CQ CQ DE ZP4 K"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        answerYes();
        QStringList typed;
        for (int i = 0; i < 6; ++i)
            typed << (changed.contains(i) ? QStringLiteral("VVV M%1").arg(i + 1) : QStringLiteral("CQ CQ DE ZP4 K"));
        for (const int i : changed)
            editor->CWmemfield[size_t(i)]->setText(typed.at(i));
        bench.radio().setDelayFor("EW", 50);
        bench.radio().clearLog();
        // Cancel once the second write to the last memory has gone out.
        const int last = changed.last();
        const auto writesToLast = [&] {
            int n = 0;
            for (const QByteArray &command : bench.radio().commands()) {
                bool ok = false;
                const int address = command.mid(4, 2).toInt(&ok, 16);
                if (command.startsWith("EW03") && ok && address / 40 == last)
                    ++n;
            }
            return n;
        };
        QString status;
        WhenHolds cancel([&] { return writesToLast() >= 2; }, [&] {
            editor->CancelButton->click();
            status = editor->DisplayStatus->text();
        });
        editor->SaveButton->click();
        QVERIFY(cancel.done());
        QCOMPARE(status, QStringLiteral("Cancelling..."));
        QTRY_VERIFY(editor.isNull());
        QTRY_COMPARE(bench.radio().commands().last(), QByteArray("xqh;"));
        for (int i = 0; i < 6; ++i)
            QCOMPARE(bench.memoryText(i), typed.at(i));
        QVERIFY2(bench.boxes().isEmpty(), qPrintable(bench.boxes().join(QLatin1Char('\n'))));
        QCOMPARE(bench.w->DisplayStatus->text(), QStringLiteral("Ready"));
    }

    // A write that goes unanswered leaves its memory part old, part new:
    // the read-back says what, the box names it, and the window keeps that
    // as the radio's text, so the next Save writes only what differs from
    // it, also for the text first read typed back.
    void unansweredWriteIsReadBack()
    {
        QVERIFY(bench.start());
        const QString old = QStringLiteral("CQ CQ DE ZP4 K");
        bench.storeMemory(0, old);
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        editor->CWmemfield[0]->setText(QStringLiteral("VVV VVV"));
        // The radio stores the third write (address 37), but its replies
        // never arrive, try after try.
        bench.loseReplies([](const QByteArray &command) { return command.startsWith("EW0325"); });
        bench.radio().clearLog();
        editor->SaveButton->click();
        QVERIFY(editor);
        bench.loseReplies(nullptr);
        QCOMPARE(bench.radio().commands().count("EW03250118BF;"), EepromWrite::kTries);
        QCOMPARE(bench.radio().commands().count(readBack(0, 7)), 1);
        QCOMPARE(bench.radio().commands().count(readBehind(0, 7)), 1);
        QCOMPARE(bench.radio().commands().size(), 2 + EepromWrite::kTries + 2);   // nothing written after it
        QCOMPARE(bench.memoryText(0), QStringLiteral("VVVCQ DE ZP4 K"));
        QCOMPARE(bench.boxes().size(), 1);
        QVERIFY2(bench.boxes().first().startsWith(QStringLiteral("The ZP4 stopped answering the writes to M1: read "
                                                                 "back, M1 in the ZP4 holds \"VVVCQ DE ZP4 K\".")),
                 qPrintable(bench.boxes().first()));
        QCOMPARE(editor->CWmemfield[0]->text(), QStringLiteral("VVV VVV"));

        // Leaving now asks, also with the text first read back in the field.
        QStringList asked;
        answerUnsavedQuestionWithCancel(asked);
        editor->CWmemfield[0]->setText(old);
        editor->CancelButton->click();
        QCOMPARE(asked.size(), 1);
        QVERIFY(editor);

        bench.radio().clearLog();
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        QTRY_COMPARE(bench.radio().commands().last(), QByteArray("xqh;"));
        QCOMPARE(bench.memoryText(0), old);
        // The three characters the radio holds otherwise, the read-back, "xqh;".
        QList<QByteArray> expected;
        for (int k = 0; k < 3; ++k)
            expected << CWMemoryPlan::ByteWrite{0, 39 - k, Morse::GetMorse(old.at(k))}.command();
        QCOMPARE(bench.radio().commands(), expected << readBack(0, 14) << QByteArray("xqh;"));
    }

    // A memory whose read-back goes unanswered is not known: the box says
    // so, leaving asks, and the next Save writes it whole.
    void memoryNotReadBackIsWrittenWhole()
    {
        QVERIFY(bench.start());
        const QString old = QStringLiteral("CQ CQ DE ZP4 K");
        bench.storeMemory(0, old);
        bench.storeMemory(2, QStringLiteral("73"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        editor->CWmemfield[0]->setText(QStringLiteral("VVV VVV"));
        editor->CWmemfield[2]->setText(QStringLiteral("TU"));
        bench.radio().setFailCount(readBack(0, 7).left(10), EepromWrite::kTries, FakeRadio::Failure::Garbled);
        bench.radio().clearLog();
        editor->SaveButton->click();
        QVERIFY(editor);
        QCOMPARE(bench.radio().commands().count(readBack(0, 7)), EepromWrite::kTries);
        QVERIFY(!bench.radio().commands().contains(readBack(2, 2)));
        QCOMPARE(bench.memoryText(0), QStringLiteral("VVV VVV"));
        QCOMPARE(bench.memoryText(2), QStringLiteral("73"));
        QCOMPARE(bench.boxes().size(), 1);
        QVERIFY2(bench.boxes().first().startsWith(
                     QStringLiteral("M1 could not be read back from the ZP4, so what it holds now is not known. "
                                    "The save stopped there. M3 was not written.")),
                 qPrintable(bench.boxes().first()));
        QCOMPARE(bench.w->DisplayStatus->text(), QStringLiteral("CW Memory write failed"));

        QStringList asked;
        answerUnsavedQuestionWithCancel(asked);
        editor->CancelButton->click();
        QCOMPARE(asked.size(), 1);
        QVERIFY(editor);

        bench.radio().clearLog();
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        QTRY_COMPARE(bench.radio().commands().last(), QByteArray("xqh;"));
        QCOMPARE(bench.memoryText(0), QStringLiteral("VVV VVV"));
        QCOMPARE(bench.memoryText(2), QStringLiteral("TU"));
        // M1 whole (its seven characters and its terminator, though the
        // radio holds them), its read-back; then M3.
        const QList<QByteArray> commands = bench.radio().commands();
        QCOMPARE(commands.size(), 8 + 1 + 2 + 1 + 1);
        QCOMPARE(commands.at(8), readBack(0, 7));
        QCOMPARE(commands.at(11), readBack(2, 2));
        QCOMPARE(bench.boxes().size(), 1);
    }

    // After a save whose read-back failed, the window's bytes of the memory
    // are from before it, and the radio holds that save's longer text. The
    // next save, shorter, compares only what it writes (the codes and the
    // terminator): the bytes behind the new terminator, which the read from
    // before no longer matches, are neither compared nor written.
    void readBackComparesWhatTheSaveWrites()
    {
        QVERIFY(bench.start());
        bench.storeMemory(0, QStringLiteral("CQ"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        editor->CWmemfield[0]->setText(QStringLiteral("CQ CQ DE ZP4 K"));
        // Every try of the read-back garbled.
        bench.radio().setFailCount("ER03", EepromWrite::kTries, FakeRadio::Failure::Garbled);
        editor->SaveButton->click();
        QVERIFY(editor);
        QVERIFY2(bench.boxes().size() == 1 && bench.boxes().first().startsWith(QStringLiteral("M1 could not be read back")),
                 qPrintable(bench.boxes().join(QLatin1Char('\n'))));
        QCOMPARE(bench.memoryText(0), QStringLiteral("CQ CQ DE ZP4 K"));
        const QByteArray behind = bench.bank3().mid(0, 36);   // behind a terminator at address 36

        bench.radio().clearLog();
        editor->CWmemfield[0]->setText(QStringLiteral("VVV"));
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        QTRY_COMPARE(bench.radio().commands().last(), QByteArray("xqh;"));
        QCOMPARE(bench.memoryText(0), QStringLiteral("VVV"));
        QCOMPARE(bench.bank3().mid(0, 36), behind);
        QList<QByteArray> expected;
        for (int k = 0; k < 3; ++k)
            expected << CWMemoryPlan::ByteWrite{0, 39 - k, Morse::GetMorse(QLatin1Char('V'))}.command();
        expected << CWMemoryPlan::ByteWrite{0, 36, Morse::kTerminator}.command() << readBack(0, 3) << "xqh;";
        QCOMPARE(bench.radio().commands(), expected);
        QCOMPARE(bench.boxes().size(), 1);
    }

    // Ctrl+Q while a write goes unanswered: the program ends only after the
    // box that names the memory has been shown and answered.
    void quitWaitsForTheBoxOfAnUnansweredWrite()
    {
        QVERIFY(bench.start());
        bench.storeMemory(0, QStringLiteral("CQ CQ DE ZP4 K"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        editor->CWmemfield[0]->setText(QStringLiteral("VVV VVV"));
        // The radio stores the third write (address 37), but its replies
        // never arrive.
        bench.loseReplies([](const QByteArray &command) { return command.startsWith("EW0325"); });
        QAction *quit = quitAction();
        QVERIFY(quit);
        WhenHolds ctrlQ([&] { return bench.radio().commands().contains("EW03250118BF;"); },
                        [&] { quit->trigger(); });
        // The owner reads the box for a while: the program must not end
        // under it.
        QString box;
        bool endedUnderTheBox = false;
        Modal::hooks().messageBox = [&](const QString &, const QString &text, QMessageBox::StandardButtons) {
            box = text;
            (void)QTest::qWaitFor([&] { return !bench.rec->quits.isEmpty(); }, 500);
            endedUnderTheBox = !bench.rec->quits.isEmpty();
            return QMessageBox::Ok;
        };
        editor->SaveButton->click();
        QVERIFY(ctrlQ.done());
        QVERIFY2(box.contains(QStringLiteral("read back, M1 in the ZP4 holds \"VVVCQ DE ZP4 K\".")), qPrintable(box));
        // The program ends after the box: the edits are not kept.
        QVERIFY2(box.endsWith(QStringLiteral("\nThe changes that were not written are lost.")), qPrintable(box));
        QVERIFY(!endedUnderTheBox);
        QTRY_COMPARE(bench.rec->quits, QList<int>{0});
        QVERIFY(editor.isNull() || !editor->isVisible());
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
        bench.loseReplies(nullptr);
        QCOMPARE(bench.memoryText(0), QStringLiteral("VVVCQ DE ZP4 K"));
    }

    // A code without a character shows as a blank; an edit elsewhere keeps
    // it in the radio, inside the text and after its last character.
    void codeWithoutACharacterIsKept_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("shown");
        QTest::newRow("inside the text") << 37 << QStringLiteral("CQ CQ DE ZP4 K");
        QTest::newRow("after the last character") << 25 << QStringLiteral("CQ CQ DE ZP4 K ");
    }
    void codeWithoutACharacterIsKept()
    {
        QFETCH(int, address);
        QFETCH(QString, shown);
        QVERIFY(bench.start());
        bench.storeMemory(0, QStringLiteral("CQ CQ DE ZP4 K"));
        if (address == 25)
            bench.radio().setEeprom(3, 24, Morse::kTerminator);
        bench.radio().setEeprom(3, address, 0x17);
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        QCOMPARE(editor->CWmemfield[0]->text(), shown);
        // The owner retypes the K: End, Left past the blank shown for a code
        // at the end, Backspace, R.
        QLineEdit *field = editor->CWmemfield[0];
        field->setFocus();
        QTest::keyClick(field, Qt::Key_End);
        if (shown.endsWith(QLatin1Char(' ')))
            QTest::keyClick(field, Qt::Key_Left);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClick(field, 'R');
        QCOMPARE(editor->m_CWmemField.at(0), QString(shown).replace(13, 1, QLatin1Char('R')));
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
        QCOMPARE(quint8(bench.bank3().at(26)), quint8(0x0A));   // R
        QCOMPARE(quint8(bench.bank3().at(address)), quint8(0x17));
        QCOMPARE(wireAfterOpen(), "EW031A010AD8;" + readBack(0, int(shown.size())) + "xqh;");
    }

    // A word space the radio holds at the end of a memory is a pause the
    // owner sees as a trailing blank: deleting it is a change that Cancel
    // asks about and Save stores, behind a 9600-baud line.
    void trailingBlankReadCanBeDeleted()
    {
        QVERIFY(bench.start());
        bench.radio().setLineRate(true);
        bench.storeMemory(1, QStringLiteral("TEST "));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        QCOMPARE(editor->CWmemfield[1]->text(), QStringLiteral("TEST "));
        retypeLast(editor->CWmemfield[1], 0);
        QStringList asked;
        answerUnsavedQuestionWithCancel(asked);
        editor->CancelButton->click();
        QCOMPARE(asked, QStringList{QStringLiteral("You have unsaved changes. Do you really want to leave?")});
        QVERIFY(editor);
        editor->SaveButton->click();
        QTRY_VERIFY(editor.isNull());
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
        QCOMPARE(quint8(bench.bank3().at(75)), quint8(0xCC));
        QCOMPARE(bench.memoryText(1), QStringLiteral("TEST"));

        // The next opening shows the memory without the pause.
        editor = openAndRead();
        QVERIFY(editor);
        QCOMPARE(editor->CWmemfield[1]->text(), QStringLiteral("TEST"));
    }

    // The close box in the middle of a save: the memory being written is
    // finished, so that none is left part old and part new; then the window
    // closes (never under the running save), and says so when memories were
    // left unwritten. A quit from the main window does the same, and the
    // program ends after the box.
    void closeBoxDuringTheSave_data()
    {
        QTest::addColumn<bool>("twoMemories");
        QTest::addColumn<bool>("quit");
        QTest::newRow("the save finishes with M1") << false << false;
        QTest::newRow("M3 is left unwritten") << true << false;
        QTest::newRow("quit: the save finishes with M1") << false << true;
        QTest::newRow("quit: M3 is left unwritten") << true << true;
    }
    void closeBoxDuringTheSave()
    {
        QFETCH(bool, twoMemories);
        QFETCH(bool, quit);
        QVERIFY(bench.start());
        bench.storeMemory(0, QStringLiteral("CQ CQ DE ZP4 K"));
        bench.storeMemory(2, QStringLiteral("73"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        editor->CWmemfield[0]->setText(QStringLiteral("VVV VVV"));
        if (twoMemories)
            editor->CWmemfield[2]->setText(QStringLiteral("TU"));
        bench.radio().setDelayFor("EW", 100);
        bench.radio().clearLog();
        // Once a quit waits, Cancel asks nothing: the window closes anyway.
        QStringList asked;
        answerUnsavedQuestionWithCancel(asked);
        bool stayedOpen = false;
        WhenHolds closeBox([&] { return bench.radio().commands().size() >= 3; }, [&] {
            if (quit) {
                quitAction()->trigger();
                editor->CancelButton->click();
            } else {
                editor->close();
            }
            stayedOpen = editor && editor->isVisible();
        });
        editor->SaveButton->click();
        QVERIFY(stayedOpen);
        QTRY_VERIFY(editor.isNull());
        QTRY_COMPARE(bench.radio().commands().last(), QByteArray("xqh;"));
        QCOMPARE(bench.memoryText(0), QStringLiteral("VVV VVV"));
        QCOMPARE(bench.memoryText(2), QStringLiteral("73"));
        if (twoMemories) {
            QCOMPARE(bench.boxes().size(), 1);
            QVERIFY2(bench.boxes().first().contains(QStringLiteral("M3 was not written")),
                     qPrintable(bench.boxes().first()));
            QVERIFY2(bench.boxes().first().endsWith(QStringLiteral("\nThe changes that were not written are lost.")),
                     qPrintable(bench.boxes().first()));
        } else {
            QVERIFY(bench.boxes().isEmpty());
        }
        QTRY_COMPARE(bench.rec->quits, quit ? QList<int>{0} : QList<int>{});
        QVERIFY(asked.isEmpty());
    }

    // Replies lost on the line while Cancel (answered Yes) or the close box
    // waits for the memory being written: each of its writes still gets all
    // its tries, and the memory ends whole and new in the radio; it was the
    // only one, so the window closes.
    void memoryFinishesThroughLostReplies_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Cancel") << true;
        QTest::newRow("close box") << false;
    }
    void memoryFinishesThroughLostReplies()
    {
        QFETCH(bool, cancel);
        QVERIFY(bench.start());
        bench.storeMemory(0, QStringLiteral("CQ CQ DE ZP4 K"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        answerYes();
        editor->CWmemfield[0]->setText(QStringLiteral("VVV VVV"));
        bench.radio().clearLog();
        // Every other write is stored, but its reply never comes.
        auto writes = std::make_shared<std::atomic<int>>(0);
        bench.loseReplies([writes](const QByteArray &command) { return command.startsWith("EW") && ++*writes % 2 == 0; });
        WhenHolds stop([&] { return bench.radio().commands().size() >= 2; }, [&] {
            if (cancel)
                editor->CancelButton->click();
            else
                editor->close();
        });
        editor->SaveButton->click();
        QVERIFY(stop.done());
        QTRY_VERIFY(editor.isNull());
        bench.loseReplies(nullptr);
        QCOMPARE(bench.memoryText(0), QStringLiteral("VVV VVV"));
        QVERIFY2(bench.boxes().isEmpty(), qPrintable(bench.boxes().join(QLatin1Char('\n'))));
    }

    // Ctrl+Q while the editor reads from a radio that has stopped answering:
    // the read stops after the exchange in progress, as at the close box,
    // and the program ends at once, with the radio told "xqh;" and no box
    // about the memories left unread.
    void quitDuringTheReadOfASilentRadio()
    {
        QVERIFY(bench.start());
        auto reads = std::make_shared<std::atomic<int>>(0);
        bench.radio().setCommandHook([reads](const QByteArray &command) -> std::optional<QByteArray> {
            if (command.startsWith("ER") && ++*reads > 2)
                return QByteArray();   // silent from the third read on
            return std::nullopt;
        });
        QAction *quit = quitAction();
        QVERIFY(quit);
        QElapsedTimer sinceQuit;
        WhenHolds ctrlQ([&] { return bench.radio().commands().contains("ER03502885;"); }, [&] {
            sinceQuit.start();
            quit->trigger();
        });
        QPointer<CWMemoryEditClass> editor = open();
        QVERIFY(editor);
        QTRY_VERIFY_WITH_TIMEOUT(!bench.rec->quits.isEmpty(), 60000);
        QVERIFY(ctrlQ.done());
        // The fault is the wait itself: all the read's tries, about 22 s.
        QVERIFY2(sinceQuit.elapsed() < 5000, qPrintable(QString::number(sinceQuit.elapsed())));
        QCOMPARE(bench.rec->quits, QList<int>{0});
        QVERIFY(editor.isNull() || !editor->isVisible());
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
        QCOMPARE(bench.radio().commands().count("ER03502885;"), 1);
        QVERIFY2(bench.boxes().isEmpty(), qPrintable(bench.boxes().join(QLatin1Char('\n'))));
        bench.radio().setCommandHook(nullptr);
    }

    void closeBoxDuringTheRead()
    {
        QVERIFY(bench.start());
        bench.radio().setDelay(150);
        QPointer<CWMemoryEditClass> editor = open();
        bool stayedOpen = false;
        WhenHolds closeBox([&] { return bench.radio().commands().contains("ER030028D5;"); }, [&] {
            editor->close();
            stayedOpen = editor && editor->isVisible();
        });
        QTRY_VERIFY_WITH_TIMEOUT(editor.isNull(), 10000);
        QVERIFY(stayedOpen);
        QVERIFY(!bench.radio().commands().contains("ER03502885;"));
    }

    // Another radio action holds the link: the read waits for it, and Save
    // refuses with a beep.
    void waitsForTheLink()
    {
        QVERIFY(bench.start());
        QPointer<CWMemoryEditClass> editor;
        {
            const RadioActionScope other(bench.w, RadioAction::ConfigurationSave);
            editor = CWMemoryEdit();
            editor->Show();
            QTest::qWait(600);
            QVERIFY(bench.radio().rawReceived().isEmpty());
            QCOMPARE(bench.rec->beeps, 1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(readDone(editor), 10000);
        QCOMPARE(bench.radio().rawReceived(), kOpen);
        editor->CWmemfield[0]->setText(QStringLiteral("K"));
        {
            const RadioActionScope other(bench.w, RadioAction::ConfigurationSave);
            editor->SaveButton->click();
            QCOMPARE(bench.rec->beeps, 2);
        }
        QCOMPARE(wireAfterOpen(), QByteArray());
        QVERIFY(editor);
    }
};

QTEST_MAIN(TestCWMemoryEdit)
#include "tst_cwmemoryedit.moc"
