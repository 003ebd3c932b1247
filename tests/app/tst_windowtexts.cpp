// Every window shows its fixed texts whole: each label with a known text,
// laid out in its own font (the forms' text sizes are pixels), fits the
// label's rectangle. Checked by font metrics, not by a pinned size.
#include "support/TestPictures.h"
#include "about/AboutWindow.h"
#include "about/LicenseAgreement.h"
#include "about/LicenseView.h"
#include "app/Window1.h"
#include "dialogs/MessageChoice.h"
#include "dialogs/MessageWindow.h"
#include "dialogs/MyMsgBoxWin.h"
#include "dialogs/MyYesWindow.h"
#include "dialogs/ProgressWin.h"
#include "link/Globals.h"
#include "support/LabelFit.h"
#include "support/TestHooks.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QtTest>

namespace {

// Shows the window and lets it lay out. When the environment variable
// ZP4_TEST_PICTURES names a folder, keeps a picture of it there for a person
// to look at.
void showAndKeepPicture(QWidget *window, const QString &name)
{
    // QVERIFY in a void helper only returns from this helper when it fails, so the calling test
    // goes on running after a failure here; QTest still records the failure for that test.
    window->show();
    // Waits until the window is exposed, so its layout and label sizes are settled before any
    // picture is taken or any text is measured.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(TestPictures::keep(window, QStringLiteral("zp4-win-%1").arg(name)));
}

void verifyWhole(const QWidget *window)
{
    // Each entry describes one label whose text does not fit; an empty list means every label with
    // a known text fits its rectangle.
    const QStringList cut = LabelFit::problems(window);
    // Joins all the faults into one failure message, so a single run reports every cut label
    // instead of only the first.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
}

// Runs after every test function and every data row, so each window starts fresh. The main window
// is left open because every test reuses the same instance, which cleanupTestCase deletes.
void closeAll()
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window != Window1Class::instance() && window->isVisible())
            window->close();
    // Deletions queued by the closes (deleteLater) happen now, before the next test asks for its
    // window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class TestWindowTexts : public QObject {
    Q_OBJECT
