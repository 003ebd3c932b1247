// The context menu and editing keys of text areas and fields: the menu's
// content for each state, what each command does, the Ctrl keys, and the same
// behaviour on the terminal, the activity log and a plain line field.
#include "connection/ConnectionTestSupport.h"

#include "app/Window1.h"
#include "connection/CommandTester.h"
#include "link/Globals.h"
#include "platform/TextEditing.h"
#include "support/TestHooks.h"
#include "support/WhenHolds.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

using TextEditing::Command;

namespace {
// Joins the texts of the enabled items with commas in menu order, so an expected string such as
// "Cut,Copy,Delete,Select All" checks both which items are on and their order.
QString Enabled(const QList<TextEditing::MenuItem> &items)
{
    QStringList on;
    for (const auto &item : items)
        if (item.enabled)
            on << item.text;
    return on.join(QLatin1Char(','));
}

// The anchor goes to from and the position to to, so from > to gives a backward selection;
// selectionStart and selectionEnd still report the smaller and larger end.
void Select(QTextEdit *edit, int from, int to)
{
    QTextCursor cursor(edit->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

// An empty string clears the clipboard instead of setting empty text, so the menu sees no
// clipboard content.
void SetClipboard(const QString &text)
{
    if (text.isEmpty())
        QApplication::clipboard()->clear();
    else
        QApplication::clipboard()->setText(text);
}
} // namespace

using namespace ConnectionTest;

// Drives one real application window. A popup hook set in initTestCase replaces the real menu, so
// each right click or menu key returns the command held in choice at once.
class TestTextEditing : public QObject {
    Q_OBJECT
    Window1Class *w = nullptr;
    QList<TextEditing::MenuItem> shown;   // what the last popup offered
    // The widget that asked for the last popup.
    QWidget *shownOn = nullptr;
    // What the hook answers, as if picked from the menu; None behaves as a dismissed menu.
    Command choice = Command::None;
    // Popups opened since init, used to check that one event opens exactly one menu.
    int popups = 0;

    // Clicks near the widget's top-left corner; text areas are clicked on their viewport, where
    // their mouse events arrive.
    void rightClick(QWidget *target)
    {
        QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    }

private slots:
    void initTestCase()
    {
        TestHooks::install();
        Globals::reset();
        w = ReadyWindow();
        QVERIFY(Activate(w));
        // Every menu request goes through this hook. It records the items and the target and
        // returns choice at once, so the chosen command runs before the click returns.
        TextEditing::setPopup([this](QWidget *field, const QList<TextEditing::MenuItem> &items, const QPoint &) {
            ++popups;
            shown = items;
            shownOn = field;
            return choice;
        });
    }
    void init()
    {
        // Each test starts with no recorded popup and a dismissing choice.
        choice = Command::None;
        popups = 0;
        shown.clear();
        shownOn = nullptr;
        // Tab 3 holds the command field and the terminal used by most tests.
        w->TabPanel1->setCurrentIndex(3);
    }
    void cleanupTestCase()
    {
        // The hook is removed first; the window deleted is the current instance, which
        // menuFromTheKeyboard may have replaced.
        TextEditing::setPopup(nullptr);
        delete Window1Class::instance();
    }

    void menuFollowsTheState_data()
    {
        QTest::addColumn<int>("textLength");
        QTest::addColumn<int>("selection");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("empty, no clipboard") << 0 << 0 << false << "";
        QTest::newRow("empty, clipboard") << 0 << 0 << true << "Paste";
        QTest::newRow("text, no selection") << 12 << 0 << false << "Select All";
        QTest::newRow("text, no selection, clipboard") << 12 << 0 << true << "Paste,Select All";
        QTest::newRow("selection") << 12 << 3 << false << "Cut,Copy,Delete,Select All";
        QTest::newRow("selection, clipboard") << 12 << 3 << true << "Cut,Copy,Paste,Delete,Select All";
    }
    void menuFollowsTheState()
    {
        QFETCH(int, textLength);
        QFETCH(int, selection);
        QFETCH(bool, clipboard);
        QFETCH(QString, enabled);
        // Menu takes only the text length, the selection length and whether the clipboard has
        // content, without any widget.
        const auto items = TextEditing::Menu({textLength, selection, clipboard});
        QStringList texts;
        for (const auto &item : items)
            texts << item.text;
        // All six items are always present in this fixed order; the state only enables or disables
        // them.
        QCOMPARE(texts, QStringList({"Cut", "Copy", "Paste", "Delete", "-", "Select All"}));
        // The separator carries no command.
        QCOMPARE(items.at(4).command, Command::None);
        QCOMPARE(Enabled(items), enabled);
    }

    void terminalMenu_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("empty") << "" << 0 << 0 << "" << "";
        QTest::newRow("empty, clipboard") << "" << 0 << 0 << "FA;" << "Paste";
        QTest::newRow("text") << "RV01.07;" << 3 << 3 << "" << "Select All";
        QTest::newRow("text, clipboard") << "RV01.07;" << 3 << 3 << "FA;" << "Paste,Select All";
        QTest::newRow("selection") << "RV01.07;" << 2 << 7 << "" << "Cut,Copy,Delete,Select All";
        // A backward selection, 7 to 2, gives the same menu as a forward one.
        QTest::newRow("selection, clipboard") << "RV01.07;" << 7 << 2 << "FA;"
                                              << "Cut,Copy,Paste,Delete,Select All";
    }
    void terminalMenu()
    {
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, clipboard);
        QFETCH(QString, enabled);
        w->TesterTermField->setPlainText(text);
        Select(w->TesterTermField, from, to);
        SetClipboard(clipboard);
        // The focus starts on the command field, so the check below shows that the right click
        // moved it to the terminal.
        w->TesterField->setFocus();
        rightClick(w->TesterTermField->viewport());
        QCOMPARE(popups, 1);
        QCOMPARE(shownOn, static_cast<QWidget *>(w->TesterTermField));
        QCOMPARE(Enabled(shown), enabled);
        // Dismissed: the terminal has the focus and nothing changed.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->TesterTermField));
        QCOMPARE(w->TesterTermField->toPlainText(), text);
        // The dismissed menu leaves the selection and its range as they were.
        QCOMPARE(w->TesterTermField->textCursor().selectionStart(), qMin(from, to));
        QCOMPARE(w->TesterTermField->textCursor().selectionEnd(), qMax(from, to));
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
    }

