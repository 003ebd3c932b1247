// The Configuration tab's buttons: each runs its tool with the tab panel
// disabled and enables the panel again however the tool ends.
#include "ConnectionTestSupport.h"
#include "RadioOnWindow.h"

#include "app/Window1.h"
#include "connection/ConfigTabButtons.h"
#include "editors/BannerWindow.h"
#include "editors/CWMemoryEdit.h"
#include "link/Globals.h"
#include "support/TestHooks.h"

#include <QtTest>
#include <stdexcept>

using namespace ConnectionTest;

// One main window serves every test function here; each test starts from init's state, with the
// four buttons enabled and tab 2 current, so the checks against index 2 show that a tool's run
// left the tab where it was.
class TestConfigButtons : public QObject {
    Q_OBJECT
    Window1Class *w = nullptr;
    // Only some tests open the link, but cleanup closes it after every test; with nothing opened
    // that just resets an empty radio pointer.
    RadioOnWindow link;

    // Maps a data row's name to its button; any name but "save", "restore" or "banner" gives the
    // CW memories button.
    QPushButton *button(const QString &name) const
    {
        if (name == QLatin1String("save"))
            return w->SaveConfigButton;
        if (name == QLatin1String("restore"))
            return w->RestoreConfigButton;
        if (name == QLatin1String("banner"))
            return w->EditBannerButton;
        return w->EditCWMemoriesButton;
    }

private slots:
    void initTestCase()
    {
        Globals::reset();
        w = ReadyWindow();
        QVERIFY(Activate(w));
    }
    void init()
    {
        TestHooks::install();
        // A successful radio check has enabled the four buttons.
        for (QPushButton *b : {w->SaveConfigButton, w->RestoreConfigButton, w->EditCWMemoriesButton,
                               w->EditBannerButton})
            b->setEnabled(true);
        w->TabPanel1->setEnabled(true);
        w->TabPanel1->setCurrentIndex(2);
    }
    void cleanup()
    {
        // An empty Tools removes the overrides a test set, so the next test's buttons run the real
        // tools again, as cancelledDialogsLeaveThePanelEnabled needs.
        ConfigTabButtons::setTools({});
        link.close(w);
        // Editors opened by bannerEditorIsModal or cwMemoryEditorStaysOpen are top-level windows;
        // closing them here keeps a later test from finding an old editor.
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            if (dynamic_cast<CWMemoryEditClass *>(window) || dynamic_cast<BannerWindowClass *>(window))
                window->close();
        // Lets the events posted by the closes run before the next test starts.
        QTest::qWait(1);
    }
    void cleanupTestCase() { delete Window1Class::instance(); }

