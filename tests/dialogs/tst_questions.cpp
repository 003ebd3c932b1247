// The two question windows: Yes/Cancel and unsaved changes.
#include "DialogTestSupport.h"

#include "app/Window1.h"
#include "dialogs/MessageChoice.h"
#include "dialogs/MyYesWindow.h"
#include "link/Globals.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

using namespace DialogTest;

namespace {
// Act names the ways a test answers a question window. NoAnswer does nothing, so the callback
// returns with the dialog still open.
enum class Act { Yes, Cancel, Escape, Return, CloseBox, NoAnswer };
}
// Q_DECLARE_METATYPE lets Act serve as a QTest data column type, as addColumn<Act> requires.
Q_DECLARE_METATYPE(Act)

class TestQuestions : public QObject {
    Q_OBJECT
private:
    // Runs `act` on the open dialog; the dialog's button names are the same
    // in both windows.
    static void perform(QDialog *dialog, Act act)
    {
        // Keys go through pressKey and the close box through pressCloseBox, while the two buttons
        // are clicked with the mouse.
        switch (act) {
        case Act::Yes:
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("YesButton")), Qt::LeftButton);
            break;
        case Act::Cancel:
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("CancelButton")), Qt::LeftButton);
            break;
        case Act::Escape:
            pressKey(dialog, Qt::Key_Escape);
            break;
        case Act::Return:
            pressKey(dialog, Qt::Key_Return);
            break;
        case Act::CloseBox:
            pressCloseBox(dialog);
            break;
        case Act::NoAnswer:
            break; // the modal run ends without any answer
        }
    }