    void menuCommands_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("selected");
        // The terminal holds "RV01.07;" and the clipboard "FA;" before each row.
        QTest::newRow("cut") << int(Command::Cut) << 2 << 7 << "RV;" << "01.07" << "";
        QTest::newRow("copy") << int(Command::Copy) << 2 << 7 << "RV01.07;" << "01.07" << "01.07";
        QTest::newRow("delete") << int(Command::Delete) << 2 << 7 << "RV;" << "FA;" << "";
        // Paste replaces the selected "01.07" with "FA;", keeping the terminal's own ';' after it.
        QTest::newRow("paste over selection") << int(Command::Paste) << 2 << 7 << "RVFA;;" << "FA;" << "";
        QTest::newRow("paste at caret") << int(Command::Paste) << 8 << 8 << "RV01.07;FA;" << "FA;" << "";
        QTest::newRow("select all") << int(Command::SelectAll) << 3 << 3 << "RV01.07;" << "FA;" << "RV01.07;";
        // Cut with nothing selected changes nothing and leaves the clipboard as it was.
        QTest::newRow("cut without selection") << int(Command::Cut) << 3 << 3 << "RV01.07;" << "FA;" << "";
    }
    void menuCommands()
    {
        QFETCH(int, command);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, text);
        QFETCH(QString, clipboard);
        QFETCH(QString, selected);
        w->TesterTermField->setPlainText(QStringLiteral("RV01.07;"));
        Select(w->TesterTermField, from, to);
        SetClipboard(QStringLiteral("FA;"));
        // The hook returns this command, so the right click below runs it at once.
        choice = Command(command);
        rightClick(w->TesterTermField->viewport());
        QCOMPARE(w->TesterTermField->toPlainText(), text);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
        QCOMPARE(w->TesterTermField->textCursor().selectedText(), selected);
    }

    void onlyRightClicksOpenTheMenu()
    {
        w->TesterTermField->setPlainText(QStringLiteral("RV01.07;"));
        QMouseEvent left(QEvent::MouseButtonPress, QPointF(5, 5), w->TesterTermField->mapToGlobal(QPointF(5, 5)),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // MouseDown returns whether it took the press. A left press is left to the text area; a
        // right press is taken and opens the menu.
        QCOMPARE(w->TesterTermField_MouseDown(&left), false);
        QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), w->TesterTermField->mapToGlobal(QPointF(5, 5)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCOMPARE(w->TesterTermField_MouseDown(&right), true);
        QCOMPARE(popups, 1);
        // The text area's own menu does not follow ours.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5), w->TesterTermField->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w->TesterTermField->viewport(), &menu);
        QTest::qWait(10);
        // After the event is handled there is no active popup widget.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    void editingKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("clipboardBefore");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("selected");
        // The terminal holds "RV01.07;" with "01.07" selected before each row.
        const int ctrl = int(Qt::ControlModifier);
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << "" << true << "RV01.07;" << "" << "RV01.07;";
        QTest::newRow("Ctrl+Shift+A") << int(Qt::Key_A) << ctrlShift << "" << true << "RV01.07;" << "" << "RV01.07;";
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << "" << true << "RV01.07;" << "01.07" << "01.07";
        QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << ctrlShift << "" << true << "RV01.07;" << "01.07" << "01.07";
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << "" << true << "RV;" << "01.07" << "";
        QTest::newRow("Ctrl+Shift+X") << int(Qt::Key_X) << ctrlShift << "" << true << "RV;" << "01.07" << "";
        // Pasting "9" over "01.07" gives "RV9;", with the caret after it and nothing selected.
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << "9" << true << "RV9;" << "9" << "";
        QTest::newRow("Ctrl+Shift+V") << int(Qt::Key_V) << ctrlShift << "9" << true << "RV9;" << "9" << "";
        // Nothing to paste: the selection stays.
        QTest::newRow("Ctrl+V, empty clipboard") << int(Qt::Key_V) << ctrl << "" << true << "RV01.07;" << ""
                                                 << "01.07";
        // Ctrl+Z and Ctrl+B are consumed but change nothing.
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << "" << true << "RV01.07;" << "" << "01.07";
        QTest::newRow("Ctrl+B") << int(Qt::Key_B) << ctrl << "" << true << "RV01.07;" << "" << "01.07";
        // Keys without Ctrl are not consumed and go on to the text area.
        QTest::newRow("plain A") << int(Qt::Key_A) << 0 << "" << false << "RV01.07;" << "" << "01.07";
    }
    void editingKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, clipboardBefore);
        QFETCH(bool, consumed);
        QFETCH(QString, text);
        QFETCH(QString, clipboard);
        QFETCH(QString, selected);
        const auto mods = Qt::KeyboardModifiers(modifiers);
        w->TesterTermField->setPlainText(QStringLiteral("RV01.07;"));
        Select(w->TesterTermField, 2, 7);
        SetClipboard(clipboardBefore);
        // The event goes straight to the window's handler, whose return value is the consumed
        // flag.
        QKeyEvent press(QEvent::KeyPress, key, mods, QString());
        QCOMPARE(w->TesterTermField_KeyDown(&press), consumed);
        QCOMPARE(w->TesterTermField->toPlainText(), text);
        QCOMPARE(QApplication::clipboard()->text(), clipboard);
        QCOMPARE(w->TesterTermField->textCursor().selectedText(), selected);
    }

    void keysReachTheTerminalThroughTheWindow()
    {
        w->TesterTermField->setPlainText(QStringLiteral("RV01.07;"));
        Select(w->TesterTermField, 0, 2);
        SetClipboard(QString());
        w->TesterTermField->setFocus();
        // Unlike editingKeys this sends a real key event to the widget, so it checks that the
        // handler sees keys typed into the terminal.
        QTest::keyClick(w->TesterTermField, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(w->TesterTermField->toPlainText(), QStringLiteral("01.07;"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("RV"));
        // Typing does not change the read-only terminal.
        QTest::keyClicks(w->TesterTermField, QStringLiteral("abc"));
        QCOMPARE(w->TesterTermField->toPlainText(), QStringLiteral("01.07;"));
    }

    void activityLogHasTheSameMenu()
    {
        w->TabPanel1->setCurrentIndex(1);
        w->StatusField->setPlainText(QStringLiteral("10:00:00 Configuration was saved\n"));
        // The first nine characters are the time stamp and the space after it; Delete through the
        // menu removes them.
        Select(w->StatusField, 0, 9);
        SetClipboard(QString());
        choice = Command::Delete;
        rightClick(w->StatusField->viewport());
        QCOMPARE(shownOn, static_cast<QWidget *>(w->StatusField));
        QCOMPARE(Enabled(shown), QStringLiteral("Cut,Copy,Delete,Select All"));
        QCOMPARE(w->StatusField->toPlainText(), QStringLiteral("Configuration was saved\n"));
        // Real Ctrl+A then Ctrl+C copy the whole log, trailing newline included.
        QTest::keyClick(w->StatusField, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w->StatusField, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Configuration was saved\n"));
    }

    // A key a one-line field takes is the field's alone: Ctrl+A, Ctrl+X in
    // the command field or the folder field cut the field's text, and the
    // terminal and the log stay as they were.
    void oneLineFieldKeepsItsKeys_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("command field") << 3;
        QTest::newRow("folder field") << 1;
    }
    void oneLineFieldKeepsItsKeys()
    {
        QFETCH(int, tab);
        w->TabPanel1->setCurrentIndex(tab);
        // Tab 3 pairs the command field with the terminal; tab 1 pairs the folder field with the
        // log.
        QLineEdit *field = tab == 3 ? w->TesterField : w->FolderPath;
        QTextEdit *area = tab == 3 ? w->TesterTermField : w->StatusField;
        const QString areaText = QStringLiteral("RV01.07;\nFA00014070000;\n");
        area->setPlainText(areaText);
        field->setText(QStringLiteral("SN;"));
        SetClipboard(QString());
        field->setFocus();
        // The focus must really be in the field, or the keys below would go elsewhere.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(field));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(field->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("SN;"));
        QCOMPARE(area->toPlainText(), areaText);
        // The field's Ctrl+A left no selection in the area.
        QVERIFY(!area->textCursor().hasSelection());
        // With the focus elsewhere on the tab the window's keys still reach the area.
        w->TabPanel1->setFocus();
        QTest::keyClick(w->TabPanel1, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A sent to the tab panel selects the whole area text.
        QCOMPARE(area->textCursor().selectedText().size(), areaText.size());
    }

    // The log and the terminal keep the Tab key, as their form asks.
    void tabKeyStaysInTheArea_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("key");
        QTest::newRow("terminal, Tab") << 3 << int(Qt::Key_Tab);
        QTest::newRow("terminal, Shift+Tab") << 3 << int(Qt::Key_Backtab);
        QTest::newRow("log, Tab") << 1 << int(Qt::Key_Tab);
        QTest::newRow("log, Shift+Tab") << 1 << int(Qt::Key_Backtab);
    }
    void tabKeyStaysInTheArea()
    {
        QFETCH(int, tab);
        QFETCH(int, key);
        w->TabPanel1->setCurrentIndex(tab);
        QTextEdit *area = tab == 3 ? w->TesterTermField : w->StatusField;
        area->setPlainText(QStringLiteral("RV01.07;"));
        area->setFocus();
        // Shift+Tab arrives as Key_Backtab with Shift held.
        QTest::keyClick(area, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(area));
        // The focus stayed in the area and no tab character was typed into it.
        QCOMPARE(area->toPlainText(), QStringLiteral("RV01.07;"));
    }

    // The Command Tester tab's focus order: the command field, the sixteen
    // macro buttons in the form's order, then the terminal.
    void commandTesterFocusOrder()
    {
        Globals::m_FirmwareStatus = QStringLiteral("Main");
        // Switching to tab 0 and back makes entering the tab set its focus, which must land on the
        // command field.
        w->TabPanel1->setCurrentIndex(0);
        w->TabPanel1->setCurrentIndex(3);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->TesterField));
        QList<QWidget *> expected;
        // Buttons 0 to 8 come in order, then 12, 9, 13, 10, 14, 11, 15; any change in the form's
        // tab order shows up here.
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 13, 10, 14, 11, 15})
            expected << w->CommandMacroButton[size_t(i)];
        expected << w->TesterTermField;
        QList<QWidget *> seen;
        // One Tab press per expected widget, recording where the focus lands after each.
        for (qsizetype n = 0; n < expected.size(); ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget();
        }
        QCOMPARE(seen, expected);
        Globals::m_FirmwareStatus.clear();
    }

    // The Menu key and Shift+F10 open the same six-item menu as a right
    // click, from the first use on; the toolkit's own menu never shows.
    void menuFromTheKeyboard_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("shiftF10");
        QTest::newRow("terminal, Menu key") << 3 << false;
        QTest::newRow("terminal, Shift+F10") << 3 << true;
        QTest::newRow("log, Menu key") << 1 << false;
        QTest::newRow("log, Shift+F10") << 1 << true;
    }
    void menuFromTheKeyboard()
    {
        QFETCH(int, tab);
        QFETCH(bool, shiftF10);
        // A fresh window: no right click has happened on it yet.
        delete Window1Class::instance();
        w = ReadyWindow();
        QVERIFY(Activate(w));
        w->TabPanel1->setCurrentIndex(tab);
        QTextEdit *area = tab == 3 ? w->TesterTermField : w->StatusField;
        area->setPlainText(QStringLiteral("RV01.07;"));
        Select(area, 2, 7);
        SetClipboard(QString());
        area->setFocus();
        choice = Command::Copy;
        // Shift+F10 and the Menu key are the two keyboard requests for a context menu.
        if (shiftF10)
            QTest::keyClick(area, Qt::Key_F10, Qt::ShiftModifier);
        else
            QTest::keyClick(area, Qt::Key_Menu);
        QCOMPARE(popups, 1);
        QCOMPARE(shownOn, static_cast<QWidget *>(area));
        // Same six entries and enabled set as a right click with a selection and an empty
        // clipboard.
        QCOMPARE(shown.size(), 6);
        QCOMPARE(Enabled(shown), QStringLiteral("Cut,Copy,Delete,Select All"));
        // The hook's Copy acted on the selected "01.07".
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("01.07"));
        // A context-menu request from the keyboard gets no second, foreign menu.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5), area->mapToGlobal(QPoint(5, 5)));
        // The request goes to both the viewport and the area itself, so neither shows the
        // toolkit's menu.
        QApplication::sendEvent(area->viewport(), &request);
        QApplication::sendEvent(area, &request);
        QTest::qWait(10);
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        QCOMPARE(popups, 1);
    }

    // The terminal draws no selection while it has no focus (the selection
    // stays); the log keeps showing its selection.
    void selectionShownOnlyWithFocus_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("shownWithoutFocus");
        QTest::newRow("terminal") << 3 << false;
        QTest::newRow("log") << 1 << true;
    }
    void selectionShownOnlyWithFocus()
    {
        QFETCH(int, tab);
        QFETCH(bool, shownWithoutFocus);
        w->TabPanel1->setCurrentIndex(tab);
        QTextEdit *area = tab == 3 ? w->TesterTermField : w->StatusField;
        area->setPlainText(QStringLiteral("RV01.07;\nFA00014070000;"));
        QLineEdit *elsewhere = tab == 3 ? w->TesterField : w->FolderPath;
        elsewhere->setFocus();
        QVERIFY(!area->hasFocus());
        QTextCursor none(area->document());
        area->setTextCursor(none);
        // Taken with no selection while another field has the focus.
        const QImage plain = area->viewport()->grab().toImage();
        Select(area, 0, 8);
        const QImage selected = area->viewport()->grab().toImage();
        // Equal images mean the selection is not drawn without focus: expected for the terminal,
        // not for the log.
        QCOMPARE(plain == selected, !shownWithoutFocus);
        // The terminal keeps the selection even though it does not draw it.
        QCOMPARE(area->textCursor().selectedText(), QStringLiteral("RV01.07;"));
        // With the focus the selection shows.
        area->setFocus();
        QVERIFY(area->hasFocus());
        QVERIFY(area->viewport()->grab().toImage() != plain);
    }

    // After every new status line and every edit of the log, the insertion
    // point stands after the last character.
    void logInsertionPointAtTheEnd()
    {
        w->TabPanel1->setCurrentIndex(1);
        w->StatusField->clear();
        Globals::SetStatusText(QStringLiteral("Configuration was saved"), false);
        Globals::SetStatusText(QStringLiteral("Ready"), false);
        const auto atEnd = [this] {
            const QTextCursor c = w->StatusField->textCursor();
            // characterCount includes the final paragraph separator, so the last insertion
            // position is characterCount() - 1.
            return !c.hasSelection() && c.position() == w->StatusField->document()->characterCount() - 1;
        };
        QVERIFY(atEnd());
        SetClipboard(QStringLiteral("pasted "));
        // Delete, Cut and Paste through the menu each edit the start of the log; after each one
        // the caret must be back at the end.
        for (Command command : {Command::Delete, Command::Cut, Command::Paste}) {
            Select(w->StatusField, 0, 9);
            choice = command;
            rightClick(w->StatusField->viewport());
            QVERIFY2(atEnd(), qPrintable(QStringLiteral("after command %1").arg(int(command))));
        }
        SetClipboard(QStringLiteral("pasted "));
        Select(w->StatusField, 0, 4);
        w->StatusField->setFocus();
        // Ctrl+V pastes over the first four characters, yet the caret still ends at the end of the
        // log.
        QTest::keyClick(w->StatusField, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(atEnd());
        QVERIFY(w->StatusField->toPlainText().startsWith(QStringLiteral("pasted ")));
        // Select All keeps its selection until the next line arrives.
        QTest::keyClick(w->StatusField, Qt::Key_A, Qt::ControlModifier);
        // The whole log is selected; SetStatusText adding a line then puts the caret back at the
        // end.
        QCOMPARE(w->StatusField->textCursor().selectedText().size(), w->StatusField->toPlainText().size());
        Globals::SetStatusText(QStringLiteral("Ready"), false);
        QVERIFY(atEnd());
    }

    // The real menu does not wait for the choice: a menu left open on the
    // activity log or the terminal holds up nothing that lets events run
    // meanwhile (a firmware load between its blocks). The choice still acts.
    void menuLeftOpenHoldsNothingUp_data()
    {
        QTest::addColumn<QString>("area");
        QTest::newRow("activity log") << QStringLiteral("StatusField");
        QTest::newRow("terminal") << QStringLiteral("TesterTermField");
    }
    void menuLeftOpenHoldsNothingUp()
    {
        QFETCH(QString, area);
        // The area is found by its object name, which the data rows give.
        auto *field = w->findChild<QTextEdit *>(area);
        QVERIFY(field);
        w->TabPanel1->setCurrentIndex(area == QLatin1String("StatusField") ? 1 : 3);
        field->setPlainText(QStringLiteral("line one"));
        // Without the hook the real QMenu opens.
        TextEditing::setPopup(nullptr);
        bool returned = false;
        bool openBeforeReturn = false;
        QMenu *open = nullptr;
        // Once a QMenu becomes the active popup, the action records whether rightClick had
        // returned yet. If it had not, the menu blocked the call, so it is closed to let the test
        // go on.
        WhenHolds seen([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; },
                       [&] {
                           openBeforeReturn = !returned;
                           open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                           if (openBeforeReturn)
                               open->close();   // lets the waiting menu end
                       });
        rightClick(field->viewport());
        // Set once rightClick returns; a menu seen after this did not block it.
        returned = true;
        // QTRY_VERIFY lets events run until the menu has been seen.
        QTRY_VERIFY(seen.done());
        QVERIFY(!openBeforeReturn);
        // Select All, chosen later, still acts on the field.
        QAction *selectAll = nullptr;
        // The still-open menu's actions are searched for Select All by text.
        for (QAction *action : open->actions())
            if (action->text() == QLatin1String("Select All"))
                selectAll = action;
        QVERIFY(selectAll);
        // Triggered long after the click returned, it must still select the field's text.
        selectAll->trigger();
        QCOMPARE(field->textCursor().selectedText(), QStringLiteral("line one"));
        open->close();
        // The recording hook from initTestCase is put back for the tests that follow.
        TextEditing::setPopup([this](QWidget *f, const QList<TextEditing::MenuItem> &items, const QPoint &) {
            ++popups;
            shown = items;
            shownOn = f;
            return choice;
        });
    }

    void lineFieldsAttached()
    {
        QLineEdit field;
        // Attach gives a plain QLineEdit the same keys and menu as the text areas.
        TextEditing::Attach(&field);
        field.setText(QStringLiteral("Macro 1"));
        field.setSelection(0, 5);
        SetClipboard(QString());
        QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);
        // Ctrl+X cut the first five selected characters into the clipboard.
        QCOMPARE(field.text(), QStringLiteral(" 1"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Macro"));
        field.setCursorPosition(0);
        // Ctrl+Shift+V pastes like Ctrl+V, here at the caret moved to the start.
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(field.text(), QStringLiteral("Macro 1"));
        // Ctrl+Z is taken and does nothing.
        QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field.text(), QStringLiteral("Macro 1"));
        // Other keys type as usual.
        QTest::keyClick(&field, Qt::Key_End);
        QTest::keyClicks(&field, QStringLiteral("6"));
        QCOMPARE(field.text(), QStringLiteral("Macro 16"));

        // setSelection(6, 2) selects two characters from position 6, the "16".
        field.setSelection(6, 2);
        choice = Command::Copy;
        QTest::mouseClick(&field, Qt::RightButton);
        QCOMPARE(shownOn, static_cast<QWidget *>(&field));
        // All five commands are on: there is text, a selection, and the clipboard still holds
        // "Macro".
        QCOMPARE(Enabled(shown), QStringLiteral("Cut,Copy,Paste,Delete,Select All"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("16"));
        choice = Command::Delete;
        QTest::mouseClick(&field, Qt::RightButton);
        // Delete removes the selected "16".
        QCOMPARE(field.text(), QStringLiteral("Macro "));
    }
};

// QTEST_MAIN supplies main(), creating the application the window and clipboard need.
QTEST_MAIN(TestTextEditing)
#include "tst_textediting.moc"
