// The CW memory editor keeps the radio in its own mode from its opening
// "TT0;AI0;XQH;" to its closing "xqh;": meanwhile nothing else of the main
// window talks to the radio, so the closing "xqh;" never lands inside another
// transfer; and a quit with the editor open still sends that "xqh;" before
// the link closes.
#include "EditorTestSupport.h"

#include "editors/CWMemoryEdit.h"

#include <QPushButton>
#include <QTimer>

using EditorTest::Bench;

namespace {

const QByteArray kOpen = "TT0;AI0;XQH;ER030028D5;ER032828AD;ER03502885;ER0378285D;ER03A02835;ER03C8280D;";

} // namespace

class TestCWMemoryHold : public QObject {
    Q_OBJECT

    Bench bench;

    // The names of the program's timers that are running now.
    static QStringList armedTimers()
    {
        QStringList names;
        for (QWidget *window : QApplication::topLevelWidgets())
            for (QTimer *timer : window->findChildren<QTimer *>())
                if (timer->isActive())
                    names << timer->objectName();
        names.sort();
        return names;
    }

    // Opens the editor as its button does and waits for its read.
    QPointer<CWMemoryEditClass> openAndRead()
    {
        bench.w->EditCWMemoriesButton->setEnabled(true);
        bench.w->EditCWMemoriesButton->click();
        QPointer<CWMemoryEditClass> editor = CWMemoryEditClass::openWindow();
        (void)QTest::qWaitFor(
            [&] {
                return !editor
                       || (!editor->TransferRunning() && !editor->StartTimer->isActive() && !editor->m_fReading
                           && bench.radio().rawReceived().size() >= kOpen.size());
            },
            30000);
        return editor;
    }

private slots:
    void cleanup()
    {
        if (CWMemoryEditClass *editor = CWMemoryEditClass::openWindow())
            delete editor;
        bench.stop();
    }

    // Every control of the main window that would talk to the radio beeps
    // and sends nothing while the editor is open; once it has closed, the
    // radio got exactly the editor's "xqh;".
    void radioControlsBeepWhileTheEditorIsOpen_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("Save ZP4 Configuration") << QStringLiteral("SaveConfigButton");
        QTest::newRow("Restore ZP4 Configuration") << QStringLiteral("RestoreConfigButton");
        QTest::newRow("Edit Banner") << QStringLiteral("EditBannerButton");
        QTest::newRow("Send Firmware to ZP4") << QStringLiteral("SendZP4Button");
        QTest::newRow("Test Communications") << QStringLiteral("TestCommunicationsButton");
        QTest::newRow("Check Version Now") << QStringLiteral("GetRevButton");
        QTest::newRow("macro button") << QStringLiteral("macro");
    }
    void radioControlsBeepWhileTheEditorIsOpen()
    {
        QFETCH(QString, control);
        QVERIFY(bench.start());
        bench.storeMemory(0, QStringLiteral("CQ CQ DE ZP4 K"));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        QCOMPARE(bench.radio().rawReceived(), kOpen);
        bench.radio().clearLog();
        bench.rec->beeps = 0;

        QPushButton *button = control == QLatin1String("macro")
            ? bench.w->CommandMacroButton[0]
            : bench.w->findChild<QPushButton *>(control);
        QVERIFY(button);
        bench.w->mCommandMacroCommandText = QStringList(16, QString());
        bench.w->mCommandMacroCommandText[0] = QStringLiteral("FA;");
        button->setEnabled(true);
        const QStringList armedBefore = armedTimers();
        button->click();
        // Refused at once: a beep, and nothing left to run later (the
        // program's deferred work all runs from its timers).
        QCOMPARE(bench.rec->beeps, 1);
        QCOMPARE(armedTimers(), armedBefore);
        QVERIFY(editor);

        editor->close();
        QTRY_VERIFY(editor.isNull());
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
        QCOMPARE(bench.radio().rawReceived(), QByteArray("xqh;"));

        // Free again: the radio answers the next action, and got nothing in
        // between.
        bench.rec->beeps = 0;
        bench.w->CommandMacroButton[0]->setEnabled(true);
        bench.w->CommandMacroButton[0]->click();
        QCOMPARE(bench.rec->beeps, 0);
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("FA;"));
        QCOMPARE(bench.radio().rawReceived(), QByteArray("xqh;FA;"));
    }

    // The radio check armed by a folder change or "Check Version Now" waits
    // while the editor is open, and runs after its "xqh;".
    void revisionCheckWaitsForTheEditor()
    {
        QVERIFY(bench.start());
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        bench.radio().clearLog();
        // The check's timer fires twice, each time finding the radio held and
        // waiting again; a check that ran would have had its exchange (and
        // the radio its "I;") before the timer fired again.
        int fired = 0;
        QTimer *timer = bench.w->ZP4RevisionsTimer;
        const QMetaObject::Connection counting = connect(timer, &QTimer::timeout, this, [&] { ++fired; });
        timer->start();
        QTRY_VERIFY(fired >= 2);
        disconnect(counting);
        QVERIFY(timer->isActive());
        QVERIFY(bench.radio().rawReceived().isEmpty());

        editor->close();
        QTRY_VERIFY(editor.isNull());
        QTRY_VERIFY(bench.radio().rawReceived().startsWith("xqh;I;"));
    }

    // Quitting from the main window with the editor open: the editor's
    // "xqh;" reaches the radio before the program ends.
    void quitWithTheEditorOpenSendsXqh_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::newRow("serial port") << false;
        QTest::newRow("serial server") << true;
    }
    void quitWithTheEditorOpenSendsXqh()
    {
        QFETCH(bool, tcp);
        QVERIFY(bench.start(tcp));
        QPointer<CWMemoryEditClass> editor = openAndRead();
        QVERIFY(editor);
        bench.radio().clearLog();

        bench.w->FileExit_Action();
        QVERIFY(editor.isNull() || !editor->isVisible());
        QCOMPARE(bench.rec->quits, QList<int>{0});
        QTRY_COMPARE(bench.radio().rawReceived(), QByteArray("xqh;"));
    }

    // A quit asked while the editor waits for another radio action to end:
    // once that action has ended, the editor does not begin its read, also
    // when its wait timer comes before the main window's next try to close;
    // the program ends, and the radio gets the editor's "xqh;" alone.
    void quitWhileTheEditorWaitsForTheLink()
    {
        QVERIFY(bench.start());
        QPointer<CWMemoryEditClass> editor;
        {
            const RadioActionScope other(bench.w, RadioAction::ConfigurationSave);
            editor = CWMemoryEdit();
            editor->Show();
            QTRY_COMPARE(bench.rec->beeps, 1);   // it waits for the link
            bench.w->FileExit_Action();
            QVERIFY(bench.rec->quits.isEmpty());
        }
        QVERIFY(editor);
        editor->StartTimer_Action();
        QTRY_COMPARE(bench.rec->quits, QList<int>{0});
        QTRY_VERIFY(bench.radio().rawReceived().endsWith("xqh;"));
        QCOMPARE(bench.radio().rawReceived(), QByteArray("xqh;"));
        QVERIFY(bench.boxes().isEmpty());
    }
};

QTEST_MAIN(TestCWMemoryHold)
#include "tst_cwmemoryhold.moc"
