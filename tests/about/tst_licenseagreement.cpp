/*
 * Tests the licence agreement window that is run modally: its texts and layout, how Yes, No and
 * the close box leave Window1()->m_Agree, that Return, Enter and Escape answer nothing, and how a
 * missing or oversized License.rtf is reported with a message and a quit code of 1. Each modal
 * test goes through runModal, which queues its checks with a zero-delay timer so they run inside
 * the window's modal loop. The installed hook runs that loop for at most 5 seconds and stores the
 * dialog's result in lastResult, with -1 when it timed out. Each test starts with m_Agree false
 * and lastResult at 0.
 */
#include "AboutFixture.h"

#include "about/BusyWheel.h"
#include "about/LicenseAgreement.h"
#include "app/Window1.h"
#include "support/HangGuard.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

using namespace AboutTest;

class TestLicenseAgreement : public QObject {
    Q_OBJECT
private:
    HelpFolder *m_help = nullptr;

    // Runs the agreement modally; `during` runs once the modal loop is up.
    void runModal(const std::function<void(LicenseAgreementClass *)> &during)
    {
        // The zero-delay timer is queued before ShowModal, so it fires from within the modal loop;
        // queued after ShowModal, it would run only once the window had closed.
        LicenseAgreementClass *agreement = LicenseAgreement();
        QVERIFY(agreement);
        // The guard keeps `during` from running on a window deleted before the timer fires.
        QPointer<LicenseAgreementClass> guard(agreement);
        QTimer::singleShot(0, agreement, [guard, during] {
            if (guard)
                during(guard.data());
        });
        agreement->ShowModal();
    }

private slots:
    void initTestCase() { m_help = new HelpFolder; }
    void cleanupTestCase() { delete m_help; }
    void init()
    {
        Globals::reset();
        Globals::appHelpFolder = m_help->path;
        // m_Agree starts false, so the expected value comes only from each test's own data row.
        Window1()->m_Agree = false;
        installHooks();
        // Reset so a -1 left by an earlier timeout cannot decide this test.
        lastResult() = 0;
    }
    void cleanup()
    {
        closeOpenWindows<LicenseAgreementClass>();
        flushDeletes();
    }

