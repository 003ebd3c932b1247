// Tab change, the main window's keys on the activity log and the terminal,
// and the message box that does not block.
#include "app/Window1.h"
#include "dialogs/MyMsgBoxWin.h"
#include "support/TestHooks.h"

#include <QClipboard>
#include <QtTest>

// Drives one real Window1Class, built in initTestCase with test hooks installed, through its tab
// handler, its key handler and its message box. All tests share this window, so each one sets the
// firmware status, tab, focus and text it depends on before acting. SelectTab reaches
// TabPanel1_Change whether or not the tab changes, SelectText sets a cursor range in a text edit,
// and OpenBoxes collects the message boxes now shown. Globals such as m_FirmwareStatus and
// m_TabPanel are the shared state the window reads and writes.
class TestTabs : public QObject {
    Q_OBJECT
    Window1Class *w = nullptr;

    // Only visible boxes count, because a closed box may still exist as a top-level widget.
    static QList<MyMsgBoxWinClass *> OpenBoxes()
    {
        QList<MyMsgBoxWinClass *> open;
        const auto all = QApplication::topLevelWidgets();
        for (QWidget *widget : all)
            if (auto *box = dynamic_cast<MyMsgBoxWinClass *>(widget); box && box->isVisible())
                open << box;
        return open;
    }
    void SelectTab(int tab)
    {
        // Setting the index already shown emits no currentChanged, so the handler is called
        // directly to give both cases the same effect.
        if (w->TabPanel1->currentIndex() == tab)
            w->TabPanel1_Change();
        else
            w->TabPanel1->setCurrentIndex(tab);
    }
    static void SelectText(QTextEdit *edit, int from, int to)
    {
        QTextCursor cursor(edit->document());
        cursor.setPosition(from);
        // The anchor stays at from and the position moves to to; equal values leave no selection.
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }

private slots:
    void initTestCase()
    {
        // Hooks and globals are set up before Window1 builds, so the window starts from known
        // state.
        TestHooks::install();
        Globals::reset();
        w = Window1();
        w->show();
        QApplication::setActiveWindow(w);
        // Focus checks and key clicks need the window to be active.
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    void cleanupTestCase() { delete Window1Class::instance(); }

    // Only "Main" in any letter case enables the macro buttons. A trailing blank, an empty status
    // or any other status disables them.
    void commandTesterTabFollowsTheFirmwareStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("main");
        QTest::newRow("Main") << QStringLiteral("Main") << true;
        QTest::newRow("MAIN") << QStringLiteral("MAIN") << true;
        QTest::newRow("main") << QStringLiteral("main") << true;
        QTest::newRow("BootLoader") << QStringLiteral("BootLoader") << false;
        QTest::newRow("Unknown") << QStringLiteral("Unknown") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("Main with a blank") << QStringLiteral("Main ") << false;
    }
    void commandTesterTabFollowsTheFirmwareStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, main);
        // Start from the opposite state, focus on the Port tab.
        SelectTab(0);
        // The buttons start in the opposite state, so a passing compare shows that the handler
        // changed them.
        for (QPushButton *b : w->CommandMacroButton)
            b->setEnabled(!main);
        // The tab bar stays in view, so the focus can stay there.
        w->TabPanel1->tabBar()->setFocus();
        Globals::m_FirmwareStatus = status;
        SelectTab(3);
        QCOMPARE(Globals::m_TabPanel, qint64(3));
        for (QPushButton *b : w->CommandMacroButton)
            QCOMPARE(b->isEnabled(), main);
        // On Main the focus moves to the command field; otherwise it stays on the tab bar.
        if (main)
            QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->TesterField));
        else
            QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->TabPanel1->tabBar()));
    }

    void selectingTheSameTabAgainRunsTheHandler()
    {
        // Code that selects the tab already shown calls the handler itself.
        SelectTab(3);
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        QSignalSpy changed(w->TabPanel1, &QTabWidget::currentChanged);
        SelectTab(3);
        // No currentChanged was emitted, so the enabled button shows that the direct handler call
        // did the work.
        QCOMPARE(changed.count(), 0);
        QVERIFY(w->CommandMacroButton[15]->isEnabled());
    }

    void otherTabs()
    {
        SelectTab(3);
        w->TesterField->setFocus();
        SelectTab(1);
        QCOMPARE(Globals::m_TabPanel, qint64(1));
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->StatusField));
        // On tabs 0 and 2 the buttons stay enabled despite BootLoader, so only tab 3 updates them.
        for (int tab : {0, 2}) {
            Globals::m_FirmwareStatus = QStringLiteral("BootLoader");
            for (QPushButton *b : w->CommandMacroButton)
                b->setEnabled(true);
            SelectTab(tab);
            QCOMPARE(Globals::m_TabPanel, qint64(tab));
            QVERIFY(w->CommandMacroButton[0]->isEnabled());
        }
    }

    void keysOnTheActivityLog()
    {
        SelectTab(1);
        w->StatusField->setPlainText(QStringLiteral("10:00:00 first line\n10:00:01 second line\n"));
        QApplication::clipboard()->clear();
        // Ctrl+A selects everything.
        QTest::keyClick(w->StatusField, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w->StatusField->textCursor().selectedText().size(), w->StatusField->toPlainText().size());
        // Ctrl+X copies and removes the selection, although the log is read-only.
        SelectText(w->StatusField, 0, 9);
        QTest::keyClick(w->StatusField, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10:00:00 "));
        QVERIFY(w->StatusField->toPlainText().startsWith(QStringLiteral("first line\n")));
        // Nothing selected: nothing removed.
        const QString text = w->StatusField->toPlainText();
        // A collapsed cursor at 3 gives an empty selection, so Ctrl+X changes nothing.
        SelectText(w->StatusField, 3, 3);
        QTest::keyClick(w->StatusField, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(w->StatusField->toPlainText(), text);
        // Without Ctrl the window's handler does nothing.
        SelectText(w->StatusField, 0, 5);
        QTest::keyClick(w->StatusField, Qt::Key_X);
        QCOMPARE(w->StatusField->toPlainText(), text);
    }

    void keysOnTheTerminal()
    {
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        SelectTab(3);
        QCOMPARE(w->focusWidget(), static_cast<QWidget *>(w->TesterField));
        w->TesterTermField->setPlainText(QStringLiteral("FA00014060000;\nRV01.07;"));
        w->TesterField->setText(QStringLiteral("I;"));
        // A key the command field takes is the field's alone: the terminal
        // stays as it was.
        QTest::keyClick(w->TesterField, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w->TesterField->selectedText(), QStringLiteral("I;"));
        QVERIFY(!w->TesterTermField->textCursor().hasSelection());
        // With the focus on a button, the window acts on the terminal and
        // passes the key on.
        QWidget *button = w->CommandMacroButton[0];
        button->setFocus();
        QTest::keyClick(button, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w->TesterTermField->textCursor().selectedText().size(), w->TesterTermField->toPlainText().size());
        // Ctrl+Shift+A acts as Ctrl+A.
        SelectText(w->TesterTermField, 0, 0);
        QTest::keyClick(button, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(w->TesterTermField->textCursor().hasSelection());
        // Ctrl+C copies the terminal's selection.
        SelectText(w->TesterTermField, 15, 23);
        QTest::keyClick(button, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("RV01.07;"));
    }

    void keysElsewhereDoNothing()
    {
        SelectTab(0);
        w->StatusField->setPlainText(QStringLiteral("log"));
        w->TesterTermField->setPlainText(QStringLiteral("term"));
        SelectText(w->StatusField, 0, 0);
        SelectText(w->TesterTermField, 0, 0);
        w->RefreshPortButton->setFocus();
        QTest::keyClick(w->RefreshPortButton, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!w->StatusField->textCursor().hasSelection());
        QVERIFY(!w->TesterTermField->textCursor().hasSelection());
        // The handler never consumes a key.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
        Globals::m_TabPanel = 3;
        // Even with m_TabPanel set to 3 and the terminal selected, the handler returns false, so
        // the key is passed on.
        QCOMPARE(w->Event_KeyDown(&key), false);
        QVERIFY(w->TesterTermField->textCursor().hasSelection());
    }

    void oneMessageBoxShowsTheLatestMessage()
    {
        QVERIFY(OpenBoxes().isEmpty());
        w->MyMsgBox(QStringLiteral("ZP4 is not responding."));
        // The second call reuses the open box rather than opening another.
        w->MyMsgBox(QStringLiteral("Unable to open serial port <b>ttyS0</b>"));
        QCOMPARE(OpenBoxes().size(), 1);
        MyMsgBoxWinClass *box = OpenBoxes().first();
        QCOMPARE(box->MyMsgBoxText->text(), QStringLiteral("Unable to open serial port <b>ttyS0</b>"));
        // Plain text format shows the <b> tags literally instead of rendering them.
        QCOMPARE(box->MyMsgBoxText->textFormat(), Qt::PlainText);
        // After the box closes the next message gets a new one.
        box->close();
        // Lets the event loop handle the close before the boxes are counted.
        QTest::qWait(1);
        QVERIFY(OpenBoxes().isEmpty());
        // An empty message still opens a box, with empty text.
        w->MyMsgBox(QString());
        QCOMPARE(OpenBoxes().size(), 1);
        QCOMPARE(OpenBoxes().first()->MyMsgBoxText->text(), QString());
        OpenBoxes().first()->close();
    }
};

QTEST_MAIN(TestTabs)
#include "tst_tabs.moc"