private slots:
    void init()
    {
        TestHooks::install();
        Globals::reset();
        // Both answer fields on the main window are reset so each test sees only what its own
        // question wrote.
        Window1()->m_MyYesWindowResponse = false;
        Window1()->m_ChoicePressed = 0;
    }
    void cleanup() { flushDeletes(); }

    void yesWindowAnswers_data()
    {
        QTest::addColumn<Act>("act");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Yes") << Act::Yes << true;
        QTest::newRow("Cancel") << Act::Cancel << false;
        QTest::newRow("Esc") << Act::Escape << false;
        QTest::newRow("close box") << Act::CloseBox << false;
        QTest::newRow("hook returns without answer") << Act::NoAnswer << false;
    }
    void yesWindowAnswers()
    {
        QFETCH(Act, act);
        QFETCH(bool, expected);
        Window1()->m_MyYesWindowResponse = true; // left over from an earlier question
        MyYesWindowClass *window = MyYesWindow();
        QCOMPARE(Window1()->m_MyYesWindowResponse, false); // every question starts unanswered
        window->LabelText->setText(QStringLiteral("The folder path entered does not exist\nDo you want to create this folder?"));
        // Markup in the second label should show as typed, which yesWindowForm checks through the
        // plain text format.
        MyYesWindow()->LabelText2->setText(QStringLiteral("/tmp/<b>x</b>"));
        // Setting the labels through repeated MyYesWindow() calls works because it returns the
        // window that is already open.
        QCOMPARE(MyYesWindow(), window);

        answerModal([&](QDialog *dialog) { perform(dialog, act); });
        // The guard is taken before ShowModal so that its nullness after the flush shows the
        // window was deleted.
        QPointer<MyYesWindowClass> guard(window);
        MyYesWindow()->ShowModal();
        // Only Yes writes true; Cancel, Escape, the close box and an unanswered run all leave
        // false.
        QCOMPARE(Window1()->m_MyYesWindowResponse, expected);
        flushDeletes();
        QVERIFY(guard.isNull()); // closed windows are gone

        // The next question is a new window that starts with False.
        QVERIFY(MyYesWindow() != nullptr);
        QCOMPARE(Window1()->m_MyYesWindowResponse, false);
        MyYesWindow()->close();
    }

    // The real modal loop (no test hook): answered from inside it, and the
    // window is gone when ShowModal returns.
    void realModalLoop_data()
    {
        QTest::addColumn<bool>("yesWindow");
        QTest::newRow("Yes/Cancel, Yes") << true;
        QTest::newRow("unsaved changes, close box") << false;
    }
    void realModalLoop()
    {
        QFETCH(bool, yesWindow);
        // Clearing the exec hook makes ShowModal run the real modal loop.
        Modal::hooks().exec = nullptr;
        bool wasModal = false;
        // A zero-delay timer fires once that loop processes events. The answer therefore comes
        // from inside the modal run, and the active modal widget is the question window.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            wasModal = true;
            perform(dialog, yesWindow ? Act::Yes : Act::CloseBox);
        });
        QPointer<QDialog> window;
        if (yesWindow) {
            window = MyYesWindow();
            MyYesWindow()->ShowModal();
            QCOMPARE(Window1()->m_MyYesWindowResponse, true);
        } else {
            window = MessageChoice();
            MessageChoice()->ShowModal();
            // The unsaved-changes close box answers 1, the same as Cancel.
            QCOMPARE(Window1()->m_ChoicePressed, qint64(1));
        }
        QVERIFY(wasModal);
        // No flushDeletes runs before this check, so the window must already be deleted when
        // ShowModal returns.
        QVERIFY(window.isNull());
    }

    void yesWindowReturnAnswersNothing()
    {
        bool stillOpen = false;
        answerModal([&](QDialog *dialog) {
            // Return leaves the window open and unanswered because neither button is default, as
            // yesWindowForm checks.
            pressKey(dialog, Qt::Key_Return);
            stillOpen = dialog->isVisible();
            perform(dialog, Act::Yes);
        });
        MyYesWindow()->ShowModal();
        QVERIFY(stillOpen);
        QCOMPARE(Window1()->m_MyYesWindowResponse, true);
    }

    void yesWindowForm()
    {
        MyYesWindowClass *window = MyYesWindow();
        answerModal([&](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QString());
            auto *bar = dialog->findChild<QMenuBar *>(QStringLiteral("MenuBar1"));
            QVERIFY(bar);
            QVERIFY(bar->isVisible()); // the shared menu bar stays while open
            QStringList menus;
            for (QAction *menu : bar->actions())
                menus << menu->text();
            // The shared bar offers exactly these four menus, in this order.
            QCOMPARE(menus, QStringList({"File", "View", "Window", "Help"}));
            QCOMPARE(window->YesButton->size(), QSize(80, 20));
            QCOMPARE(window->CancelButton->size(), QSize(80, 20));
            QVERIFY(!window->YesButton->isDefault() && !window->CancelButton->isDefault());
            QVERIFY(window->LabelText->font().bold());
            QCOMPARE(window->LabelText->font().pixelSize(), 14);
            QCOMPARE(window->LabelText2->textFormat(), Qt::PlainText);
            QCOMPARE(window->LabelText->textFormat(), Qt::PlainText);
            QVERIFY(!window->Canvas1->pixmap().isNull());

            // Resizing moves the buttons with the bottom edge only.
            const QRect label = window->LabelText->geometry();
            dialog->resize(600, 245);
            // At height 245 the buttons sit at y 217, their 20-pixel height ending 8 pixels above
            // the bottom edge, with Yes at x 318 and Cancel at x 410.
            QCOMPARE(window->YesButton->geometry(), QRect(318, 217, 80, 20));
            QCOMPARE(window->CancelButton->geometry(), QRect(410, 217, 80, 20));
            QCOMPARE(window->LabelText->geometry(), label);
            perform(dialog, Act::Cancel);
        });
        window->ShowModal();
    }

    // Focus starts on Cancel and returns there whenever the window is activated again, even after
    // the user moved it to Yes.
    void yesWindowFocusReturnsToCancel()
    {
        answerModal([&](QDialog *dialog) {
            auto *yes = dialog->findChild<QPushButton *>(QStringLiteral("YesButton"));
            auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("CancelButton"));
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QCOMPARE(dialog->focusWidget(), cancel);
            yes->setFocus();
            QCOMPARE(dialog->focusWidget(), yes);
            // The user switches to another window and back.
            QWidget other;
            // The other window lives only until the callback ends, which is long enough to take
            // activation away from the dialog.
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QVERIFY(!dialog->isActiveWindow());
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QCOMPARE(dialog->focusWidget(), cancel);
            perform(dialog, Act::Cancel);
        });
        MyYesWindow()->ShowModal();
    }

    void choiceAnswers_data()
    {
        QTest::addColumn<Act>("act");
        QTest::addColumn<qint64>("expected");
        // Only Yes answers 0; every other way out answers 1.
        QTest::newRow("Yes") << Act::Yes << qint64(0);
        QTest::newRow("Cancel") << Act::Cancel << qint64(1);
        // The close box keeps the user's edits: it answers Cancel.
        QTest::newRow("close box") << Act::CloseBox << qint64(1);
        // init set the choice to 0, so reading 1 here means the window itself wrote 1 when the run
        // ended without a button press.
        QTest::newRow("hook returns without answer") << Act::NoAnswer << qint64(1);
    }
    void choiceAnswers()
    {
        QFETCH(Act, act);
        QFETCH(qint64, expected);
        QPointer<MessageChoiceClass> window(MessageChoice());
        answerModal([&](QDialog *dialog) { perform(dialog, act); });
        MessageChoice()->ShowModal();
        QCOMPARE(Window1()->m_ChoicePressed, expected);
        flushDeletes();
        QVERIFY(window.isNull());
    }

    void choiceKeysAnswerNothing_data()
    {
        QTest::addColumn<Act>("act");
        QTest::newRow("Return") << Act::Return;
        QTest::newRow("Esc") << Act::Escape;
    }
    void choiceKeysAnswerNothing()
    {
        QFETCH(Act, act);
        Window1()->m_ChoicePressed = 7; // marks "not written"
        bool stillOpen = false;
        qint64 afterKey = -1;
        answerModal([&](QDialog *dialog) {
            // Whichever button has the focus, the key does nothing.
            for (const char *name : {"YesButton", "CancelButton"}) {
                dialog->findChild<QPushButton *>(QLatin1String(name))->setFocus();
                // Each key is sent twice, once for each focused button, and the window must still
                // be open after both.
                perform(dialog, act);
            }
            stillOpen = dialog->isVisible();
            afterKey = Window1()->m_ChoicePressed;
            perform(dialog, Act::Yes);
        });
        MessageChoice()->ShowModal();
        QVERIFY(stillOpen);
        // The marker 7 surviving both keys shows that neither key wrote an answer; the final Yes
        // then writes 0.
        QCOMPARE(afterKey, qint64(7));
        QCOMPARE(Window1()->m_ChoicePressed, qint64(0));
    }

    void choiceForm()
    {
        MessageChoiceClass *window = MessageChoice();
        answerModal([&](QDialog *dialog) {
            // The window is fixed at 296 by 119, with Cancel on the left at x 98 and Yes to its
            // right at x 196.
            QCOMPARE(dialog->size(), QSize(296, 119));
            QCOMPARE(dialog->minimumSize(), dialog->maximumSize()); // not resizable
            QCOMPARE(dialog->windowTitle(), QString());
            QVERIFY(!dialog->findChild<QMenuBar *>());
            QCOMPARE(window->YesButton->geometry(), QRect(196, 86, 80, 20));
            QCOMPARE(window->CancelButton->geometry(), QRect(98, 86, 80, 20));
            QCOMPARE(window->MessageText->text(),
                     QStringLiteral("You have unsaved changes. Do you really want to leave?"));
            QVERIFY(!window->Canvas1->pixmap().isNull());
            perform(dialog, Act::Cancel);
        });
        window->ShowModal();
        // Pressing Cancel inside the callback leaves the answer at 1.
        QCOMPARE(Window1()->m_ChoicePressed, qint64(1));
    }
};

QTEST_MAIN(TestQuestions)
#include "tst_questions.moc"
