/*
 * Tests the About box and the licence viewer it opens, against a copy of the shipped help folder
 * that lasts the whole run. Each test starts from reset globals that point at that copy, with the
 * modal hooks installed afresh. Cleanup closes any About or licence window left open and then runs
 * the deferred deletes, so the next test never meets a box left from an earlier one. Windows are
 * found among the visible top-level widgets, so a count of open windows is what a user would see.
 */
#include "AboutFixture.h"

#include "about/AboutWindow.h"
#include "about/LicenseView.h"
#include "support/LabelFit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

using namespace AboutTest;

class TestAboutWindow : public QObject {
    Q_OBJECT
private:
    // Built in initTestCase and deleted in cleanupTestCase; a test that needs another folder
    // builds its own HelpFolder and points Globals::appHelpFolder at it.
    HelpFolder *m_help = nullptr;

private slots:
    void initTestCase() { m_help = new HelpFolder; }
    void cleanupTestCase() { delete m_help; }
    void init()
    {
        // Reset comes first and the folder is set after it, so the reset cannot overwrite the help
        // path.
        Globals::reset();
        Globals::appHelpFolder = m_help->path;
        // Tests that check recorded message boxes call installHooks again after opening the box,
        // and use the Recorder it returns.
        installHooks();
    }
    void cleanup()
    {
        closeOpenWindows<AboutWindowClass>();
        closeOpenWindows<LicenseViewClass>();
        // The deferred deletes are delivered before and after an event pass, so objects deleted
        // during that pass are gone too.
        flushDeletes();
    }

    void opensOnceWithItsTexts()
    {
        AboutWindowClass *about = AboutWindow();
        QVERIFY(about->isVisible());
        QCOMPARE(about->windowTitle(), QStringLiteral("About"));
        QCOMPARE(about->size(), QSize(398, 213));
        // Equal minimum and maximum sizes mean the user cannot resize the box.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QCOMPARE(about->StaticText1->text(), QStringLiteral("Halvex ZP4 Utility"));
        QCOMPARE(about->StaticText2->text(), QStringLiteral("Revision 1.25.6.16"));
        QCOMPARE(about->StaticText5->text(), QStringLiteral("Built with Qt for Linux"));
        QCOMPARE(about->PushButton1->text(), QStringLiteral("View License Agreement"));
        QCOMPARE(about->PushButton2->text(), QStringLiteral("OK"));
        QCOMPARE(about->PushButton1->size(), QSize(182, 25));
        QCOMPARE(about->PushButton2->size(), QSize(86, 25));
        // Every text shows whole, "Revision ..." included.
        const QStringList cut = LabelFit::problems(about);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // The labels but the last credits line are centred on the window's middle.
        const QPoint box = about->GroupBox1->pos();
        // Label geometry is relative to the group box, so it is translated by the box's position
        // into window coordinates; 198 is QRect::center().x() of a 398-wide window, (0 + 397) / 2
        // rounded down.
        for (QLabel *label : {about->StaticText1, about->StaticText2, about->StaticText3, about->StaticText4,
                              about->StaticText5})
            QCOMPARE(label->geometry().translated(box).center().x(), 198);

        // A second request gives the same box.
        QCOMPARE(AboutWindow(), about);
        // Only one visible About window exists after two requests.
        QCOMPARE(openWindowsOf<AboutWindowClass>().size(), 1);

        // Closed, a fresh box has its open-time texts again.
        about->PushButton2->click();
        // The OK click closes the box, and the flush deletes it before AboutWindow() is called
        // again.
        flushDeletes();
        QVERIFY(openWindowsOf<AboutWindowClass>().isEmpty());
        AboutWindowClass *fresh = AboutWindow();
        // The texts on the new instance must match those on the first, so they are set when each
        // box is built.
        QCOMPARE(fresh->StaticText2->text(), QStringLiteral("Revision 1.25.6.16"));
        QCOMPARE(fresh->StaticText5->text(), QStringLiteral("Built with Qt for Linux"));
    }

