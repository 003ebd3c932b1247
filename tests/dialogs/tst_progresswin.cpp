// The progress window of the long radio operations.
#include "DialogTestSupport.h"

#include "config/SaveRestoreRig.h"
#include "config/SaveRestoreZP4Config.h"

#include "app/Window1.h"
#include "dialogs/ProgressWin.h"

#include <QClipboard>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QtTest>

#include <sys/stat.h>

using namespace DialogTest;

namespace {

// The line TraceEnding appends as the log's last line.
const QString kTraceLine = QStringLiteral("Click \"Close\" to close this window");

// Splitting on '\n' leaves an empty last item because every logged line ends in a line feed. For
// example, "alpha\nbeta\n" splits into "alpha", "beta" and "", and dropping the last item gives
// two lines. An empty log gives an empty list.
QStringList lines(ProgressWinClass *w)
{
    QStringList all = w->ActivityLog->toPlainText().split(QLatin1Char('\n'));
    all.removeLast(); // every line ends with a line feed
    return all;
}

// True when the last line of the log lies within the visible part of the log.
bool lastLineVisible(ProgressWinClass *w)
{
    QTextCursor last(w->ActivityLog->document());
    last.movePosition(QTextCursor::End);
    // The cursor at End sits in the empty block after the final line feed, so moving back one
    // block reaches the last written line.
    last.movePosition(QTextCursor::PreviousBlock); // the last line, before the final line feed
    const QRect rect = w->ActivityLog->cursorRect(last);
    // cursorRect is in viewport coordinates, so containment in the viewport rectangle means the
    // line is on screen.
    return w->ActivityLog->viewport()->rect().contains(rect);
}

// The log editing tests start from two lines, "alpha" and "beta", and
// "before" on the clipboard; selectBeta selects "beta".
void fillLog(ProgressWinClass *w, bool selectBeta)
{
    w->SetActivityLog(QStringLiteral("alpha"));
    w->SetActivityLog(QStringLiteral("beta"));
    // "before" on the clipboard lets a test tell whether a key or menu item wrote to it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    if (selectBeta) {
        QTextCursor c(w->ActivityLog->document());
        // "alpha\n" takes positions 0 to 5, so anchoring at 6 and moving to 10 selects exactly
        // "beta".
        c.setPosition(6);
        c.setPosition(10, QTextCursor::KeepAnchor);
        w->ActivityLog->setTextCursor(c);
    }
}

// An operation as the configuration save runs it, ending in trace mode.
void traceRun(const QStringList &runLines)
{
    ProgressWin()->BeginOperation();
    ProgressWin()->ProgressBar1->setValue(0);
    // The bar runs on a scale of 1024 and gains 256 per line, so two lines leave it at 512.
    // TraceEnding then sets it to 100 of 100, as traceEndingAndTakeOver checks.
    ProgressWin()->ProgressBar1->setMaximum(1024);
    for (const QString &line : runLines) {
        ProgressWin()->SetActivityLog(line);
        ProgressWin()->ProgressBar1->setValue(ProgressWin()->ProgressBar1->value() + 256);
    }
    ProgressWin()->TraceEnding();
}

// Chooses `item` from the context menu that is open now (empty: dismiss it)
// and records the enabled state of its items.
void chooseFromOpenMenu(const QString &item, QStringList *enabled = nullptr)
{
    // The menu must already be the active popup; this helper never opens one.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // Each action is recorded as its text plus ":on" or ":off", in menu order, which contextMenu
    // joins with spaces.
    if (enabled)
        for (QAction *a : menu->actions())
            *enabled << a->text() + (a->isEnabled() ? QStringLiteral(":on") : QStringLiteral(":off"));
    if (item.isEmpty()) {
        // An empty item dismisses the menu with Escape without choosing anything.
        QTest::keyClick(menu, Qt::Key_Escape);
        return;
    }
    // The matching action is made active, and Return then triggers it.
    for (QAction *a : menu->actions())
        if (a->text() == item)
            menu->setActiveAction(a);
    QTest::keyClick(menu, Qt::Key_Return);
}

} // namespace

class TestProgressWin : public QObject {
    Q_OBJECT
private slots:
    void init() { TestHooks::install(); }
    void cleanup()
    {
        // openWindow only looks for an existing window, unlike ProgressWin(), which builds one
        // when none is open. Cleanup therefore closes a leftover window without making a new one.
        if (ProgressWinClass *w = ProgressWinClass::openWindow())
            w->close();
        flushDeletes();
    }

