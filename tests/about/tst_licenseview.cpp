#include "AboutFixture.h"
#include "support/TestPictures.h"

#include "about/BusyWheel.h"
#include "about/LicenseView.h"
#include "app/Window1.h"
#include "support/HangGuard.h"

#include <QPushButton>
#include <QTextEdit>

using namespace AboutTest;

class TestLicenseView : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        Globals::reset();
        installHooks();
    }
    void cleanup()
    {
        closeOpenWindows<LicenseViewClass>();
        flushDeletes();
    }

    void showsTheLicence()
    {
        HelpFolder help;
        Globals::appHelpFolder = help.path;
        Globals::fileToDisplay = QStringLiteral("License.rtf");
        TestHooks::Recorder &rec = installHooks();
        LicenseViewClass *view = LicenseView();
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->windowTitle(), QStringLiteral("ZP4 License Agreement"));
        QVERIFY(view->TextArea1->toPlainText().startsWith(QStringLiteral("ZP4 Utility Software License Agreement")));
        QVERIFY(view->TextArea1->isReadOnly());
        QVERIFY(view->ProgressWheel1->isHidden());
        QCOMPARE(view->PushButton1->text(), QStringLiteral("Close"));
        QCOMPARE(view->PushButton1->size(), QSize(80, 25));
        QCOMPARE(view->size(), QSize(765, 503));
        QCOMPARE(view->minimumSize(), QSize(64, 64));
        QVERIFY(rec.boxes.isEmpty());

        // Asked again after the name changed: the same viewer, not reloaded.
        view->TextArea1->setPlainText(QStringLiteral("marker"));
        Globals::fileToDisplay = QStringLiteral("zp4fwnotes.rtf");
        QCOMPARE(LicenseView(), view);
        QCOMPARE(view->TextArea1->toPlainText(), QStringLiteral("marker"));
        QCOMPARE(view->windowTitle(), QStringLiteral("ZP4 License Agreement"));
        QCOMPARE(openWindowsOf<LicenseViewClass>().size(), 1);

        // Closed, the next request builds a fresh viewer.
        view->PushButton1->click();
        flushDeletes();
        QVERIFY(openWindowsOf<LicenseViewClass>().isEmpty());
        Globals::fileToDisplay = QStringLiteral("License.rtf");
        LicenseViewClass *again = LicenseView();
        QVERIFY(again);
        QVERIFY(again->TextArea1->toPlainText().startsWith(QStringLiteral("ZP4 Utility")));
    }

    void noDocument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("haveFolder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");   // the title the viewer had when it said so
        QTest::newRow("licence missing") << "License.rtf" << true << "ERROR: File not found! (License.rtf)"
                                         << "ZP4 License Agreement";
        QTest::newRow("no help folder") << "License.rtf" << false << "ERROR: File not found! (License.rtf)"
                                        << "ZP4 License Agreement";
        QTest::newRow("empty name") << "" << true << "ERROR: File not found! ()" << "";
        QTest::newRow("unknown name") << "readme.rtf" << true << "ERROR: File not found! (readme.rtf)" << "";
        QTest::newRow("climbing name") << "../License.rtf" << true << "ERROR: File not found! (../License.rtf)" << "";
        QTest::newRow("other case") << "LICENSE.RTF" << true << "ERROR: File not found! (LICENSE.RTF)"
                                    << "ZP4 License Agreement";
        QTest::newRow("notes missing") << "zp4fwnotes.rtf" << true << "ERROR: File not found! (zp4fwnotes.rtf)"
                                       << "ZP4 Firmware Release Notes";
    }
    void noDocument()
    {
        QFETCH(QString, name);
        QFETCH(bool, haveFolder);
        QFETCH(QString, message);
        QFETCH(QString, title);
        // A help folder without the licence (but for the "other case" row,
        // whose name in capitals is another file on this file system).
        HelpFolder help({QStringLiteral("uhtoc.xml")});
        if (QTest::currentDataTag() == QLatin1String("other case"))
            QFile::copy(shippedHelp() + "/License.rtf", help.file("License.rtf"));
        if (QTest::currentDataTag() == QLatin1String("climbing name"))
            QFile::copy(shippedHelp() + "/License.rtf", help.dir.filePath("License.rtf"));
        if (haveFolder)
            Globals::appHelpFolder = help.path;
        Globals::m_FolderPath = help.path;
        Globals::fileToDisplay = name;
        TestHooks::Recorder &rec = installHooks();
        QString titleAtMessage = QStringLiteral("<none>");
        Modal::hooks().messageBox = [&](const QString &, const QString &text, QMessageBox::StandardButtons) {
            rec.boxes << text;
            const QList<LicenseViewClass *> views = openWindowsOf<LicenseViewClass>();
            titleAtMessage = views.isEmpty() ? QStringLiteral("<no viewer>") : views.first()->windowTitle();
            return QMessageBox::Ok;
        };
        QCOMPARE(LicenseView(), nullptr);
        QCOMPARE(rec.boxes, QStringList{message});
        // The box comes while the viewer is still up; once dismissed, the viewer is gone.
        QCOMPARE(titleAtMessage, title);
        flushDeletes();
        QVERIFY(openWindowsOf<LicenseViewClass>().isEmpty());
    }

    // While a radio action runs (a firmware load sends its blocks) a box's
    // modal loop would hold the action: the missing licence is refused with
    // a beep and no box, and no viewer stays open.
    void noBoxWhileARadioActionRuns()
    {
        HelpFolder help({QStringLiteral("uhtoc.xml")});
        Globals::appHelpFolder = help.path;
        Globals::fileToDisplay = QStringLiteral("License.rtf");
        TestHooks::Recorder &rec = installHooks();
        Window1Class *main = Window1();
        {
            const RadioActionScope action(main, RadioAction::FirmwareLoad);
            QCOMPARE(LicenseView(), nullptr);
            QVERIFY(rec.boxes.isEmpty());
            QCOMPARE(rec.beeps, 1);
            flushDeletes();
            QVERIFY(openWindowsOf<LicenseViewClass>().isEmpty());
        }
        // Once it has ended, the box says what is missing.
        QCOMPARE(LicenseView(), nullptr);
        QCOMPARE(rec.boxes.size(), 1);
        QVERIFY(rec.boxes.first().endsWith(QStringLiteral("ERROR: File not found! (License.rtf)")));
        delete Window1Class::instance();
    }

    void licenceThatIsAFolder()
    {
        HelpFolder help(QStringList{QStringLiteral("<none>")});
        QDir().mkpath(help.file("License.rtf"));
        Globals::appHelpFolder = help.path;
        Globals::fileToDisplay = QStringLiteral("License.rtf");
        TestHooks::Recorder &rec = installHooks();
        QCOMPARE(LicenseView(), nullptr);
        QCOMPARE(rec.boxes.size(), 1);
        QVERIFY(rec.boxes.first().endsWith(QStringLiteral("ERROR: File not found! (License.rtf)")));
    }

    // A licence file made to freeze the layout: a huge font and one word of
    // 16 KB. The viewer shows all of it, without a box, and still answers
    // its keys afterwards (Esc closes it).
    void hostileLicenceIsShownAndAnswersKeys()
    {
        HelpFolder help(QStringList{QStringLiteral("<none>")});
        help.write(QStringLiteral("License.rtf"), "{\\rtf1 \\fs800 " + QByteArray(16 * 1024, 'W') + "}");
        Globals::appHelpFolder = help.path;
        Globals::fileToDisplay = QStringLiteral("License.rtf");
        TestHooks::Recorder &rec = installHooks();
        HangGuard guard("the viewer with a hostile licence");
        LicenseViewClass *view = LicenseView();
        QVERIFY(view);
        QVERIFY(QTest::qWaitForWindowExposed(view));
        view->TextArea1->document()->size();   // laid out to its end
        QCoreApplication::processEvents();
        QVERIFY(rec.boxes.isEmpty());
        QCOMPARE(view->TextArea1->toPlainText().remove(QChar(0x200B)), QString(16 * 1024, QLatin1Char('W')));
        // A picture for a person to look at, when asked for one.
        TestPictures::keep(view, QStringLiteral("zp4-win-hostile-licence"));
        // Still answers: Esc closes it.
        QTest::keyClick(view, Qt::Key_Escape);
        flushDeletes();
        QVERIFY(openWindowsOf<LicenseViewClass>().isEmpty());
    }

    // A text beyond the reader's bounds (too much text, or a layout that
    // could stand too tall) is refused with its message, and no viewer stays
    // open.
    void licenceTooLargeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("long text") << "{\\rtf1 " + QByteArray("word ").repeated(100000) + "}";
        // (laid out, this one froze the viewer for good)
        QTest::newRow("tall paragraph spacing")
            << "{\\rtf1 \\sb31680\\sa31680 \\fs24 " + QByteArray("W\\par\n").repeated(3940);
    }
    void licenceTooLargeIsRefused()
    {
        QFETCH(QByteArray, rtf);
        HelpFolder help(QStringList{QStringLiteral("<none>")});
        help.write(QStringLiteral("License.rtf"), rtf);
        Globals::appHelpFolder = help.path;
        Globals::fileToDisplay = QStringLiteral("License.rtf");
        TestHooks::Recorder &rec = installHooks();
        HangGuard guard("the viewer with a licence too large to show");
        QCOMPARE(LicenseView(), nullptr);
        QCOMPARE(rec.boxes.size(), 1);
        QVERIFY(rec.boxes.first().endsWith(QStringLiteral("ERROR: File too large to show! (License.rtf)")));
        flushDeletes();
        QVERIFY(openWindowsOf<LicenseViewClass>().isEmpty());
    }

    void releaseNotesInTheFirmwareFolder()
    {
        // The folder path and the name are joined with a separator.
        QTemporaryDir firmware;
        QFile notes(firmware.filePath("zp4fwnotes.rtf"));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("{\\rtf1 Release {\\b 1.07}\\par Fixes}");
        notes.close();
        Globals::m_FolderPath = firmware.path();   // no final "/"
        Globals::fileToDisplay = QStringLiteral("zp4fwnotes.rtf");
        TestHooks::Recorder &rec = installHooks();
        LicenseViewClass *view = LicenseView();
        QVERIFY(view);
        QCOMPARE(view->windowTitle(), QStringLiteral("ZP4 Firmware Release Notes"));
        QCOMPARE(view->TextArea1->toPlainText(), QStringLiteral("Release 1.07\nFixes"));
        QVERIFY(rec.boxes.isEmpty());
    }

    void escapeAndCloseBoxClose()
    {
        HelpFolder help;
        Globals::appHelpFolder = help.path;
        Globals::fileToDisplay = QStringLiteral("License.rtf");
        LicenseViewClass *view = LicenseView();
        QVERIFY(view);
        QApplication::setActiveWindow(view);
        QVERIFY(QTest::qWaitForWindowActive(view));
        QTest::keyClick(view, Qt::Key_Escape);
        flushDeletes();
        QVERIFY(openWindowsOf<LicenseViewClass>().isEmpty());

        QPointer<LicenseViewClass> second = LicenseView();
        QVERIFY(second);
        second->close();
        flushDeletes();
        QVERIFY(!second);
    }

    void resizingKeepsTheButtonInView_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("design") << QSize(765, 503);
        QTest::newRow("smaller") << QSize(400, 200);
        QTest::newRow("narrow and tall") << QSize(200, 700);
        QTest::newRow("larger") << QSize(1400, 1000);
    }
    void resizingKeepsTheButtonInView()
    {
        QFETCH(QSize, size);
        HelpFolder help;
        Globals::appHelpFolder = help.path;
        Globals::fileToDisplay = QStringLiteral("License.rtf");
        LicenseViewClass *view = LicenseView();
        QVERIFY(view);
        view->resize(size);
        QCOMPARE(view->size(), size);
        const QRect window(QPoint(0, 0), size);
        const QRect button = view->PushButton1->geometry();
        const QRect text = view->TextArea1->geometry();
        QVERIFY(window.contains(button));
        QCOMPARE(button.size(), QSize(80, 25));
        // Same margins to the bottom-right corner as in the design.
        QCOMPARE(size.width() - button.right() - 1, 765 - 655 - 80);
        QCOMPARE(size.height() - button.bottom() - 1, 503 - 464 - 25);
        // The text area follows every edge and ends above the button.
        QCOMPARE(text.topLeft(), QPoint(13, 14));
        QCOMPARE(size.width() - text.right() - 1, 765 - 13 - 739);
        QVERIFY(text.bottom() < button.top());
    }
};

QTEST_MAIN(TestLicenseView)
#include "tst_licenseview.moc"
