// The sixteen macro buttons and "Edit Macros".
#include "ConnectionTestSupport.h"
#include "RadioOnWindow.h"

#include "app/Window1.h"
#include "connection/CommandTester.h"
#include "link/Globals.h"
#include "macros/CommandMacroWin.h"
#include "support/TestHooks.h"

#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QtTest>

using namespace ConnectionTest;

class TestMacros : public QObject {
    Q_OBJECT
    Window1Class *w = nullptr;
    RadioOnWindow link;

    // Going to tab 0 first makes the move to tab 3 a real change even when tab 3 is already
    // current, since setCurrentIndex to the current index does nothing.
    void selectTester(const QString &status)
    {
        Globals::m_FirmwareStatus = status;
        w->TabPanel1->setCurrentIndex(0);
        w->TabPanel1->setCurrentIndex(3);
    }
    // Fills the sixteen macro slots from one pattern, e.g. "Macro %1" gives "Macro 1" to "Macro
    // 16", so slot 15 holds "Macro 16".
    static QStringList Numbered(const QString &pattern)
    {
        QStringList list;
        for (int n = 1; n <= 16; ++n)
            list << pattern.arg(n);
        return list;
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
        w->TesterTermField->clear();
        // Default labels, empty commands and edit mode 0 each time, so a test sees only the
        // changes it makes itself.
        w->mCommandMacroButtonText = Numbered(QStringLiteral("Macro %1"));
        w->mCommandMacroCommandText = QStringList(16, QString());
        w->m_editmode = 0;
        // Tester tab with the main firmware, which the send tests need for the macro buttons to be
        // enabled.
        selectTester(QStringLiteral("Main"));
    }
    void cleanup()
    {
        link.close(w);
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            if (dynamic_cast<CommandMacroWinClass *>(window))
                window->close();
        QTest::qWait(1);
    }
    void cleanupTestCase() { delete Window1Class::instance(); }

    void buttonSendsItsCommand_data()
    {
        QTest::addColumn<int>("transport");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("wire");
        // Element 4 is the first button of the second row: macro 5.
        QTest::newRow("serial, macro 5") << 0 << 4 << "FA;" << QByteArray("FA;");
        QTest::newRow("network, macro 5") << 1 << 4 << "FA;" << QByteArray("FA;");
        // The command goes out exactly as stored: no ";" is appended and no spaces are trimmed.
        QTest::newRow("no terminator added") << 0 << 0 << "FA00014060000" << QByteArray("FA00014060000");
        QTest::newRow("nothing trimmed") << 0 << 15 << " KY TEST; " << QByteArray(" KY TEST; ");
        QTest::newRow("two commands") << 1 << 9 << "AI0;XQ0;" << QByteArray("AI0;XQ0;");
    }
    void buttonSendsItsCommand()
    {
        QFETCH(int, transport);
        QFETCH(int, index);
        QFETCH(QString, command);
        QFETCH(QByteArray, wire);
        QVERIFY(link.open(w, transport == 1));
        link.radio->setReply(QByteArrayLiteral("FA;"), QByteArray());
        w->mCommandMacroCommandText[index] = command;
        QVERIFY(w->CommandMacroButton[size_t(index)]->isEnabled());
        QTest::mouseClick(w->CommandMacroButton[size_t(index)], Qt::LeftButton);
        // Waits for the bytes, then waits 50 ms more and compares again, so a second send or any
        // extra byte would fail the test.
        QTRY_COMPARE(link.radio->rawReceived(), wire);
        QTest::qWait(50);
        QCOMPARE(link.radio->rawReceived(), wire);
        // Echoed at the end in green, after a line end.
        QCOMPARE(w->TesterTermField->toPlainText(), QLatin1Char('\n') + command);
        const QTextBlock last = w->TesterTermField->document()->lastBlock();
        QTextCursor cursor(last);
        // A cursor's char format is that of the character before its position, so positions 1 to
        // size cover each echoed character, 0 to size minus 1.
        for (int i = 1; i <= command.size(); ++i) {
            cursor.setPosition(last.position() + i);
            QCOMPARE(cursor.charFormat().foreground().color(), QColor(0, 136, 0));
        }
    }

