// The power-on banner editor end to end: opened modally by its button on the
// main window, reading and writing the test radio's EEPROM; what the field
// admits; a banner that could not be read; a save against every kind of
// radio answer, read back, ending with the radio holding what the owner is
// told.
#include "EditorTestSupport.h"

#include "about/BusyWheel.h"
#include "dialogs/MyMsgBoxWin.h"
#include "editors/BannerWindow.h"
#include "link/EepromWrite.h"
#include "platform/TextEditing.h"
#include "support/FakePromIO.h"
#include "support/WriteBehaviours.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using EditorTest::Bench;

namespace {
const QByteArray kRead = "ER03F010FD;";

// The program's message window, when it is on show.
MyMsgBoxWinClass *shownMessageWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<MyMsgBoxWinClass *>(w); box && box->isVisible())
            return box;
    return nullptr;
}
} // namespace

class TestBannerWindow : public QObject {
    Q_OBJECT

    Bench bench;
    int shown = 0;

    // Presses "Edit Power On Banner..." and runs during() while the editor
    // is on show; returns after the editor has closed.
    void run(const std::function<void(BannerWindowClass *)> &during)
    {
        Modal::hooks().exec = [this, during](QDialog *dialog) {
            if (auto *banner = qobject_cast<BannerWindowClass *>(dialog)) {
                ++shown;
                during(banner);
            }
            return int(QDialog::Rejected);
        };
        bench.w->EditBannerButton->setEnabled(true);
        bench.w->EditBannerButton->click();
    }

    QByteArray wireAfterRead() const { return bench.link.radio->rawReceived().mid(kRead.size()); }

private slots:
    void init() { shown = 0; }
    void cleanup()
    {
        TextEditing::setPopup(nullptr);
        if (MyMsgBoxWinClass *box = shownMessageWindow())
            delete box;
        bench.stop();
    }

