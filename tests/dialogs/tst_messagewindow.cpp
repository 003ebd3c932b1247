// The new-firmware notice.
#include "DialogTestSupport.h"

#include "app/Window1.h"
#include "dialogs/MessageWindow.h"
#include "link/Globals.h"

#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace DialogTest;

class TestMessageWindow : public QObject {
    Q_OBJECT
private:
    // Recorder returned by TestHooks::install. The tests read its urls and boxes lists to see what
    // the notice asked to open or show, and expect both to stay empty unless release notes are
    // requested.
    TestHooks::Recorder *rec = nullptr;
    // Member directory kept for the whole test object and used as Globals::m_FolderPath, so the
    // notes lookup stays inside it.
    QTemporaryDir folder;

private slots:
    void init()
    {
        rec = &TestHooks::install();
        Globals::reset();
        // The trailing slash matters because the notes path is built by plain concatenation of the
        // folder path and "zp4fwnotes.rtf", as releaseNotesPresent also does.
        Globals::m_FolderPath = folder.path() + QLatin1Char('/');
        // Removing the notes file gives every test a folder root without release notes, which
        // releaseNotesMissing depends on.
        QFile::remove(folder.filePath(QStringLiteral("zp4fwnotes.rtf")));
        // A non-empty leftover value lets formOnceOpen prove that creating the notice empties the
        // response.
        Globals::m_MessageWindowResponse = QStringLiteral("stale");
    }
    void cleanup() { flushDeletes(); }

    // Every layout check runs inside the answerModal callback while ShowModal has the notice open.
    // The final Close click ends that run so ShowModal can return.
    void formOnceOpen()
    {
        MessageWindowClass *notice = MessageWindow();
        QCOMPARE(Globals::m_MessageWindowResponse, QString()); // the open handler clears it
        answerModal([&](QDialog *dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("ZP4 New Firmware"));
            QCOMPARE(dialog->size(), QSize(333, 120));
            // Equal minimum and maximum sizes mean the notice cannot be resized.
            QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
            QVERIFY(!dialog->findChild<QMenuBar *>());
            QCOMPARE(notice->StaticText1->text(), QStringLiteral("New firmware is available for your ZP4."));
            QCOMPARE(notice->StaticText1->geometry(), QRect(36, 35, 261, 20));
            QCOMPARE(notice->PushButton1->geometry(), QRect(20, 86, 163, 25));
            QCOMPARE(notice->PushButton2->geometry(), QRect(244, 86, 69, 25));
            QCOMPARE(notice->PushButton1->text(), QStringLiteral("View Release Notes"));
            QCOMPARE(notice->PushButton2->text(), QStringLiteral("Close"));
            QTest::mouseClick(notice->PushButton2, Qt::LeftButton);
        });
        notice->ShowModal();
    }

    void closing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        // The Close button leaves "Ok" in the response, while the close box leaves it empty.
        QTest::newRow("Close") << "button" << "Ok";
        QTest::newRow("close box") << "closebox" << "";
    }
    void closing()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        // The QPointer turns null once the notice is deleted, so the test can check that it is
        // gone instead of holding a dangling pointer.
        QPointer<MessageWindowClass> notice(MessageWindow());
        answerModal([&](QDialog *dialog) {
            if (how == QLatin1String("button"))
                QTest::mouseClick(notice->PushButton2, Qt::LeftButton);
            else
                pressCloseBox(dialog);
        });
        // Calling MessageWindow() again only works if it returns the same notice that the callback
        // clicks through `notice`.
        MessageWindow()->ShowModal();
        QCOMPARE(Globals::m_MessageWindowResponse, expected);
        flushDeletes();
        QVERIFY(notice.isNull());
        // A later comparison builds a fresh notice.
        QVERIFY(MessageWindow() != nullptr);
        // The fresh notice clears the response again, even after the "Ok" row.
        QCOMPARE(Globals::m_MessageWindowResponse, QString());
        // Closing the fresh notice keeps it from carrying over; cleanup then flushes its deletion.
        MessageWindow()->close();
    }

    void keysDoNothing()
    {
        bool stillOpen = false;
        answerModal([&](QDialog *dialog) {
            auto *notice = static_cast<MessageWindowClass *>(dialog);
            // Escape and Return are sent once with focus on each button, so neither key may act as
            // a press of the focused button.
            for (QPushButton *focus : {notice->PushButton1, notice->PushButton2}) {
                focus->setFocus();
                pressKey(dialog, Qt::Key_Escape);
                pressKey(dialog, Qt::Key_Return);
            }
            // Visibility is read before the Close click, because that click is what ends the modal
            // run.
            stillOpen = dialog->isVisible();
            QTest::mouseClick(notice->PushButton2, Qt::LeftButton);
        });
        MessageWindow()->ShowModal();
        QVERIFY(stillOpen);
        QVERIFY(rec->urls.isEmpty()); // Return did not press "View Release Notes"
        QVERIFY(rec->boxes.isEmpty());
    }

    // No notes file exists here because init removed it.
    void releaseNotesMissing()
    {
        bool stillOpen = false;
        QString response = QStringLiteral("unset");
        answerModal([&](QDialog *dialog) {
            auto *notice = static_cast<MessageWindowClass *>(dialog);
            QTest::mouseClick(notice->PushButton1, Qt::LeftButton);
            QTest::mouseClick(notice->PushButton1, Qt::LeftButton); // can be pressed again
            stillOpen = dialog->isVisible();
            response = Globals::m_MessageWindowResponse;
            pressCloseBox(dialog);
        });
        MessageWindow()->ShowModal();
        QVERIFY(stillOpen);
        QCOMPARE(response, QString());
        // Two boxes, one for each press, show that the button keeps working after the first error.
        QCOMPARE(rec->boxes.size(), 2);
        // Only the text after the first '|' of the first recorded entry is compared.
        QCOMPARE(rec->boxes.first().section(QLatin1Char('|'), 1),
                 QStringLiteral("ERROR: File not found! (zp4fwnotes.rtf)"));
        QVERIFY(rec->urls.isEmpty());
    }

    void releaseNotesPresent()
    {
        // A folder path with characters a shell would act on: opened as a file.
        QDir(folder.path()).mkpath(QStringLiteral("fw; touch x $(id)"));
        Globals::m_FolderPath = folder.filePath(QStringLiteral("fw; touch x $(id)")) + QLatin1Char('/');
        QFile notes(Globals::m_FolderPath + QStringLiteral("zp4fwnotes.rtf"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("{\\rtf1 notes}");
        notes.close();

        bool stillOpen = false;
        answerModal([&](QDialog *dialog) {
            QTest::mouseClick(static_cast<MessageWindowClass *>(dialog)->PushButton1, Qt::LeftButton);
            stillOpen = dialog->isVisible();
            QTest::mouseClick(static_cast<MessageWindowClass *>(dialog)->PushButton2, Qt::LeftButton);
        });
        MessageWindow()->ShowModal();
        QVERIFY(stillOpen);
        QVERIFY(rec->boxes.isEmpty());
        // Exactly one URL is expected: the file URL of the notes' absolute path. The odd folder
        // name may therefore reach the opener only inside that URL.
        QCOMPARE(rec->urls, QStringList{QUrl::fromLocalFile(QFileInfo(notes).absoluteFilePath()).toString()});
        QCOMPARE(Globals::m_MessageWindowResponse, QStringLiteral("Ok"));
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs each private slot with
// init before it and cleanup after it.
QTEST_MAIN(TestMessageWindow)
#include "tst_messagewindow.moc"