    void emptyMacroSendsNothing()
    {
        QVERIFY(link.open(w, false));
        w->mCommandMacroCommandText[7] = QStringLiteral("I;");
        // Button 3's command is empty after init, so it sends nothing and its echo adds only the
        // line end.
        w->CommandMacroButton[3]->click();
        w->CommandMacroButton[7]->click();
        QVERIFY(link.radio->waitForCommands(1, 2000));
        QTest::qWait(50);
        QCOMPARE(link.radio->rawReceived(), QByteArray("I;"));
        // The first "\n" is the empty macro's echo and the second begins the echo of "I;"; the raw
        // bytes being exactly "I;" show button 3 sent nothing.
        QCOMPARE(w->TesterTermField->toPlainText().left(4), QStringLiteral("\n\nI;"));
    }

    void echoKeepsTheUsersSelection()
    {
        QVERIFY(link.open(w, false));
        // The text starts as "RV01.07;", so positions 2 to 4 select "01", which must stay selected
        // after the echo is added at the end.
        CommandTester::Append(w->TesterTermField, QStringLiteral("RV01.07;"), Qt::black);
        QTextCursor selection(w->TesterTermField->document());
        selection.setPosition(2);
        selection.setPosition(4, QTextCursor::KeepAnchor);
        w->TesterTermField->setTextCursor(selection);
        w->mCommandMacroCommandText[0] = QStringLiteral("FA;");
        w->CommandMacroButton[0]->click();
        QCOMPARE(w->TesterTermField->toPlainText(), QStringLiteral("RV01.07;\nFA;"));
        QCOMPARE(w->TesterTermField->textCursor().selectedText(), QStringLiteral("01"));
    }

    void buttonsNeedTheMainFirmware_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("BootLoader") << "BootLoader";
        QTest::newRow("Unknown") << "Unknown";
    }
    void buttonsNeedTheMainFirmware()
    {
        QFETCH(QString, status);
        selectTester(status);
        // Every macro button is disabled without the main firmware, while Edit Macros stays
        // enabled.
        for (QPushButton *button : w->CommandMacroButton)
            QVERIFY(!button->isEnabled());
        QVERIFY(w->EditMacrosButton->isEnabled());
        // The status is read at the tab change only.
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        // Still disabled, since the status has changed but the tab has not.
        QVERIFY(!w->CommandMacroButton[0]->isEnabled());
        selectTester(QStringLiteral("Main"));
        for (QPushButton *button : w->CommandMacroButton)
            QVERIFY(button->isEnabled());
    }

    void editMacrosOpensTheEditor()
    {
        w->mCommandMacroButtonText[0] = QStringLiteral("VFO A");
        w->mCommandMacroCommandText[0] = QStringLiteral("FA;");
        QTest::mouseClick(w->EditMacrosButton, Qt::LeftButton);
        QCOMPARE(w->m_editmode, qint64(4));
        QPointer<CommandMacroWinClass> editor = CommandMacroWin();
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Macros"));
        QCOMPARE(editor->Label1->text(), QStringLiteral("Edit Macros"));
        QCOMPARE(editor->MacroField[0]->text(), QStringLiteral("VFO A"));
        QCOMPARE(editor->MacroCommand[0]->text(), QStringLiteral("FA;"));
        QCOMPARE(editor->MacroField[15]->text(), QStringLiteral("Macro 16"));

        // Pressed again while open: the same editor, its rows not loaded again.
        editor->MacroField[0]->setText(QStringLiteral("edited"));
        // Reset so the check below shows the second press sets edit mode again.
        w->m_editmode = 0;
        w->EditMacrosButton->click();
        QCOMPARE(CommandMacroWin(), editor.data());
        QCOMPARE(w->m_editmode, qint64(4));
        QCOMPARE(editor->MacroField[0]->text(), QStringLiteral("edited"));

        // Closed, it is gone; the next press builds a fresh one.
        editor->close();
        // The editor is deleted some time after the close, so the check waits for the pointer to
        // turn null.
        QTRY_VERIFY(editor.isNull());
        w->EditMacrosButton->click();
        // A new editor loads its rows from the window again, so "VFO A" is back and the unsaved
        // "edited" is gone.
        QCOMPARE(CommandMacroWin()->MacroField[0]->text(), QStringLiteral("VFO A"));
    }
};

QTEST_MAIN(TestMacros)
#include "tst_macros.moc"