    void keys()
    {
        AboutWindowClass *about = AboutWindow();
        // Key clicks go to the active window's focus widget, so the box is activated and awaited
        // before any key is sent.
        QApplication::setActiveWindow(about);
        QVERIFY(QTest::qWaitForWindowActive(about));
        // Tab moves between the two buttons only.
        about->PushButton1->setFocus();
        // Button 1 leads straight to button 2 in the focus chain, and no label takes focus, so Tab
        // can only visit the two buttons.
        QCOMPARE(about->PushButton1->nextInFocusChain(), about->PushButton2);
        for (QLabel *label : about->findChildren<QLabel *>())
            QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        // Escape does nothing ...
        QTest::keyClick(about, Qt::Key_Escape);
        flushDeletes();
        QCOMPARE(openWindowsOf<AboutWindowClass>().size(), 1);
        // ... Return presses OK, even with the focus on the other button.
        QTest::keyClick(about->PushButton1, Qt::Key_Return);
        flushDeletes();
        QVERIFY(openWindowsOf<AboutWindowClass>().isEmpty());
        QVERIFY(openWindowsOf<LicenseViewClass>().isEmpty());
    }

    void clickClosesOnRelease_data()
    {
        QTest::addColumn<QPoint>("at");
        // Points are in window coordinates: a spot with no child, a point inside the group box,
        // and one on the product name label.
        QTest::newRow("empty part") << QPoint(5, 5);
        QTest::newRow("group box") << QPoint(25, 150);
        QTest::newRow("product name") << QPoint(199, 44);
    }
    void clickClosesOnRelease()
    {
        QFETCH(QPoint, at);
        QPointer<AboutWindowClass> about = AboutWindow();
        // childAt gives the deepest child under the point; the press and release go to it in its
        // own coordinates, or to the window when there is no child.
        QWidget *target = about->childAt(at);
        QWidget *receiver = target ? target : about.data();
        const QPoint local = receiver->mapFrom(about, at);
        QTest::mousePress(receiver, Qt::LeftButton, {}, local);
        // The QPointer goes null if the box is deleted, so this fails rather than crashes when a
        // press alone closes it.
        QVERIFY(about && about->isVisible());   // not on the press
        QTest::mouseRelease(receiver, Qt::LeftButton, {}, local);
        flushDeletes();
        // Null only once the box has been deleted, which the flush above lets happen.
        QVERIFY(!about);
    }

    void viewLicenseAgreement()
    {
        AboutWindowClass *about = AboutWindow();
        TestHooks::Recorder &rec = installHooks();
        about->PushButton1->click();
        // The button records the file it asked for in Globals::fileToDisplay.
        QCOMPARE(Globals::fileToDisplay, QStringLiteral("License.rtf"));
        QList<LicenseViewClass *> views = openWindowsOf<LicenseViewClass>();
        QCOMPARE(views.size(), 1);
        LicenseViewClass *view = views.first();
        QCOMPARE(view->windowTitle(), QStringLiteral("ZP4 Utility License Agreement"));
        QVERIFY(view->TextArea1->toPlainText().startsWith(QStringLiteral("ZP4 Utility Software License Agreement")));
        QVERIFY(about->isVisible());

        // Again: the same viewer, same title, its text not loaded again.
        view->TextArea1->setPlainText(QStringLiteral("marker"));
        about->PushButton1->click();
        QCOMPARE(openWindowsOf<LicenseViewClass>(), QList<LicenseViewClass *>{view});
        QCOMPARE(view->windowTitle(), QStringLiteral("ZP4 Utility License Agreement"));
        QCOMPARE(view->TextArea1->toPlainText(), QStringLiteral("marker"));
        QVERIFY(about->isVisible());

        // Closing the About box leaves the viewer open.
        about->close();
        flushDeletes();
        QVERIFY(openWindowsOf<AboutWindowClass>().isEmpty());
        QCOMPARE(openWindowsOf<LicenseViewClass>().size(), 1);
        // Nothing in this sequence raised a message box.
        QVERIFY(rec.boxes.isEmpty());
    }

    void viewLicenseWithoutLicence()
    {
        // This folder holds only uhtoc.xml, so License.rtf is absent.
        HelpFolder empty(QStringList{QStringLiteral("uhtoc.xml")});
        Globals::appHelpFolder = empty.path;
        AboutWindowClass *about = AboutWindow();
        TestHooks::Recorder &rec = installHooks();
        about->PushButton1->click();
        flushDeletes();
        // One message, no viewer, the About box stays.
        QCOMPARE(rec.boxes.size(), 1);
        // Only the end of the recorded box text is compared, after its '|' separator.
        QVERIFY(rec.boxes.first().endsWith(QStringLiteral("|ERROR: File not found! (License.rtf)")));
        QVERIFY(openWindowsOf<LicenseViewClass>().isEmpty());
        QVERIFY(about->isVisible());
    }
};

QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
