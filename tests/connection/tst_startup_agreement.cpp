// The first run through the real licence agreement window: its buttons and
// close box decide whether start-up goes on, a licence that cannot be read
// ends the program with an error code and no settings written; and the Help
// menu's About box and help window after a normal start.
#include "ConnectionTestSupport.h"

#include "about/AboutWindow.h"
#include "about/LicenseView.h"
#include "about/UniHelpEngine.h"
#include "platform/HelpViewer.h"
#include "platform/Events.h"

#include <QListWidget>
#include <QPointer>
#include <QTreeWidget>
#include <QTextEdit>
#include <unistd.h>

using namespace ConnectionTest;

namespace {

const QString kLicenceStart = QStringLiteral("ZP4 Utility Software License Agreement");

// What the agreement window looked like while it was up.
struct Seen {
    bool shown = false;
    bool mainHidden = false;
    bool killed = false;
    QString text;
};

// A desk with our own help folder (the real licence text), whose agreement window runs its own
// modal loop; `during` plays the user once the loop is up.
struct AgreementDesk : Desk {
    Seen seen;
    std::function<void(LicenseAgreementClass *)> during;

    AgreementDesk()
    {
        const QDir shipped(QStringLiteral(ZP4_SOURCE_DIR "/Help"));
        for (const QString &name : shipped.entryList(QDir::Files)) {
            QFile::remove(home.filePath(QStringLiteral("Help/") + name));
            QVERIFY(QFile::copy(shipped.filePath(name), home.filePath(QStringLiteral("Help/") + name)));
        }
        Modal::hooks().exec = [this](QDialog *dialog) {
            auto *agreement = qobject_cast<LicenseAgreementClass *>(dialog);
            if (!agreement)
                return int(QDialog::Rejected);
            QPointer<LicenseAgreementClass> guard(agreement);
            QTimer::singleShot(0, agreement, [this, guard] {
                if (!guard)
                    return;
                seen.shown = guard->isVisible();
                seen.mainHidden = !Window1()->isVisible();
                seen.killed = guard->kill;
                seen.text = guard->TextArea1->toPlainText();
                if (during)
                    during(guard.data());
            });
            QTimer::singleShot(5000, agreement, [guard] {
                if (guard)
                    guard->done(-1);   // never left hanging
            });
            return dialog->exec();
        };
        // As the real quit does, mark the program as ending.
        Modal::hooks().quit = [this](int code) {
            rec->quits << code;
            Events::setQuitting(true);
        };
    }
    ~AgreementDesk() { Events::setQuitting(false); }
};

} // namespace

