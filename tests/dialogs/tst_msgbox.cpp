// The program's own message box.
#include "DialogTestSupport.h"

#include "app/Window1.h"
#include "dialogs/MyMsgBoxWin.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

using namespace DialogTest;

class TestMsgBox : public QObject {
    Q_OBJECT
private:
    // What the main window's message routine does.
    static void myMsgBox(const QString &text)
    {
        // Both calls go through MyMsgBoxWin(), so the text is set on the same window that is then
        // shown. Show does not wait for the user.
        MyMsgBoxWin()->MyMsgBoxText->setText(text);
        MyMsgBoxWin()->Show();
    }
    // Counts top-level message boxes that are visible; hidden or closed ones are not counted.
    static int openBoxes()
    {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<MyMsgBoxWinClass *>(w) && w->isVisible())
                ++n;
        return n;
    }

private slots:
    void init() { TestHooks::install(); }
    void cleanup()
    {
        // Any modal widget still open is closed first, then every message box, and deletions are
        // flushed so the next test's MyMsgBoxWin() builds a new window.
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<MyMsgBoxWinClass *>(w))
                w->close();
        flushDeletes();
    }

    void secondMessageReusesTheBox()
    {
        myMsgBox(QStringLiteral("first"));
        MyMsgBoxWinClass *box = MyMsgBoxWin();
        // Waiting until the first box is exposed makes the second message reach a box that is
        // already on screen.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        myMsgBox(QStringLiteral("second"));
        // The same pointer, a single visible box and the replaced text together show that the box
        // is reused rather than stacked.
        QCOMPARE(MyMsgBoxWin(), box);
        QCOMPARE(openBoxes(), 1);
        QCOMPARE(box->MyMsgBoxText->text(), QStringLiteral("second"));
    }

    void formOnceOpen()
    {
        // The markup and the ampersand must appear literally, as the plain text format check below
        // requires.
        myMsgBox(QStringLiteral("<b>not bold markup</b> & /dev/ttyUSB0"));
        MyMsgBoxWinClass *box = MyMsgBoxWin();
        QCOMPARE(box->size(), QSize(382, 137));
        QCOMPARE(box->windowTitle(), QString());
        QVERIFY(!box->findChild<QMenuBar *>());
        QCOMPARE(box->PushButton1->text(), QStringLiteral("OK"));
        QCOMPARE(box->PushButton1->geometry(), QRect(274, 105, 80, 25));
        QCOMPARE(box->MyMsgBoxText->textFormat(), Qt::PlainText); // outside text shows as typed
        // The message label is bold while the OK button is not.
        QVERIFY(box->MyMsgBoxText->font().bold());
        QVERIFY(!box->PushButton1->font().bold());
        QVERIFY(!box->Canvas1->pixmap().isNull());
        QCOMPARE(box->Canvas1->geometry(), QRect(20, 41, 48, 48));
    }

    void resizingLeavesTheControls()
    {
        // QString(200, 'w') with each 'w' replaced by "word " gives 200 words in 1000 characters,
        // long enough to need wrapping.
        myMsgBox(QString(200, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word ")));
        MyMsgBoxWinClass *box = MyMsgBoxWin();
        const QRect canvas = box->Canvas1->geometry();
        const QRect text = box->MyMsgBoxText->geometry();
        const QRect ok = box->PushButton1->geometry();
        // Growing to 700 by 400 and shrinking to 120 by 80 both leave the three controls where
        // they were, so nothing follows the window edges.
        for (const QSize size : {QSize(700, 400), QSize(120, 80)}) {
            box->resize(size);
            QCOMPARE(box->Canvas1->geometry(), canvas);
            QCOMPARE(box->MyMsgBoxText->geometry(), text);
            QCOMPARE(box->PushButton1->geometry(), ok);
        }
        QVERIFY(box->MyMsgBoxText->wordWrap()); // long texts wrap inside the label
        box->resize(10, 10);
        // Asking for 10 by 10 still leaves at least 64 in each direction, so a minimum size stops
        // the shrink.
        QVERIFY(box->width() >= 64 && box->height() >= 64);
    }

    void keysAndButtons_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        // Only Escape closes the box; Return and Enter leave it open.
        QTest::newRow("Esc") << int(Qt::Key_Escape) << true;
        QTest::newRow("Return") << int(Qt::Key_Return) << false;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << false;
    }
    void keysAndButtons()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        myMsgBox(QStringLiteral("hello"));
        QPointer<MyMsgBoxWinClass> box(MyMsgBoxWin());
        box->activateWindow();
        // The box must be the active window for the key press to reach it.
        QVERIFY(QTest::qWaitForWindowActive(box));
        box->PushButton1->setFocus(); // even with "OK" focused, Return does not press it
        pressKey(box, Qt::Key(key));
        QCOMPARE(!box->isVisible(), closes);
        flushDeletes();
        // A closed box is also deleted once deletions are flushed, while an open one survives.
        QCOMPARE(box.isNull(), closes);
    }

    void okAndCloseBoxClose_data()
    {
        QTest::addColumn<bool>("useOk");
        QTest::newRow("OK") << true;
        QTest::newRow("close box") << false;
    }
    void okAndCloseBoxClose()
    {
        QFETCH(bool, useOk);
        myMsgBox(QStringLiteral("hello"));
        QPointer<MyMsgBoxWinClass> box(MyMsgBoxWin());
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // Both the OK button and the close box close the box and lead to its deletion.
        if (useOk)
            QTest::mouseClick(box->PushButton1, Qt::LeftButton);
        else
            pressCloseBox(box);
        flushDeletes();
        QVERIFY(box.isNull());
        // The next message opens a fresh box.
        myMsgBox(QStringLiteral("again"));
        QCOMPARE(MyMsgBoxWin()->MyMsgBoxText->text(), QStringLiteral("again"));
        // The new box is the only visible one.
        QCOMPARE(openBoxes(), 1);
    }

    void modalShowHoldsTheCaller()
    {
        // A box shown without waiting is still open when the restore asks.
        myMsgBox(QStringLiteral("earlier"));
        QPointer<MyMsgBoxWinClass> earlier(MyMsgBoxWin());
        QVERIFY(QTest::qWaitForWindowExposed(earlier));

        bool shownModally = false;
        QString shownText;
        answerModal([&](QDialog *dialog) {
            // This is true only when the dialog handed to the callback is the earlier box and it
            // is still on screen. That means ShowModal reused the open box instead of making
            // another.
            shownModally = dialog == earlier && dialog->isVisible();
            shownText = static_cast<MyMsgBoxWinClass *>(dialog)->MyMsgBoxText->text();
            QTest::mouseClick(static_cast<MyMsgBoxWinClass *>(dialog)->PushButton1, Qt::LeftButton);
        });
        MyMsgBoxWin()->MyMsgBoxText->setText(QStringLiteral("**TURN POWER OFF AND BACK ON**"));
        MyMsgBoxWin()->ShowModal();
        QVERIFY(shownModally);
        QCOMPARE(shownText, QStringLiteral("**TURN POWER OFF AND BACK ON**"));
        // A single history entry containing "exec:MyMsgBoxWinClass" means one modal run for the
        // box.
        QCOMPARE(Modal::history().filter(QStringLiteral("exec:MyMsgBoxWinClass")).size(), 1);
        flushDeletes();
        QVERIFY(earlier.isNull());
        // After OK the reused box is deleted and no message box is left visible.
        QCOMPARE(openBoxes(), 0);
    }
};

QTEST_MAIN(TestMsgBox)
#include "tst_msgbox.moc"