    void saveAndRestore_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("outcome");
        QTest::newRow("save succeeds") << "save" << true;
        QTest::newRow("save fails") << "save" << false;
        QTest::newRow("restore succeeds") << "restore" << true;
        QTest::newRow("restore fails") << "restore" << false;
    }
    void saveAndRestore()
    {
        QFETCH(QString, which);
        QFETCH(bool, outcome);
        QVERIFY(link.open(w, false));
        // Something the radio sent earlier waits in the input.
        w->TabPanel1->setCurrentIndex(2);
        // "FA00014060000;" is 14 bytes; waiting until all 14 are in the input makes the zero count
        // seen inside the tool proof that the button emptied it.
        link.radio->sendUnsolicited("FA00014060000;");
        QTRY_COMPARE(w->DataIO1->BytesAvailable(), qint64(14));

        int runs = 0;
        bool panelEnabled = true;
        qint64 pending = -1;
        int tabDuring = -1;
        // Runs inside the button's click and records the window as the tool sees it; the click on
        // tab 3 must change nothing while the panel is disabled, so tabDuring stays 2.
        auto tool = [&] {
            ++runs;
            panelEnabled = w->TabPanel1->isEnabled();
            pending = w->DataIO1->BytesAvailable();
            // The tabs cannot be switched meanwhile.
            QTest::mouseClick(w->TabPanel1->tabBar(), Qt::LeftButton, Qt::NoModifier,
                              w->TabPanel1->tabBar()->tabRect(3).center());
            tabDuring = w->TabPanel1->currentIndex();
            return outcome;
        };
        ConfigTabButtons::Tools tools;
        (which == QLatin1String("save") ? tools.save : tools.restore) = tool;
        ConfigTabButtons::setTools(tools);

        // The click runs the tool before it returns, so the counters can be checked straight
        // after.
        QTest::mouseClick(button(which), Qt::LeftButton);
        QCOMPARE(runs, 1);
        QVERIFY(!panelEnabled);
        QCOMPARE(pending, qint64(0)); // flushed before the tool ran
        QCOMPARE(tabDuring, 2);
        QVERIFY(w->TabPanel1->isEnabled());
    }

    void panelComesBackWhenTheToolThrows()
    {
        // The save tool throws and restore is empty; the action is called directly so the
        // exception reaches this test instead of passing through Qt's event dispatch.
        ConfigTabButtons::setTools({[]() -> bool { throw std::runtime_error("lost"); }, {}});
        bool thrown = false;
        try {
            w->SaveConfigButton_Action();
        } catch (const std::runtime_error &) {
            thrown = true;
        }
        QVERIFY(thrown);
        // The panel is enabled again even though the tool left by an exception.
        QVERIFY(w->TabPanel1->isEnabled());
    }

    void cancelledDialogsLeaveThePanelEnabled_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("save") << "save";
        QTest::newRow("restore") << "restore";
    }
    void cancelledDialogsLeaveThePanelEnabled()
    {
        // The real tools; every file dialog is cancelled.
        QFETCH(QString, which);
        button(which)->click();
        QVERIFY(w->TabPanel1->isEnabled());
        QCOMPARE(w->TabPanel1->currentIndex(), 2);
    }

    void bannerEditorIsModal()
    {
        bool panelEnabled = true;
        QString shown;
        // A copy of the current hooks, so only exec changes when it is set back.
        Modal::Hooks hooks = Modal::hooks();
        hooks.exec = [&](QDialog *dialog) {
            panelEnabled = w->TabPanel1->isEnabled();
            if (dynamic_cast<BannerWindowClass *>(dialog))
                shown = QStringLiteral("banner");
            // Returning Rejected ends the modal run at once, as a cancel would, without showing
            // the dialog.
            return int(QDialog::Rejected);
        };
        Modal::setHooks(hooks);
        // The QPointer turns null once the editor is deleted, which the last check waits for.
        QPointer<BannerWindowClass> editor = BannerWindow();
        w->EditBannerButton->click();
        QCOMPARE(shown, QStringLiteral("banner"));
        QVERIFY(!panelEnabled);
        QVERIFY(w->TabPanel1->isEnabled());
        // Closed when its modal run ends.
        QTRY_VERIFY(editor.isNull());
    }

    void cwMemoryEditorStaysOpen()
    {
        w->EditCWMemoriesButton->click();
        // Looked up after the press, so it is the editor that press opened; the second press must
        // return this same pointer.
        QPointer<CWMemoryEditClass> editor = CWMemoryEdit();
        QVERIFY(editor->isVisible());
        // The tabs can be switched at once, with the editor still open.
        QVERIFY(w->TabPanel1->isEnabled());
        w->TabPanel1->setCurrentIndex(3);
        QCOMPARE(w->TabPanel1->currentIndex(), 3);
        w->TabPanel1->setCurrentIndex(2);
        // A second press reaches the same editor.
        w->EditCWMemoriesButton->click();
        QCOMPARE(CWMemoryEdit(), editor.data());
        QVERIFY(editor->isVisible());
    }
};

QTEST_MAIN(TestConfigButtons)
#include "tst_configbuttons.moc"