class TestStartupAgreement : public QObject {
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("agreed");
        QTest::newRow("yes") << "yes" << true;
        QTest::newRow("no") << "no" << false;
        QTest::newRow("close box") << "close" << false;
        QTest::newRow("yes, then the close box") << "yes close" << true;
        QTest::newRow("no, then yes") << "no yes" << true;
    }
    void answers()
    {
        QFETCH(QString, action);
        QFETCH(bool, agreed);
        AgreementDesk desk;
        desk.ports = {{"ttyS0", desk.home.filePath(QStringLiteral("no-such-tty"))}};
        desk.during = [action](LicenseAgreementClass *a) {
            for (const QString &step : action.split(QLatin1Char(' '))) {
                if (step == QLatin1String("yes"))
                    a->PushButton1->click();
                else if (step == QLatin1String("no"))
                    a->PushButton2->click();
                else
                    a->close();
            }
        };
        Window1Class *w = desk.start();

        QVERIFY(desk.seen.shown);
        QVERIFY(desk.seen.mainHidden);
        QVERIFY(!desk.seen.killed);
        QVERIFY(desk.seen.text.startsWith(kLicenceStart));
        QCOMPARE(w->m_Agree, agreed);
        QVERIFY(!w->mStartup);
        QVERIFY(desk.rec->boxes.isEmpty());
        const bool folders = QDir(desk.home.filePath(QStringLiteral("Halvex/ZP4_Firmware"))).exists();
        if (agreed) {
            // Start-up went on to its end.
            QVERIFY(desk.rec->quits.isEmpty());
            QVERIFY(w->isVisible());
            QVERIFY(folders);
            QCOMPARE(Desk::logLines(w), QStringList{"Halvex ZP4 Utility for Linux Version 1.25.6.16"});
            w->close();
            QCOMPARE(desk.rec->quits, QList<int>{0});
            QCOMPARE(desk.pref("First"), QStringLiteral("1"));
        } else {
            // Quit at once, cleanly; the agreement comes again next time.
            QCOMPARE(desk.rec->quits, QList<int>{0});
            QVERIFY(!w->isVisible());
            QVERIFY(!folders);
            QVERIFY(w->StatusField->toPlainText().isEmpty());
            QVERIFY(QFile::exists(desk.prefsPath()));
            QCOMPARE(desk.pref("First"), QStringLiteral("<absent>"));
            QCOMPARE(desk.pref("Port"), QStringLiteral("-1"));
        }
    }

    // The main window found the licence, but the agreement cannot read it:
    // the three-line box, an error exit, and no settings written.
    void unreadableLicence_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("removed after the main window looked") << "removed";
        QTest::newRow("not readable") << "mode";
    }
    void unreadableLicence()
    {
        QFETCH(QString, how);
        AgreementDesk desk;
        const QString licence = desk.home.filePath(QStringLiteral("Help/License.rtf"));
        if (how == QLatin1String("mode")) {
            if (geteuid() == 0)
                QSKIP("root reads any file");
            QVERIFY(QFile::setPermissions(licence, QFileDevice::Permissions()));
        } else {
            // Runs when the agreement first lets events run, before it reads.
            QMetaObject::invokeMethod(qApp, [licence] { QFile::remove(licence); }, Qt::QueuedConnection);
        }
        desk.writePrefs({"Tab", "2", "Macro1Button", "Keep"});   // no "First": the agreement shows
        const auto before = desk.readPrefs();
        desk.during = [](LicenseAgreementClass *a) { a->PushButton1->click(); };   // Yes changes nothing
        QElapsedTimer timer;
        timer.start();
        Window1Class *w = desk.start();
        QVERIFY(timer.elapsed() < 4000);

        QVERIFY(desk.seen.killed);
        QVERIFY(desk.seen.text.isEmpty());
        QCOMPARE(desk.boxTexts(), QStringList{"ERROR: File not found! (License.rtf)\n"
                                              "The HELP folder must be in the same\n"
                                              "location as the ZP4 Utility app."});
        QCOMPARE(desk.rec->quits, QList<int>{LicenseAgreementClass::kMissingLicenceExitCode});
        QVERIFY(LicenseAgreementClass::kMissingLicenceExitCode != 0);
        QVERIFY(!w->m_Agree);
        QVERIFY(!w->isVisible());
        QVERIFY(!QDir(desk.home.filePath(QStringLiteral("Halvex"))).exists());
        // Whatever closes the window now, nothing is written.
        w->close();
        QCOMPARE(desk.readPrefs(), before);
        QCOMPARE(desk.rec->quits.first(), LicenseAgreementClass::kMissingLicenceExitCode);
    }

    // Help > About twice leaves one box, in front; its button shows the
    // licence in the viewer, which outlives the box.
    void aboutFromTheHelpMenu()
    {
        AgreementDesk desk;
        desk.ports = {{"ttyS0", desk.home.filePath(QStringLiteral("no-such-tty"))}};
        desk.writeAcceptedPrefs();
        Window1Class *w = desk.start();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->HelpAboutZP4Util()->trigger();
        QPointer<AboutWindowClass> about = AboutWindow();
        QVERIFY(about && about->isVisible());
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(w));
        w->HelpAboutZP4Util()->trigger();
        QCOMPARE(AboutWindow(), about.data());
        int boxes = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            boxes += qobject_cast<AboutWindowClass *>(top) && top->isVisible();
        QCOMPARE(boxes, 1);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(about.data()));
        QCOMPARE(about->StaticText2->text(), QStringLiteral("Revision 1.25.6.16"));

        about->PushButton1->click();
        QPointer<LicenseViewClass> view = LicenseView();
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->windowTitle(), QStringLiteral("ZP4 Utility License Agreement"));
        QVERIFY(view->TextArea1->toPlainText().startsWith(kLicenceStart));
        about->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!about);
        QVERIFY(view && view->isVisible());
        QVERIFY2(desk.rec->boxes.isEmpty(), qPrintable(desk.rec->boxes.join(",")));
        view->close();
    }

    // Help > "ZP4Utility Help" opens one help window on the start page, with
    // the folder's contents and index; asked again, it replaces it. Without
    // the index file: a message and no window.
    void helpFromTheHelpMenu()
    {
        AgreementDesk desk;
        desk.ports = {{"ttyS0", desk.home.filePath(QStringLiteral("no-such-tty"))}};
        desk.writeAcceptedPrefs();
        UniHelpEngine engine;
        UniHelpGlobals::UniHelp = &engine;
        const std::unique_ptr<void, void (*)(void *)> unset(&engine, [](void *) { UniHelpGlobals::UniHelp = nullptr; });
        Window1Class *w = desk.start();
        for (int round = 0; round < 2; ++round) {
            w->HelpZP4UtilHelp()->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QList<HelpViewer::HelpWindow *> open = HelpViewer::openWindows();
            QCOMPARE(open.size(), 1);
            QVERIFY(open.first()->isVisible());
            QCOMPARE(open.first()->windowTitle(), QStringLiteral("ZP4 Utility Help"));
            QVERIFY(open.first()->currentPage().endsWith(QStringLiteral("/Help/ZP4Utility.htm")));
            QVERIFY(open.first()->contentsTree()->topLevelItemCount() > 0);
            QVERIFY(open.first()->indexList()->count() > 0);
        }
        QVERIFY(desk.rec->boxes.isEmpty());

        QVERIFY(QFile::remove(desk.home.filePath(QStringLiteral("Help/uhindex.xml"))));
        w->HelpZP4UtilHelp()->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(HelpViewer::openWindows().isEmpty());
        QCOMPARE(desk.rec->boxes.size(), 1);
        QVERIFY(desk.rec->boxes.first().contains(QStringLiteral("uhindex.xml")));
        QCOMPARE(desk.rec->beeps, 1);
    }
};

QTEST_MAIN(TestStartupAgreement)
#include "tst_startup_agreement.moc"