    void opensWithTheBannerSelected()
    {
        QVERIFY(bench.start());
        bench.storeBanner(QByteArray("CQ TEST\0", 8));
        QString text, selected;
        bool focused = false, visible = false, wheel = true;
        run([&](BannerWindowClass *b) {
            text = b->EditField1->text();
            selected = b->EditField1->selectedText();
            b->activateWindow();
            focused = QTest::qWaitForWindowActive(b) && b->EditField1->hasFocus();
            visible = b->EditField1->isVisible();
            wheel = b->ProgressWheel1->isVisible();
            TestPictures::keep(b, QStringLiteral("bannerwindow"));
            for (QLabel *label : b->findChildren<QLabel *>())
                QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                         qPrintable(label->objectName()));
        });
        QCOMPARE(shown, 1);
        QCOMPARE(text, QStringLiteral("CQ TEST"));
        QCOMPARE(selected, QStringLiteral("CQ TEST"));
        QVERIFY(visible);
        QVERIFY(!wheel);
        QVERIFY(focused);
        QCOMPARE(bench.radio().rawReceived(), kRead);   // Cancel writes nothing
        QVERIFY(BannerWindowClass::openWindow() == nullptr || !BannerWindowClass::openWindow()->isVisible());
        QVERIFY(bench.w->TabPanel1->isEnabled());
    }

    void saves_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("wire");
        // The writes, then the banner read back.
        QTest::newRow("CQ") << QStringLiteral("cq") << QByteArray("EW03F201000A;EW03F002435177;") + kRead;
        QTest::newRow("empty") << QString() << QByteArray("EW03F001FF0D;") + kRead;
        QTest::newRow("16 characters") << QStringLiteral("ZP4 ZP4 ZP4 ZP4!")
                                       << QByteArray("EW03F0105A5034205A5034205A5034205A50342104;") + kRead;
    }
    void saves()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, wire);
        QVERIFY(bench.start());
        bench.storeBanner("OLD BANNER TEXT!");
        const QByteArray before = bench.bank3();
        bool closedBySave = false;
        run([&](BannerWindowClass *b) {
            QPointer<BannerWindowClass> guard(b);
            b->EditField1->selectAll();
            b->EditField1->del();
            QTest::keyClicks(b->EditField1, typed);
            b->SaveButton->click();
            closedBySave = guard.isNull() || !guard->isVisible();
        });
        QVERIFY(closedBySave);
        QTRY_COMPARE(wireAfterRead(), wire);
        QByteArray expected = before;
        const QByteArray upper = typed.toUpper().toLatin1();
        expected.replace(240, upper.size(), upper);
        if (upper.isEmpty())
            expected[240] = char(0xFF);
        else if (upper.size() < 16)
            expected[240 + upper.size()] = '\0';
        QTRY_COMPARE(bench.bank3(), expected);   // nothing behind the terminator changes
    }

    // A banner that could not be read is never written.
    void unreadBannerIsNotWritten_data()
    {
        QTest::addColumn<bool>("garbled");
        QTest::newRow("garbled reply") << true;
        QTest::newRow("not in main firmware") << false;
    }
    void unreadBannerIsNotWritten()
    {
        QFETCH(bool, garbled);
        QVERIFY(bench.start());
        bench.storeBanner("KEEP ME");
        if (garbled)
            bench.radio().setFailCount("ER03F0", 1, FakeRadio::Failure::Garbled);
        else
            Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
        bool fieldEnabled = true, saveEnabled = true;
        QString note;
        run([&](BannerWindowClass *b) {
            fieldEnabled = b->EditField1->isEnabled();
            saveEnabled = b->SaveButton->isEnabled();
            note = b->StaticText2->text();
            TestPictures::keep(b, QStringLiteral("bannerwindow-unread"));
            QVERIFY(b->StaticText2->fontMetrics().horizontalAdvance(note) <= b->StaticText2->width());
            b->SaveButton->click();
            QTest::keyClick(b->PushButton1, Qt::Key_S, Qt::ControlModifier);
        });
        QVERIFY(!fieldEnabled);
        QVERIFY(!saveEnabled);
        QCOMPARE(note, QStringLiteral("The banner could not be read"));
        QTest::qWait(100);
        QCOMPARE(bench.radio().rawReceived(), garbled ? kRead : QByteArray());
        QCOMPARE(bench.bank3().mid(240, 7), QByteArray("KEEP ME"));
    }

    // Replies lost on the line. Each write gets a few tries, so a lost
    // reply costs a try, not the save. After a write the radio stores but
    // never answers, nothing more is written: the banner is read back, and
    // what that shows decides. The radio holding the new banner closes the
    // window as saved; otherwise the box says what it holds, the window
    // stays with the text, and Save puts it right.
    void lostReplies_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("lost");
        QTest::addColumn<QString>("said");          // empty: no box, the save went through
        QTest::addColumn<QByteArray>("leftInRadio");
        QTest::addColumn<int>("sent");              // commands after the read
        QTest::newRow("one reply lost")   // the terminator twice, the characters, the read-back
            << QStringLiteral("CQ") << 1 << QString() << QByteArray("CQ\0", 3) << 4;
        QTest::newRow("terminator never answered")   // the terminator three times, the read-back
            << QStringLiteral("CQ") << 3
            << QStringLiteral("The ZP4 stopped answering the banner write: read back, the banner in the ZP4 is "
                              "\"HA\".\nYour text is kept: press Save to try again.")
            << QByteArray("HA\0", 3) << 4;
        QTest::newRow("16 characters stored, never answered")
            << QStringLiteral("ZP4 ZP4 ZP4 ZP4!") << 3 << QString() << QByteArray("ZP4 ZP4 ZP4 ZP4!") << 4;
    }
    void lostReplies()
    {
        QFETCH(QString, typed);
        QFETCH(int, lost);
        QFETCH(QString, said);
        QFETCH(QByteArray, leftInRadio);
        QFETCH(int, sent);
        QVERIFY(bench.start());
        bench.storeBanner("HALVEX ZP4");
        auto writes = std::make_shared<std::atomic<int>>(0);
        bench.loseReplies([writes, lost](const QByteArray &command) {
            return command.startsWith("EW") && ++*writes <= lost;
        });
        bool stayed = false;
        QString text;
        run([&](BannerWindowClass *b) {
            QPointer<BannerWindowClass> guard(b);
            b->EditField1->setText(typed);
            b->SaveButton->click();
            stayed = guard && guard->isVisible();
            if (guard)
                text = guard->EditField1->text();
        });
        QCOMPARE(bench.bank3().mid(240, leftInRadio.size()), leftInRadio);
        QCOMPARE(int(bench.radio().commands().size()) - 1, sent);
        QCOMPARE(bench.radio().commands().last(), kRead);
        if (said.isEmpty()) {
            QVERIFY(!stayed);
            QVERIFY(bench.boxes().isEmpty());
            return;
        }
        QVERIFY(stayed);
        QCOMPARE(text, typed);
        QCOMPARE(bench.boxes(), QStringList{said});
        QCOMPARE(bench.rec->beeps, 1);

        // Save again on a good line: the banner is whole.
        run([&](BannerWindowClass *b) {
            b->EditField1->setText(typed);
            b->SaveButton->click();
        });
        QCOMPARE(bench.bannerText(), typed);
    }

    // A save against every kind of radio answer (WriteBehaviours), "HALVEX
    // ZP4" becoming "CQ": the radio ends holding what the owner is told, and
    // the window closes as saved only when the read-back shows the new
    // banner. Every radio that stores the writes ends with the new banner;
    // the late one may instead stop the save (a late answer can miss every
    // try of a write), and then the box says what the radio holds. A radio
    // that refuses a write ("?;") stops the save there, stored or not: the
    // box says it refused, and what the banner reads back as.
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
        QVERIFY(bench.start());
        bench.storeBanner("HALVEX ZP4");
        const QByteArray before = bench.bank3();
        bool closed = false;
        QString text;
        run([&](BannerWindowClass *b) {
            QPointer<BannerWindowClass> guard(b);
            WriteBehaviours::apply(bench.radio(), radio);
            bench.radio().clearLog();
            b->EditField1->selectAll();
            QTest::keyClicks(b->EditField1, QStringLiteral("cq"));
            b->SaveButton->click();
            closed = !guard || !guard->isVisible();
            if (guard)
                text = guard->EditField1->text();
        });
        QCOMPARE(bench.bank3().left(240), before.left(240));
        const QString held = bench.bannerText();
        if (closed) {
            QCOMPARE(held, QStringLiteral("CQ"));
            QVERIFY2(bench.boxes().isEmpty(), qPrintable(bench.boxes().join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(text, QStringLiteral("CQ"));
            QCOMPARE(bench.boxes().size(), 1);
            const QString box = bench.boxes().first();
            const bool told = box.contains(QStringLiteral("read back, the banner in the ZP4 is \"%1\".").arg(held))
                || (box.contains(QStringLiteral("could not be read back"))
                    && box.contains(QStringLiteral("what the radio holds now is not known.")));
            QVERIFY2(told, qPrintable(box));
            QVERIFY2(box.endsWith(QStringLiteral("\nYour text is kept: press Save to try again.")), qPrintable(box));
        }
        const bool refused = radio == Behaviour::Refused || radio == Behaviour::RefusedStored;
        if (radio != Behaviour::LateLost)
            QCOMPARE(closed, WriteBehaviours::canStore(radio) && !refused);
        if (refused) {
            // Refused but stored, the terminator went in: "HA" is left.
            QCOMPARE(held, radio == Behaviour::Refused ? QStringLiteral("HALVEX ZP4") : QStringLiteral("HA"));
            QCOMPARE(bench.boxes(), QStringList{QStringLiteral("The ZP4 refused the banner write: read back, the "
                                                               "banner in the ZP4 is \"%1\".\nYour text is kept: "
                                                               "press Save to try again.")
                                                    .arg(held)});
        } else {
            for (const QString &box : bench.boxes())
                QVERIFY2(!box.contains(QStringLiteral("refused")), qPrintable(box));
        }
        if (radio == Behaviour::Silent) {
            QCOMPARE(held, QStringLiteral("HALVEX ZP4"));
            QCOMPARE(bench.boxes(), QStringList{QStringLiteral(
                                        "The ZP4 stopped answering the banner write, and the banner could not be read "
                                        "back, so what the radio holds now is not known.\nYour text is kept: press "
                                        "Save to try again.")});
        }
        // A radio that answers at once, in whatever form: each write goes
        // out once, then the one read-back.
        if (radio == Behaviour::ShortEcho || radio == Behaviour::WholeEcho || radio == Behaviour::SemicolonAlone
            || radio == Behaviour::NeverSeen)
            QCOMPARE(bench.radio().commands(),
                     (QList<QByteArray>{"EW03F201000A;", "EW03F002435177;", kRead}));
    }

    // A radio that answers ";" alone 2.1 s late (after the exchange's wait)
    // and then stops answering after two writes: a late ";" seems to answer
    // the next write, the characters, which the radio never stored. The save
    // closes as done only when the radio holds the new banner; otherwise the
    // owner is told what it holds: the banner read back, or, when the radio
    // is silent to the read too, that it could not be read back. (A wait
    // that runs long under load can catch a 2.1 s answer in time; the radio
    // that answers each write only once the next command has come misleads
    // every time.)
    void lateRadioThatFallsSilent_data()
    {
        QTest::addColumn<bool>("byNextCommand");
        QTest::addColumn<bool>("readsAnswered");
        QTest::newRow("2.1 s late, silent to reads too") << false << false;
        QTest::newRow("2.1 s late, reads answered") << false << true;
        QTest::newRow("late until the next command, reads answered") << true << true;
    }
    void lateRadioThatFallsSilent()
    {
        QFETCH(bool, byNextCommand);
        QFETCH(bool, readsAnswered);
        QVERIFY(bench.start());
        bench.storeBanner("HALVEX ZP4");
        bool closed = false;
        QString text;
        run([&](BannerWindowClass *b) {
            QPointer<BannerWindowClass> guard(b);
            FakeRadio *radio = &bench.radio();
            auto writes = std::make_shared<std::atomic<int>>(0);
            auto owed = std::make_shared<std::atomic<bool>>(false);   // a ";" not yet sent
            if (!byNextCommand)
                radio->setDelayFor("EW", WriteBehaviours::kLateMs);
            radio->setCommandHook([=](const QByteArray &command) -> std::optional<QByteArray> {
                if (!command.startsWith("EW"))
                    return (readsAnswered || *writes < 2) ? std::nullopt : std::optional<QByteArray>(QByteArray());
                const int n = ++*writes;
                if (n <= 2)
                    radio->answer(command);
                if (!byNextCommand)
                    return n <= 2 ? QByteArray(";") : QByteArray();
                return owed->exchange(n <= 2) ? QByteArray(";") : QByteArray();
            });
            b->EditField1->setText(QStringLiteral("CQ"));
            b->SaveButton->click();
            closed = !guard || !guard->isVisible();
            if (guard)
                text = guard->EditField1->text();
        });
        const QString held = bench.bannerText();
        if (closed) {
            QCOMPARE(held, QStringLiteral("CQ"));
            QVERIFY(bench.boxes().isEmpty());
        } else {
            QCOMPARE(text, QStringLiteral("CQ"));
            QCOMPARE(bench.boxes().size(), 1);
            const QString box = bench.boxes().first();
            QVERIFY2(box.contains(readsAnswered
                                      ? QStringLiteral("read back, the banner in the ZP4 is \"%1\".").arg(held)
                                      : QStringLiteral("what the radio holds now is not known.")),
                     qPrintable(box));
            // The characters were answered by a late ";" but never stored:
            // unread, the banner is not said to have been written.
            if (!readsAnswered)
                QVERIFY2(!box.contains(QStringLiteral("written")), qPrintable(box));
        }
        if (byNextCommand) {
            QVERIFY(!closed);
            QCOMPARE(held, QStringLiteral("HA"));
            QCOMPARE(bench.boxes(), QStringList{QStringLiteral("The ZP4 stopped answering the banner write: read "
                                                               "back, the banner in the ZP4 is \"HA\".\nYour text is "
                                                               "kept: press Save to try again.")});
        }
    }

    // Every write answered, then the read-back refused ("?;"): whether the
    // radio stored the writes or not, what it holds is not known, and the
    // box says only that.
    void answeredWritesNotReadBack_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("writes stored") << true;
        QTest::newRow("writes answered, not stored") << false;
    }
    void answeredWritesNotReadBack()
    {
        QFETCH(bool, stored);
        QVERIFY(bench.start());
        bench.storeBanner("HALVEX ZP4");
        bool closed = false;
        QString text;
        run([&](BannerWindowClass *b) {
            QPointer<BannerWindowClass> guard(b);
            FakeRadio *radio = &bench.radio();
            radio->setCommandHook([radio, stored](const QByteArray &command) -> std::optional<QByteArray> {
                if (!command.startsWith("EW"))
                    return QByteArray("?;");
                if (stored)
                    radio->answer(command);
                return command.left(8) + ';';
            });
            radio->clearLog();
            b->EditField1->setText(QStringLiteral("CQ"));
            b->SaveButton->click();
            closed = !guard || !guard->isVisible();
            if (guard)
                text = guard->EditField1->text();
        });
        QVERIFY(!closed);
        QCOMPARE(text, QStringLiteral("CQ"));
        QCOMPARE(bench.bannerText(), stored ? QStringLiteral("CQ") : QStringLiteral("HALVEX ZP4"));
        QCOMPARE(bench.boxes(), QStringList{QStringLiteral("The banner could not be read back from the ZP4, so what "
                                                           "the radio holds now is not known.\nYour text is kept: "
                                                           "press Save to try again.")});
        QCOMPARE(bench.radio().commands(),
                 (QList<QByteArray>{"EW03F201000A;", "EW03F002435177;", kRead, kRead, kRead}));
        QCOMPARE(bench.rec->beeps, 1);
    }

    // A cell that never takes its byte, though every write is answered: the
    // banner is written again within the tries, then the box says what the
    // radio holds, read back.
    void cellThatNeverStoresIsReported()
    {
        QVERIFY(bench.start());
        bench.storeBanner("HALVEX ZP4");
        FakeRadio *radio = &bench.radio();
        bool closed = false;
        run([&](BannerWindowClass *b) {
            QPointer<BannerWindowClass> guard(b);
            radio->setCommandHook([radio](const QByteArray &command) -> std::optional<QByteArray> {
                if (!command.startsWith("EW"))
                    return std::nullopt;
                const quint8 kept = radio->eeprom(3, 241);   // address 241 keeps what it holds
                radio->answer(command);
                radio->setEeprom(3, 241, kept);
                return command.left(8) + ';';
            });
            radio->clearLog();
            b->EditField1->setText(QStringLiteral("CQ"));
            b->SaveButton->click();
            closed = !guard || !guard->isVisible();
        });
        QVERIFY(!closed);
        QCOMPARE(bench.bannerText(), QStringLiteral("CA"));
        QCOMPARE(bench.boxes(), QStringList{QStringLiteral("The banner was not stored as written: read back, the "
                                                           "banner in the ZP4 is \"CA\".\nYour text is kept: press "
                                                           "Save to try again.")});
        QCOMPARE(radio->commands().count(kRead), EepromWrite::kTries);
        QCOMPARE(bench.rec->beeps, 1);
    }

    // Saving while the radio has left its main firmware: refused, and said
    // in the main window's message window, not in a box that holds the
    // window up.
    void refusedSaveGoesToTheMessageWindow()
    {
        QVERIFY(bench.start());
        bench.storeBanner("OLD");
        bool stayed = false;
        run([&](BannerWindowClass *b) {
            QPointer<BannerWindowClass> guard(b);
            b->EditField1->setText(QStringLiteral("NEW"));
            Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
            b->SaveButton->click();
            stayed = guard && guard->isVisible() && guard->EditField1->text() == QStringLiteral("NEW");
        });
        QVERIFY(stayed);
        QVERIFY(bench.boxes().isEmpty());
        MyMsgBoxWinClass *message = shownMessageWindow();
        QVERIFY(message);
        QCOMPARE(message->MyMsgBoxText->text(), QStringLiteral("Unable to write to XQ"));
        QCOMPARE(bench.radio().commands(), QList<QByteArray>{kRead});
        QCOMPARE(bench.bank3().mid(240, 3), QByteArray("OLD"));
    }

    // The field's context menu is the program's own field menu, from the
    // mouse and from the keyboard.
    void fieldMenu()
    {
        QVERIFY(bench.start());
        bench.storeBanner("CQ");
        QList<QStringList> offered;
        QList<TextEditing::Command> choices = {TextEditing::Command::SelectAll, TextEditing::Command::Paste,
                                               TextEditing::Command::Copy};
        TextEditing::setPopup([&](QWidget *, const QList<TextEditing::MenuItem> &items, const QPoint &) {
            QStringList texts;
            for (const TextEditing::MenuItem &item : items)
                texts << item.text + (item.enabled ? QString() : QStringLiteral(" (off)"));
            offered << texts;
            return choices.isEmpty() ? TextEditing::Command::None : choices.takeFirst();
        });
        QApplication::clipboard()->setText(QStringLiteral("de zp4"));
        QStringList seen;
        run([&](BannerWindowClass *b) {
            QLineEdit *f = b->EditField1;
            f->deselect();
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), f->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(f, &click);     // Select All
            QApplication::sendEvent(f, &click);     // Paste over it
            seen << f->text();
            f->selectAll();
            QTest::keyClick(f, Qt::Key_Menu);       // Copy
            seen << QApplication::clipboard()->text();
            // No menu of the toolkit's own is left on show.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<QMenu *>(w) && w->isVisible())
                    seen << QStringLiteral("toolkit menu");
        });
        const QStringList items = {QStringLiteral("Cut"),    QStringLiteral("Copy"), QStringLiteral("Paste"),
                                   QStringLiteral("Delete"), QStringLiteral("-"),    QStringLiteral("Select All")};
        QCOMPARE(offered.size(), 3);
        QCOMPARE(offered.first(),
                 (QStringList{QStringLiteral("Cut (off)"), QStringLiteral("Copy (off)"), QStringLiteral("Paste"),
                              QStringLiteral("Delete (off)"), QStringLiteral("- (off)"), QStringLiteral("Select All")}));
        for (const QStringList &menu : offered) {
            QStringList texts;
            for (const QString &t : menu)
                texts << t.section(QStringLiteral(" ("), 0, 0);
            QCOMPARE(texts, items);
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("DE ZP4"), QStringLiteral("DE ZP4")}));
    }

    void fieldAdmitsPrintableAsciiInCapitals()
    {
        QVERIFY(bench.start());
        QStringList seen;
        run([&](BannerWindowClass *b) {
            QLineEdit *f = b->EditField1;
            f->clear();
            QTest::keyClicks(f, QStringLiteral("ab"));
            QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier, QStringLiteral("\u00e9"));
            QApplication::sendEvent(f, &accented);
            QTest::keyClicks(f, QStringLiteral(" 1~"));
            seen << f->text();
            f->insert(QStringLiteral("x\ty\u20ac\u00df"));   // pasted or dropped
            seen << f->text();
            QApplication::clipboard()->setText(QStringLiteral("zz"));
            QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);   // Ctrl keys do nothing here
            seen << f->text();
            f->setText(QStringLiteral("ABCDEFGHIJKLMNOP"));
            f->selectAll();
            QTest::keyClick(f, Qt::Key_Q);
            QTest::keyClick(f, Qt::Key_Delete);
            seen << f->text();
            f->setCursorPosition(16);
            QTest::keyClick(f, Qt::Key_Backspace);
            seen << f->text();
        });
        QCOMPARE(seen, (QStringList{QStringLiteral("AB 1~"), QStringLiteral("AB 1~XY"), QStringLiteral("AB 1~XY"),
                                    QStringLiteral("ABCDEFGHIJKLMNOP"), QStringLiteral("ABCDEFGHIJKLMNO")}));
    }

    void ctrlSSavesOnceFromAnyControl()
    {
        QVERIFY(bench.start());
        run([&](BannerWindowClass *b) {
            b->EditField1->setText(QStringLiteral("K"));
            b->PushButton1->setFocus();
            QTest::keyClick(b->PushButton1, Qt::Key_S, Qt::ControlModifier);
        });
        QTRY_COMPARE(wireAfterRead(), QByteArray("EW03F101000B;EW03F0014BC1;") + kRead);
    }

    // The close box while a write waits for its reply: the write and the
    // read-back end first, then the window closes; a write never answered
    // keeps the window, with the box that says what the radio holds.
    void closeBoxDuringTheWrite_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered") << true;
        QTest::newRow("never answered") << false;
    }
    void closeBoxDuringTheWrite()
    {
        QFETCH(bool, answered);
        QVERIFY(bench.start());
        bool stayedOpen = false, keptAfter = false;
        run([&](BannerWindowClass *b) {
            QPointer<BannerWindowClass> guard(b);
            b->EditField1->setText(QStringLiteral("CQ"));
            bench.radio().setDelay(150);
            if (!answered)
                bench.loseReplies([](const QByteArray &command) { return command.startsWith("EW"); });
            QTimer::singleShot(50, b, [&] {
                guard->close();
                stayedOpen = guard && guard->isVisible() && !guard->PushButton1->isEnabled();
            });
            b->SaveButton->click();
            keptAfter = guard && guard->isVisible() && guard->EditField1->text() == QStringLiteral("CQ");
        });
        QVERIFY(stayedOpen);
        if (answered) {
            QTRY_COMPARE(wireAfterRead(), QByteArray("EW03F201000A;EW03F002435177;") + kRead);
            QVERIFY(!keptAfter);
            QVERIFY(bench.boxes().isEmpty());
        } else {
            QVERIFY(keptAfter);
            // The radio held no banner; the terminator was stored at 242.
            QCOMPARE(bench.boxes(), QStringList{QStringLiteral("The ZP4 stopped answering the banner write: read back, "
                                                               "the banner in the ZP4 is empty.\nYour text is kept: "
                                                               "press Save to try again.")});
        }
        QVERIFY(BannerWindowClass::openWindow() == nullptr);   // closed when its opener ends
    }

    // The one-byte write: one "LDPW" command, stored by the radio.
    void byteWrite()
    {
        QVERIFY(bench.start());
        FakePromIO prom(bench.radio());
        bench.radio().clearLog();
        QVERIFY(BannerWindowClass::writebanner(3, 240, 65));
        QVERIFY(bench.radio().waitForCommands(1, 2000));
        QCOMPARE(bench.radio().commands(), QList<QByteArray>{"LDPW003.240.065;"});
        QCOMPARE(bench.radio().eeprom(3, 240), quint8(65));
    }
};

QTEST_MAIN(TestBannerWindow)
#include "tst_bannerwindow.moc"