    void newWindow()
    {
        ProgressWinClass *w = ProgressWin();
        QVERIFY(w->isVisible()); // on screen from the start
        QCOMPARE(w->size(), QSize(500, 317));
        QCOMPARE(w->minimumSize(), w->maximumSize()); // not resizable
        QCOMPARE(w->windowTitle(), QStringLiteral("Loading ZP4 Firmware"));
        // Without the close-button hint the title bar offers no close box.
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!w->findChild<QMenuBar *>());
        QCOMPARE(w->CloseIt->text(), QStringLiteral("Close"));
        QVERIFY(!w->CloseIt->isEnabled());
        QCOMPARE(w->CloseIt->geometry(), QRect(408, 277, 80, 25));
        QCOMPARE(w->ProgressBar1->value(), 0);
        QCOMPARE(w->ProgressBar1->maximum(), 100);
        QCOMPARE(w->ActivityLog->toPlainText(), QString());
        QVERIFY(w->ActivityLog->isReadOnly());
        QCOMPARE(ProgressWin(), w); // at most one window
    }

    // Saving and restoring put the window 50 pixels right of and 150 below
    // the main window's corner, under their own titles.
    void placedAndTitledBySaveAndRestore()
    {
        using namespace SaveRestoreTest;
        ConfigFolder folder;
        resetState(folder.folder());
        // With the main window at (120, 80), the expected position computed from its pos() below
        // is (170, 230).
        Window1()->move(120, 80);
        // The rig runs on the Pty link fixture; rig.ok must hold before anything is saved or
        // restored.
        Rig rig{LinkFixture::Pty};
        QVERIFY(rig.ok);
        Answers answers;
        // The save-as answer names a file inside the test folder, so Save writes there.
        answers.saveAs = folder.pathOf(QStringLiteral("placed.ZP4Config"));
        install(answers);
        const QPoint expected = Window1()->pos() + QPoint(50, 150);

        // Saving, in trace mode so the window stays for the user at the end.
        Globals::m_TraceMode = true;
        // Trace mode keeps the window open after Save returns, so its title and position can still
        // be read. It is switched off again before the restore.
        QVERIFY(SaveRestoreZP4Config::Save());
        ProgressWinClass *saving = ProgressWinClass::openWindow();
        QVERIFY(saving);
        QCOMPARE(saving->windowTitle(), QStringLiteral("Saving ZP4 Configuration"));
        QCOMPARE(saving->pos(), expected);
        saving->CloseIt->click();
        flushDeletes();
        Globals::m_TraceMode = false;

        // Restoring that file: looked at while the power-cycle notice is up.
        answers.open = answers.saveAs;
        QString title;
        QPoint at;
        // The replaced exec hook reads the progress window whenever any dialog runs modally during
        // Restore. It accepts that dialog so Restore can go on.
        Modal::hooks().exec = [&](QDialog *) {
            if (ProgressWinClass *progress = ProgressWinClass::openWindow()) {
                title = progress->windowTitle();
                at = progress->pos();
            }
            return int(QDialog::Accepted);
        };
        QVERIFY(SaveRestoreZP4Config::Restore());
        QCOMPARE(title, QStringLiteral("Restoring Configuration"));
        QCOMPARE(at, expected);

        // A FIFO chosen as the file to restore: refused at once, with its
        // reason, the progress window closed and nothing sent to the radio.
        const QString fifo = folder.pathOf(QStringLiteral("pipe.ZP4Config"));
        // mkfifo returns 0 on success; mode 0600 lets only the owner read and write.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        answers.open = fifo;
        // Clearing the recorded boxes and the radio's command log leaves only what this restore
        // produces.
        answers.boxes.clear();
        rig.link.radio.clearLog();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!SaveRestoreZP4Config::Restore());
        // Opening a FIFO for reading blocks until a writer appears. Returning within 5 seconds
        // therefore shows that Restore refused the file without waiting on it.
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(answers.boxes.size(), 1);
        QVERIFY(answers.boxes.first().contains(QStringLiteral("not a regular file")));
        // No command text containing "EW" reached the radio.
        QVERIFY(!rig.link.radio.commands().join().contains("EW"));
        QVERIFY(!ProgressWinClass::openWindow());
        // Globals::reset undoes the trace-mode and other global changes before the next test.
        Globals::reset();
    }

    void newLineIsLastAndInView_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("three lines") << 3;
        // 80 lines exceed what the log shows at once, so the view has to scroll for each new line.
        QTest::newRow("more than the log shows") << 80;
    }
    void newLineIsLastAndInView()
    {
        QFETCH(int, count);
        ProgressWinClass *w = ProgressWin();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (int i = 1; i <= count; ++i) {
            // The markup is logged as typed and comes back unchanged, so the log takes plain text.
            ProgressWin()->SetActivityLog(QStringLiteral("line %1 <b>plain</b>").arg(i));
            QCOMPARE(lines(w).last(), QStringLiteral("line %1 <b>plain</b>").arg(i));
            QVERIFY2(lastLineVisible(w), qPrintable(QStringLiteral("line %1 out of view").arg(i)));
            // The cursor sits at the very end, after the final line feed, so the next line is
            // appended below.
            QCOMPARE(w->ActivityLog->textCursor().position(), w->ActivityLog->toPlainText().size());
        }
        QCOMPARE(lines(w).size(), count);
        ProgressWin()->SetActivityLog(QString()); // an empty text adds an empty line
        QCOMPARE(lines(w).size(), count + 1);
        QCOMPARE(lines(w).last(), QString());
    }

    void setActivityLogLetsEventsRun()
    {
        bool ran = false;
        // A zero-delay timer fires only when events are processed, so ran being true right after
        // SetActivityLog shows that it runs the event loop.
        QTimer::singleShot(0, [&] { ran = true; });
        ProgressWin()->SetActivityLog(QStringLiteral("x"));
        QVERIFY(ran);
    }

    void traceEndingAndTakeOver()
    {
        // Two lines run the bar to 512 of 1024 before TraceEnding resets it.
        traceRun({QStringLiteral("Reading bank 0"), QStringLiteral("Reading bank 1")});
        ProgressWinClass *w = ProgressWinClass::openWindow();
        QVERIFY(w);
        QVERIFY(w->CloseIt->isEnabled());
        // After TraceEnding the bar reads full on a scale of 100, Close is enabled and the trace
        // line is last.
        QCOMPARE(w->ProgressBar1->maximum(), 100);
        QCOMPARE(w->ProgressBar1->value(), 100);
        QCOMPARE(lines(w).last(), kTraceLine);

        // The next operation takes the window over and appends below.
        ProgressWin()->BeginOperation();
        QCOMPARE(ProgressWin(), w);
        // Taking over disables Close again and keeps the earlier log.
        QVERIFY(!w->CloseIt->isEnabled());
        ProgressWin()->SetActivityLog(QStringLiteral("Writing bank 0"));
        QCOMPARE(lines(w), (QStringList{QStringLiteral("Reading bank 0"), QStringLiteral("Reading bank 1"),
                                        kTraceLine, QStringLiteral("Writing bank 0")}));

        // The operation's own close ends the window; the next use builds a new one.
        ProgressWin()->close();
        QVERIFY(!ProgressWinClass::openWindow());
        QVERIFY(ProgressWin() != nullptr);
        // The new window starts with an empty log and Close disabled.
        QCOMPARE(ProgressWin()->ActivityLog->toPlainText(), QString());
        QVERIFY(!ProgressWin()->CloseIt->isEnabled());
    }

    void userCannotCloseDuringAnOperation()
    {
        traceRun({QStringLiteral("first run")});
        QPointer<ProgressWinClass> w(ProgressWinClass::openWindow());
        QVERIFY(QTest::qWaitForWindowExposed(w));

        ProgressWin()->BeginOperation(); // takes over the trace window
        w->CloseIt_Action();             // a press that slipped through
        pressCloseBox(w);                // the window manager's close
        flushDeletes();
        // Neither the direct call nor the close box closes the window while the operation runs,
        // and it survives the flush of deletions.
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(ProgressWinClass::openWindow(), w.data());
        ProgressWin()->SetActivityLog(QStringLiteral("still here"));
        QCOMPARE(lines(w).last(), QStringLiteral("still here"));

        // At the end of a trace run "Close" closes it.
        ProgressWin()->TraceEnding();
        // TraceEnding enables Close, and a click then closes and deletes the window.
        QTest::mouseClick(w->CloseIt, Qt::LeftButton);
        flushDeletes();
        QVERIFY(w.isNull());
        QVERIFY(!ProgressWinClass::openWindow());
    }

    void ctrlKeys_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allSelected");
        const QString all = QStringLiteral("alpha\nbeta\n");
        const int ctrl = int(Qt::ControlModifier);
        // Ctrl+A, with or without Shift, selects the whole log without touching the clipboard.
        QTest::newRow("Ctrl+A") << false << int(Qt::Key_A) << ctrl << "before" << all << true;
        QTest::newRow("Ctrl+Shift+A") << false << int(Qt::Key_A) << (ctrl | int(Qt::ShiftModifier)) << "before" << all << true;
        // Ctrl+C copies only a selection; with none, the clipboard keeps "before".
        QTest::newRow("Ctrl+C selection") << true << int(Qt::Key_C) << ctrl << "beta" << all << false;
        QTest::newRow("Ctrl+C nothing") << false << int(Qt::Key_C) << ctrl << "before" << all << false;
        // Ctrl+X removes the selected "beta" and copies it, leaving "alpha\n\n" even though the
        // log is read-only.
        QTest::newRow("Ctrl+X selection") << true << int(Qt::Key_X) << ctrl << "beta" << "alpha\n\n" << false;
        QTest::newRow("Ctrl+X nothing") << false << int(Qt::Key_X) << ctrl << "before" << all << false;
        // Paste, undo, Delete and plain letters change neither the log nor the clipboard.
        QTest::newRow("Ctrl+V") << true << int(Qt::Key_V) << ctrl << "before" << all << false;
        QTest::newRow("Ctrl+Z") << true << int(Qt::Key_Z) << ctrl << "before" << all << false;
        QTest::newRow("Delete alone") << true << int(Qt::Key_Delete) << 0 << "before" << all << false;
        QTest::newRow("letter alone") << true << int(Qt::Key_Q) << 0 << "before" << all << false;
    }
    void ctrlKeys()
    {
        QFETCH(bool, select);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(QString, clipboard);
        QFETCH(QString, text);
        QFETCH(bool, allSelected);
        ProgressWinClass *w = ProgressWin();
        fillLog(w, select);
        w->ActivityLog->setFocus();
        QTest::keyClick(w->ActivityLog, Qt::Key(key), Qt::KeyboardModifiers(mods));
        QCOMPARE(w->ActivityLog->toPlainText(), text);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
        // selectedText writes each line break as one character, so when all of "alpha\nbeta\n" is
        // selected its length equals the 11 characters of the plain text. An empty log never
        // counts as all selected.
        QCOMPARE(w->ActivityLog->textCursor().selectedText().size() == text.size() && !text.isEmpty(),
                 allSelected);
    }

    void contextMenu_data()
    {
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("states");
        const QString all = QStringLiteral("alpha\nbeta\n");
        // Copy, Cut and Delete are enabled only when text is selected. Delete removes the
        // selection without touching the clipboard, and dismissing the menu changes nothing.
        QTest::newRow("no selection") << false << QString() << "before" << all << "Copy:off Cut:off Delete:off";
        QTest::newRow("Copy") << true << "Copy" << "beta" << all << "Copy:on Cut:on Delete:on";
        QTest::newRow("Cut") << true << "Cut" << "beta" << "alpha\n\n" << "Copy:on Cut:on Delete:on";
        QTest::newRow("Delete") << true << "Delete" << "before" << "alpha\n\n" << "Copy:on Cut:on Delete:on";
        QTest::newRow("dismissed") << true << QString() << "before" << all << "Copy:on Cut:on Delete:on";
    }
    void contextMenu()
    {
        QFETCH(bool, select);
        QFETCH(QString, choice);
        QFETCH(QString, clipboard);
        QFETCH(QString, text);
        QFETCH(QString, states);
        ProgressWinClass *w = ProgressWin();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        fillLog(w, select);
        QStringList enabled;
        // The handler is called directly with a global position, as a right click inside the
        // window would give.
        w->ActivityLog_ContextMenu(w->mapToGlobal(QPoint(100, 100)));
        // The menu is open once the handler has returned: it waits for nothing.
        chooseFromOpenMenu(choice, &enabled);
        // QTRY_VERIFY keeps processing events until the popup is gone or the timeout expires,
        // since the menu may close only after the action runs.
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(enabled.join(QLatin1Char(' ')), states);
        QCOMPARE(w->ActivityLog->toPlainText(), text);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
    }
};

QTEST_MAIN(TestProgressWin)
#include "tst_progresswin.moc"