    void windowAndTexts()
    {
        LicenseAgreementClass *a = LicenseAgreement();
        QCOMPARE(a->windowTitle(), QStringLiteral("Software License Agreement"));
        QCOMPARE(a->size(), QSize(765, 503));
        QCOMPARE(a->windowModality(), Qt::ApplicationModal);
        QCOMPARE(a->StaticText1->text(),
                 QStringLiteral("Please read the following License Agreement.  Scroll down to see the rest of the agreement."));
        QCOMPARE(a->StaticText2->text(),
                 QStringLiteral("Do you accept all the terms of the preceding License Agreement?  If you choose No, "
                                "the program will close.  To use this software, you must accept this agreement."));
        QCOMPARE(a->PushButton1->text(), QStringLiteral("Yes"));
        QCOMPARE(a->PushButton2->text(), QStringLiteral("No"));
        for (QPushButton *b : {a->PushButton1, a->PushButton2}) {
            QCOMPARE(b->size(), QSize(80, 25));
            QVERIFY(!b->isDefault());
            QVERIFY(!b->autoDefault());
        }
        // kill stays false while the licence loads; missingLicence expects it true.
        QVERIFY(!a->kill);
        QVERIFY(a->ProgressWheel1->isHidden());
        QVERIFY(a->TextArea1->isReadOnly());
        const QString text = a->TextArea1->toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("ZP4 Utility Software License Agreement")));
        // A cursor's charFormat is that of the character before it, so position 1 checks the first
        // character, the bold heading.
        QTextCursor first(a->TextArea1->document());
        first.setPosition(1);
        QCOMPARE(first.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(LicenseAgreement(), a);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("agreedBefore");
        QTest::addColumn<bool>("agreedAfter");
        QTest::addColumn<bool>("delayed");
        // delayed: the window is still visible right after the press and closes at least 200 ms
        // later; the close box ends it at once.
        QTest::newRow("yes") << "yes" << false << true << true;
        QTest::newRow("yes twice") << "yes twice" << false << true << true;
        QTest::newRow("no") << "no" << false << false << true;
        // A No or a close after an earlier yes leaves m_Agree true.
        QTest::newRow("no keeps an earlier yes") << "no" << true << true << true;
        QTest::newRow("close box") << "close" << false << false << false;
        QTest::newRow("close box keeps an earlier yes") << "close" << true << true << false;
    }
    void answers()
    {
        QFETCH(QString, action);
        QFETCH(bool, agreedBefore);
        QFETCH(bool, agreedAfter);
        QFETCH(bool, delayed);
        Window1()->m_Agree = agreedBefore;
        QElapsedTimer clock;
        bool openAfterPress = false;
        runModal([&](LicenseAgreementClass *a) {
            clock.start();
            if (action.startsWith(QLatin1String("yes")))
                a->PushButton1->click();
            else if (action == QLatin1String("no"))
                a->PushButton2->click();
            else
                a->close();
            // Read straight after the press; in delayed rows the window must still be showing.
            openAfterPress = a->isVisible();
            if (action == QLatin1String("yes twice")) {
                // A second Yes 100 ms into the delay restarts the clock, so the 200 ms check below
                // counts from that second press; a delay that kept running from the first press
                // would fail it.
                QTest::qWait(100);
                a->PushButton1->click();
                clock.start();
            }
        });
        // -1 means the hook's 5-second loop ended without the window finishing.
        QVERIFY2(lastResult() != -1, "the agreement did not close");
        QCOMPARE(openAfterPress, delayed);
        if (delayed)
            QVERIFY2(clock.elapsed() >= 200, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(Window1()->m_Agree, agreedAfter);
        flushDeletes();
        QVERIFY(openWindowsOf<LicenseAgreementClass>().isEmpty());
    }

    void returnAndEscapePressNothing()
    {
        bool stillOpen = false;
        bool timerIdle = false;
        runModal([&](LicenseAgreementClass *a) {
            // Each key goes both to the window and to the Yes button, so neither a default button
            // nor the dialog's own Escape handling can give an answer.
            for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
                QTest::keyClick(a, Qt::Key(key));
                QTest::keyClick(a->PushButton1, Qt::Key(key));
            }
            // 300 ms is more than the 200 ms delay that a press starts, so an open window and an
            // idle Timer1 show that no key began a delayed close.
            QTest::qWait(300);
            stillOpen = a->isVisible();
            timerIdle = !a->Timer1->isActive();
            // No ends the modal run so the test can return; a No leaves m_Agree false.
            a->PushButton2->click();
        });
        QVERIFY(stillOpen);
        QVERIFY(timerIdle);
        QVERIFY(!Window1()->m_Agree);
    }

    void missingLicence_data()
    {
        QTest::addColumn<QString>("how");
        // These rows make License.rtf unreadable in three ways: absent, a directory of that name,
        // or no help folder set at all (an empty path).
        QTest::newRow("missing") << "missing";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("no help folder") << "unset";
    }
    void missingLicence()
    {
        QFETCH(QString, how);
        HelpFolder help(QStringList{QStringLiteral("uhtoc.xml")});
        if (how == QLatin1String("folder"))
            QDir().mkpath(help.file("License.rtf"));
        Globals::appHelpFolder = how == QLatin1String("unset") ? QString() : help.path;
        TestHooks::Recorder &rec = installHooks();
        bool killed = false;
        bool wheelHidden = false;
        bool emptyText = false;
        QElapsedTimer clock;
        clock.start();
        runModal([&](LicenseAgreementClass *a) {
            // Read inside the modal loop: the failed load has set kill, hidden the wheel and left
            // the text empty.
            killed = a->kill;
            wheelHidden = a->ProgressWheel1->isHidden();
            emptyText = a->TextArea1->toPlainText().isEmpty();
            a->PushButton1->click();   // Yes changes nothing now
        });
        QVERIFY(killed);
        QVERIFY(wheelHidden);
        QVERIFY(emptyText);
        // The clock starts before the window is built, so even a failed load keeps the agreement
        // up at least 200 ms.
        QVERIFY(clock.elapsed() >= 200);
        QCOMPARE(rec.boxes.size(), 1);
        // The whole message, with its two lines about the HELP folder, is compared at the end of
        // the recorded text.
        QVERIFY(rec.boxes.first().endsWith(QStringLiteral("|ERROR: File not found! (License.rtf)\n"
                                                          "The HELP folder must be in the same\n"
                                                          "location as the ZP4 Utility app.")));
        // A failed start ends with a non-zero code.
        QCOMPARE(rec.quits, QList<int>{1});
        QVERIFY(!Window1()->m_Agree);
        QVERIFY2(lastResult() != -1, "the modal run did not end");
    }

    // A licence whose paragraph spacing makes it taller than the text layout
    // can handle once froze the program at its first start, close box and
    // all. It is refused with its message and the program ends; pressing
    // the close box at once ends the agreement as a refusal.
    void tallLicenceEndsTheProgram_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("left alone") << false;
        QTest::newRow("close box") << true;
    }
    void tallLicenceEndsTheProgram()
    {
        QFETCH(bool, closeBox);
        HelpFolder help(QStringList{QStringLiteral("uhtoc.xml")});
        // \sb and \sa are RTF spacing in twips, so each of the 3940 paragraphs has 2 × 31680 =
        // 63360 twips, 44 inches, of spacing: about 173,000 inches in all.
        help.write(QStringLiteral("License.rtf"),
                   "{\\rtf1 \\sb31680\\sa31680 \\fs24 " + QByteArray("W\\par\n").repeated(3940));
        Globals::appHelpFolder = help.path;
        TestHooks::Recorder &rec = installHooks();
        HangGuard guard("the agreement with a tall licence");
        bool emptyText = false;
        runModal([&](LicenseAgreementClass *a) {
            emptyText = a->TextArea1->toPlainText().isEmpty();
            if (closeBox)
                a->close();
        });
        // The run must end within the hook's 5 seconds, whether or not the close box was pressed.
        QVERIFY2(lastResult() != -1, "the agreement did not end");
        QVERIFY(emptyText);
        QVERIFY(!Window1()->m_Agree);
        flushDeletes();
        QVERIFY(openWindowsOf<LicenseAgreementClass>().isEmpty());
        // When the close box ends the run at once, only the refusal is checked, not the message or
        // the quit code.
        if (!closeBox) {
            QCOMPARE(rec.boxes.size(), 1);
            QVERIFY(rec.boxes.first().endsWith(QStringLiteral("|ERROR: File too large to show! (License.rtf)")));
            QCOMPARE(rec.quits, QList<int>{1});
        }
    }

    void resizingKeepsTheButtonsInView_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("design") << QSize(765, 503);
        QTest::newRow("smaller") << QSize(500, 300);
        QTest::newRow("larger") << QSize(1300, 900);
    }
    void resizingKeepsTheButtonsInView()
    {
        QFETCH(QSize, size);
        LicenseAgreementClass *a = LicenseAgreement();
        a->resize(size);
        const QRect window(QPoint(0, 0), size);
        // dx and dy are the change from the 765×503 design size. At 500×300, dx = -265 and dy =
        // -203, so Yes sits at (293, 263) and the text area is 470×182.
        const int dx = size.width() - 765;
        const int dy = size.height() - 503;
        QCOMPARE(a->PushButton1->geometry(), QRect(558 + dx, 466 + dy, 80, 25));
        QCOMPARE(a->PushButton2->geometry(), QRect(650 + dx, 466 + dy, 80, 25));
        QVERIFY(window.contains(a->PushButton1->geometry()));
        QVERIFY(window.contains(a->PushButton2->geometry()));
        QCOMPARE(a->TextArea1->geometry(), QRect(15, 35, 735 + dx, 385 + dy));
        // QRect::bottom() is top + height - 1, so at design size the area ends at 419, well above
        // the buttons' top at 466.
        QVERIFY(a->TextArea1->geometry().bottom() < a->PushButton1->geometry().top());
        QCOMPARE(a->StaticText2->geometry(), QRect(42, 432 + dy, 680, 40));
        QCOMPARE(a->StaticText1->geometry(), QRect(42, 7, 680, 20));
        // The buttons lie above the question label, so it never hides them.
        QVERIFY(a->children().indexOf(a->PushButton1) > a->children().indexOf(a->StaticText2));
    }
};

QTEST_MAIN(TestLicenseAgreement)
#include "tst_licenseagreement.moc"