private slots:
    // Runs once before any test, in this order: hooks, then clean globals, then the help folder
    // from the source tree (ZP4_SOURCE_DIR comes from the build).
    void initTestCase()
    {
        TestHooks::install();
        Globals::reset();
        Globals::appHelpFolder = QStringLiteral(ZP4_SOURCE_DIR "/Help");
        // Modal runs return at once: the windows are looked at while shown.
        Modal::hooks().exec = [](QDialog *) { return int(QDialog::Rejected); };
    }
    void cleanup() { closeAll(); }
    void cleanupTestCase() { delete Window1Class::instance(); }

    // Checks the measure on a plain label, with no window involved.
    void theCheckSeesACutText()
    {
        // The measure itself: a text too long or too tall for its label.
        QLabel label(QStringLiteral("Do you want to create this folder?"));
        // A 60 by 20 pixel rectangle is far narrower than the one-line sentence, so LabelFit must
        // report it.
        label.setGeometry(0, 0, 60, 20);
        QVERIFY(!LabelFit::problem(&label).isEmpty());
        label.setWordWrap(true);
        label.setText(QStringLiteral("one\ntwo\nthree\nfour"));
        // With word wrap, the four lines need four line spacings; two is too short.
        label.setGeometry(0, 0, 300, 2 * label.fontMetrics().lineSpacing());
        QVERIFY(!LabelFit::problem(&label).isEmpty());
        // Five line spacings hold four lines, so the check returns a null string.
        label.setGeometry(0, 0, 300, 5 * label.fontMetrics().lineSpacing());
        QCOMPARE(LabelFit::problem(&label), QString());
    }

    void mainWindow_data()
    {
        QTest::addColumn<int>("tab");
        for (int tab = 0; tab < 4; ++tab)
            QTest::addRow("tab %d", tab) << tab;
    }
    void mainWindow()
    {
        QFETCH(int, tab);
        Window1Class *w = Window1();
        // The tab is chosen before showing, so the picture and the measure both see that page.
        w->TabPanel1->setCurrentIndex(tab);
        showAndKeepPicture(w, QStringLiteral("main-tab%1").arg(tab));
        // Only the current tab's page is measured; the other pages are hidden.
        verifyWhole(w->TabPanel1->widget(tab));
    }

    void yesCancelQuestionShowsBothLines()
    {
        // The firmware folder check's question, as it asks it.
        MyYesWindowClass *yes = MyYesWindow();
        yes->LabelText->setText(QStringLiteral("The folder path entered does not exist\nDo you want to create this folder?"));
        yes->LabelText2->setText(QStringLiteral("/home/owner/Halvex/ZP4_Firmware_new"));
        showAndKeepPicture(yes, QStringLiteral("yes-cancel"));
        verifyWhole(yes);
        // Both lines are there to be seen, bold.
        QVERIFY(yes->LabelText->font().bold());
        // The '\n' in the text makes two lines, so the label's contents rectangle must be at least
        // two line spacings tall.
        QVERIFY(2 * yes->LabelText->fontMetrics().lineSpacing() <= yes->LabelText->contentsRect().height());
    }

    void messageBox_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("power cycle") << QStringLiteral("**TURN POWER OFF AND BACK ON**");
        QTest::newRow("main firmware") << QStringLiteral("ZP4 MCU revision 01.07. \nRS-232 speed 9600 bps.");
        QTest::newRow("boot loader") << QStringLiteral("ZP4 boot loader is ready for MCU firmware load. RS-232 9600 bps.");
        QTest::newRow("no answer") << QStringLiteral("ZP4 is not responding.");
        QTest::newRow("folder") << QStringLiteral("Cannot create folder!");
        QTest::newRow("banner") << QStringLiteral("Unable to write to XQ");
        QTest::newRow("close waits") << QStringLiteral("The ZP4 Utility will close when the running radio action has ended.");
    }
    void messageBox()
    {
        QFETCH(QString, message);
        // The exec hook returns Rejected at once, so this call comes back and the box stays up
        // with the message in it.
        Window1()->MyMsgBox(message);
        MyMsgBoxWinClass *box = MyMsgBoxWin();
        // Spaces in the data tag become hyphens for the picture name; "power cycle" gives
        // "msgbox-power-cycle".
        showAndKeepPicture(box, QStringLiteral("msgbox-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        verifyWhole(box);
    }

    void otherDialogs()
    {
        MessageChoiceClass *choice = MessageChoice();
        showAndKeepPicture(choice, QStringLiteral("choice"));
        verifyWhole(choice);
        MessageWindowClass *notice = MessageWindow();
        showAndKeepPicture(notice, QStringLiteral("notice"));
        verifyWhole(notice);
        ProgressWinClass *progress = ProgressWin();
        // Title and log text are set before showing, so the measure sees the labels with this text
        // in them.
        progress->setWindowTitle(QStringLiteral("Saving ZP4 Configuration"));
        progress->SetActivityLog(QStringLiteral("Saving ZP4 Configuration"));
        showAndKeepPicture(progress, QStringLiteral("progress"));
        verifyWhole(progress);
    }

    void aboutAndLicence()
    {
        AboutWindowClass *about = AboutWindow();
        // The revision label is filled in when the window is built, and it must read "Revision "
        // followed by something.
        QVERIFY(about->StaticText2->text().startsWith(QStringLiteral("Revision ")));
        showAndKeepPicture(about, QStringLiteral("about"));
        verifyWhole(about);

        LicenseAgreementClass *agreement = LicenseAgreement();
        QVERIFY(agreement);
        showAndKeepPicture(agreement, QStringLiteral("agreement"));
        verifyWhole(agreement);

        // The global names the file before the view is fetched.
        Globals::fileToDisplay = QStringLiteral("License.rtf");
        LicenseViewClass *view = LicenseView();
        QVERIFY(view);
        showAndKeepPicture(view, QStringLiteral("licence"));
        verifyWhole(view);
    }
};

QTEST_MAIN(TestWindowTexts)
#include "tst_windowtexts.moc"
