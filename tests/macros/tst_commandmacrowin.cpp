// The macro and memory list editor: its form, opening, Save and Cancel in
// every mode, and the editing of its fields.
#include "support/TestPictures.h"
#include "connection/ConnectionTestSupport.h"
#include "connection/RadioOnWindow.h"

#include "app/EasyPrefs.h"
#include "app/Window1.h"
#include "dialogs/MessageChoice.h"
#include "macros/CommandMacroWin.h"
#include "macros/MacroTestSupport.h"
#include "support/TestHooks.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <optional>

using namespace ConnectionTest;
using MacroTest::Numbered;
using TextEditing::Command;

namespace {

// Answers the unsaved-changes question with "Yes" (true) or "Cancel".
void AnswerQuestion(bool yes, int *asked)
{
    // This replaces the modal exec hook. Every dialog run modally returns at once. Only a
    // MessageChoiceClass box is counted, and it is answered by calling its Yes or Cancel action
    // before the return.
    Modal::hooks().exec = [yes, asked](QDialog *dialog) {
        if (auto *choice = dynamic_cast<MessageChoiceClass *>(dialog)) {
            ++*asked;
            if (yes)
                choice->YesButton_Action();
            else
                choice->CancelButton_Action();
        }
        // Rejected is returned for every dialog. The answer the editor sees comes from the button
        // action called on the box.
        return int(QDialog::Rejected);
    };
}

// Control is always held. Passing Qt::ShiftModifier as extra gives Ctrl+Shift+key.
void KeyCtrl(QWidget *field, Qt::Key key, Qt::KeyboardModifiers extra = Qt::NoModifier)
{
    QTest::keyClick(field, key, Qt::ControlModifier | extra);
}

} // namespace

// All tests share one main window w, built once in initTestCase. init resets its sixteen macros to
// "Macro 1" to "Macro 16" with empty commands, empties the three memory lists and zeroes
// m_editmode and m_ChoicePressed. cleanup closes each visible editor.
class TestCommandMacroWin : public QObject {
    Q_OBJECT
    Window1Class *w = nullptr;

    // The editor is opened through the main window's button, as a user opens it. CommandMacroWin()
    // then returns that editor.
    CommandMacroWinClass *OpenMacros()
    {
        w->EditMacrosButton->click();
        CommandMacroWinClass *editor = CommandMacroWin();
        return editor;
    }
    // Only visible top-level editors are listed, so an editor that has been closed is not counted
    // even before it is deleted.
    static QList<CommandMacroWinClass *> OpenEditors() { return MacroTest::OpenEditors<CommandMacroWinClass>(); }

private slots:
    void initTestCase()
    {
        Globals::reset();
        w = ReadyWindow();
        w->move(40, 30);
        QVERIFY(Activate(w));
    }
    void init()
    {
        TestHooks::install();
        TextEditing::setPopup(nullptr);
        QApplication::clipboard()->clear();
        w->mCommandMacroButtonText = Numbered(QStringLiteral("Macro %1"));
        // QStringList(16, QString()) makes sixteen empty commands to match the sixteen labels.
        w->mCommandMacroCommandText = QStringList(16, QString());
        // The captions are set by hand because the lists alone do not change the buttons. Without
        // this, a button would keep the caption saved by an earlier test.
        for (int i = 0; i < 16; ++i)
            w->CommandMacroButton[size_t(i)]->setText(w->mCommandMacroButtonText.at(i));
        w->mCWmemoriesButtonText.clear();
        w->mCWmemoriesCommandText.clear();
        w->mRTTYmemoriesButtonText.clear();
        w->mRTTYmemoriesCommandText.clear();
        w->mPSKmemoriesButtonText.clear();
        w->mPSKmemoriesCommandText.clear();
        w->m_editmode = 0;
        w->m_ChoicePressed = 0;
    }
    void cleanup()
    {
        TextEditing::setPopup(nullptr);
        for (CommandMacroWinClass *editor : OpenEditors())
            editor->close();
        // The short wait lets pending events run so the closes finish before the next test opens
        // an editor.
        QTest::qWait(1);
    }
    void cleanupTestCase() { delete Window1Class::instance(); }

    void form_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        QTest::newRow("StaticText1") << "StaticText1" << QRect(20, 14, 89, 20) << "Button Label";
        QTest::newRow("StaticText2") << "StaticText2" << QRect(129, 14, 133, 20) << "Text to Send";
        QTest::newRow("Label1") << "Label1" << QRect(382, 13, 192, 20) << "Edit Macros";
        QTest::newRow("Save, 25 high") << "PushButton1" << QRect(382, 455, 90, 25) << "Save";
        QTest::newRow("Cancel, 25 high") << "PushButton2" << QRect(484, 455, 90, 25) << "Cancel";
    }
    // Each data row checks one control. Every row also checks the fixed 594 by 480 size: equal
    // minimum and maximum sizes with no maximize button. Label1 is right-aligned in a 16-pixel
    // font. Neither button is auto-default, so Return in a field does not press Save.
    void form()
    {
        QFETCH(QString, control);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        CommandMacroWinClass *editor = OpenMacros();
        QCOMPARE(editor->size(), QSize(594, 480));
        QCOMPARE(editor->minimumSize(), editor->maximumSize());
        QVERIFY(!(editor->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(editor->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(editor->windowFlags() & Qt::WindowCloseButtonHint);
        auto *widget = editor->findChild<QWidget *>(control);
        QVERIFY(widget);
        QCOMPARE(widget->geometry(), rect);
        if (auto *label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), text);
        else
            QCOMPARE(qobject_cast<QPushButton *>(widget)->text(), text);
        QCOMPARE(editor->Label1->font().pixelSize(), 16);
        QVERIFY(editor->Label1->alignment() & Qt::AlignRight);
        QVERIFY(!editor->PushButton1->autoDefault() && !editor->PushButton2->autoDefault());
    }

    void rowsAndFocusOrder()
    {
        CommandMacroWinClass *editor = OpenMacros();
        for (int i = 0; i < 16; ++i) {
            // Rows are 26 pixels apart from y 39. Row 15 starts at 39 + 26 × 15 = 429 and ends at
            // 450, above the buttons at 455.
            QCOMPARE(editor->MacroField[size_t(i)]->geometry(), QRect(20, 39 + 26 * i, 80, 22));
            QCOMPARE(editor->MacroCommand[size_t(i)]->geometry(), QRect(129, 39 + 26 * i, 445, 22));
            QCOMPARE(editor->MacroField[size_t(i)]->index(), i);
        }
        // Label, command, next label ..., then Save and Cancel.
        QCOMPARE(editor->MacroField[3]->nextInFocusChain(), editor->MacroCommand[3]);
        QCOMPARE(editor->MacroCommand[3]->nextInFocusChain(), editor->MacroField[4]);
        QCOMPARE(editor->MacroCommand[15]->nextInFocusChain(), editor->PushButton1);
        QCOMPARE(editor->PushButton1->nextInFocusChain(), editor->PushButton2);
        // The last row ends above the buttons, which end at the window's bottom.
        QVERIFY(editor->MacroField[15]->geometry().bottom() < editor->PushButton1->geometry().top());
        // bottom() is top + height − 1, so 455 + 25 − 1 = 479. Adding one gives the window height
        // of 480.
        QCOMPARE(editor->PushButton2->geometry().bottom() + 1, 480);
    }

    void opensBesideTheMainWindow()
    {
        w->move(120, 90);
        CommandMacroWinClass *editor = OpenMacros();
        // The editor opens 3 pixels right of and 80 below the main window's position. With w at
        // 120,90, it opens at 123,170.
        QCOMPARE(editor->pos(), QPoint(w->x() + 3, w->y() + 80));
        QVERIFY(editor->isVisible());
        QVERIFY(!editor->isModal());
        // Moving the main window back keeps the position set in initTestCase for the later tests.
        w->move(40, 30);
    }

    void saveStoresEveryRowAsTyped()
    {
        CommandMacroWinClass *editor = OpenMacros();
        QCOMPARE(editor->MacroField[0]->selectedText(), QStringLiteral("Macro 1"));
        // Leading and trailing spaces are kept on Save, in both the list and the button caption.
        editor->MacroField[0]->setText(QStringLiteral(" vfo a "));
        editor->MacroCommand[0]->setText(QStringLiteral(" FA00014060000; "));
        editor->MacroField[5]->setText(QString());
        editor->PushButton1->click();
        // QTRY_VERIFY polls, because the editor may be hidden only after the click has returned.
        QTRY_VERIFY(OpenEditors().isEmpty());
        QCOMPARE(w->mCommandMacroButtonText.at(0), QStringLiteral(" vfo a "));
        QCOMPARE(w->mCommandMacroCommandText.at(0), QStringLiteral(" FA00014060000; "));
        QCOMPARE(w->CommandMacroButton[0]->text(), QStringLiteral(" vfo a "));
        // An empty label gives an empty caption; the other rows are unchanged.
        QCOMPARE(w->CommandMacroButton[5]->text(), QString());
        QCOMPARE(w->mCommandMacroButtonText.at(6), QStringLiteral("Macro 7"));
        QCOMPARE(w->mCommandMacroButtonText.size(), 16);
    }

    void saveRemovesLineBreaks()
    {
        CommandMacroWinClass *editor = OpenMacros();
        editor->MacroField[2]->setText(QStringLiteral("two\nlines"));
        // What Save stores has \r, \n and \t removed: "FA;\r\nFB;\t" becomes "FA;FB;", and the
        // caption follows the stored label.
        editor->MacroCommand[2]->setText(QStringLiteral("FA;\r\nFB;\t"));
        editor->PushButton1->click();
        QCOMPARE(w->mCommandMacroButtonText.at(2), QStringLiteral("twolines"));
        QCOMPARE(w->mCommandMacroCommandText.at(2), QStringLiteral("FA;FB;"));
        QCOMPARE(w->CommandMacroButton[2]->text(), QStringLiteral("twolines"));
    }

    void cancelAsksAboutChanges_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("radioAction"); // a radio action (a firmware load) runs meanwhile
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("beeps");
        QTest::newRow("no change: closes") << false << false << true << false << 0 << true << 0;
        QTest::newRow("change, Yes: closes") << true << false << true << false << 1 << true << 0;
        QTest::newRow("change, Cancel: stays") << true << false << false << false << 1 << false << 0;
        QTest::newRow("Esc, change, Cancel: stays") << true << true << false << false << 1 << false << 0;
        QTest::newRow("Esc, no change: closes") << false << true << false << false << 0 << true << 0;
        // The question's modal loop would hold the radio action until it is
        // answered: no question, a beep, the editor stays with its edits.
        QTest::newRow("change, radio action: beeps, stays") << true << false << true << true << 0 << false << 1;
        QTest::newRow("Esc, change, radio action: beeps, stays") << true << true << true << true << 0 << false << 1;
        QTest::newRow("no change, radio action: closes") << false << false << true << true << 0 << true << 0;
    }
    // The question is asked only when a field was edited. Yes closes the editor and Cancel keeps
    // it. Escape acts like the Cancel button. While a radio action runs, an edited editor gets a
    // beep instead of a question and stays open.
    void cancelAsksAboutChanges()
    {
        QFETCH(bool, edit);
        QFETCH(bool, escape);
        QFETCH(bool, yes);
        QFETCH(bool, radioAction);
        QFETCH(int, asked);
        QFETCH(bool, closed);
        QFETCH(int, beeps);
        TestHooks::Recorder &rec = TestHooks::install();
        int questions = 0;
        AnswerQuestion(yes, &questions);
        // QPointer turns null if the closed editor is deleted. The fields are read only in the
        // rows where it stays open.
        QPointer<CommandMacroWinClass> editor = OpenMacros();
        QVERIFY(Activate(editor));
        if (edit)
            editor->MacroCommand[4]->setText(QStringLiteral("KY TEST;"));
        {
            std::optional<RadioActionScope> action;
            if (radioAction)
                action.emplace(w, RadioAction::FirmwareLoad);
            if (escape)
                QTest::keyClick(editor->MacroCommand[4], Qt::Key_Escape);
            else
                editor->PushButton2->click();
        }
        QCOMPARE(questions, asked);
        QCOMPARE(rec.beeps, beeps);
        // m_ChoicePressed stays 0 in every row, whether a question was answered or not.
        QCOMPARE(w->m_ChoicePressed, qint64(0));
        QCOMPARE(OpenEditors().isEmpty(), closed);
        // Nothing was stored either way.
        QCOMPARE(w->mCommandMacroCommandText.at(4), QString());
        if (!closed)
            QCOMPARE(editor->MacroCommand[4]->text(), QStringLiteral("KY TEST;"));
    }

    // The close box discards edits without asking: questions stays 0, and the stored label is
    // still "Macro 1".
    void closeBoxStoresNothing()
    {
        int questions = 0;
        AnswerQuestion(false, &questions);
        CommandMacroWinClass *editor = OpenMacros();
        editor->MacroField[0]->setText(QStringLiteral("edited"));
        editor->close();
        QCOMPARE(questions, 0);
        QCOMPARE(w->mCommandMacroButtonText.at(0), QStringLiteral("Macro 1"));
        QTRY_VERIFY(OpenEditors().isEmpty());
        // Opened again: the stored texts, not the discarded edits.
        QCOMPARE(OpenMacros()->MacroField[0]->text(), QStringLiteral("Macro 1"));
    }

    // Return, in a field or on the focused Save button, neither saves nor closes. Label 1 is still
    // "Macro 2" afterwards.
    void returnPressesNoButton()
    {
        CommandMacroWinClass *editor = OpenMacros();
        QVERIFY(Activate(editor));
        editor->MacroField[1]->setText(QStringLiteral("x"));
        QTest::keyClick(editor->MacroField[1], Qt::Key_Return);
        editor->PushButton1->setFocus();
        QTest::keyClick(editor->PushButton1, Qt::Key_Return);
        QVERIFY(editor->isVisible());
        QCOMPARE(w->mCommandMacroButtonText.at(1), QStringLiteral("Macro 2"));
    }

    void memoryModes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("mode");
        QTest::newRow("CW") << "EditCWTerminalMemories" << 1;
        QTest::newRow("RTTY") << "EditRTTYTerminalMemories" << 2;
        QTest::newRow("PSK31") << "EditPSKTerminalMemories" << 3;
    }
    void memoryModes()
    {
        QFETCH(QString, command);
        QFETCH(int, mode);
        // Both arrays are indexed by mode, so modes 1, 2 and 3 pick the CW, RTTY and PSK31 lists.
        // Entry 0 is never used here.
        QStringList *labels[] = {nullptr, &w->mCWmemoriesButtonText, &w->mRTTYmemoriesButtonText,
                                 &w->mPSKmemoriesButtonText};
        QStringList *commands[] = {nullptr, &w->mCWmemoriesCommandText, &w->mRTTYmemoriesCommandText,
                                   &w->mPSKmemoriesCommandText};
        // Lists shorter than sixteen: empty rows, padded by Save.
        *labels[mode] = QStringList{QStringLiteral("CQ")};
        QVERIFY(commands[mode]->isEmpty());
        w->InvokeMenuCommand(command);
        CommandMacroWinClass *editor = CommandMacroWin();
        QCOMPARE(editor->Mode(), qint64(mode));
        // In the memory modes the heading Label1 is empty.
        QCOMPARE(editor->Label1->text(), QString());
        QCOMPARE(editor->MacroField[0]->text(), QStringLiteral("CQ"));
        QCOMPARE(editor->MacroField[15]->text(), QString());
        QCOMPARE(editor->MacroCommand[0]->text(), QString());
        editor->MacroField[9]->setText(QStringLiteral("TEST"));
        editor->MacroCommand[9]->setText(QStringLiteral("cq test de zp4"));
        editor->PushButton1->click();
        QCOMPARE(labels[mode]->size(), 16);
        QCOMPARE(commands[mode]->size(), 16);
        QCOMPARE(labels[mode]->at(9), QStringLiteral("TEST"));
        QCOMPARE(commands[mode]->at(9), QStringLiteral("cq test de zp4"));
        // The command macros and the buttons are untouched.
        QCOMPARE(w->mCommandMacroButtonText, Numbered(QStringLiteral("Macro %1")));
        QCOMPARE(w->CommandMacroButton[9]->text(), QStringLiteral("Macro 10"));
    }

    // Asking for CW memories while the macro editor is open returns the same editor in its current
    // mode. The title, the heading and the edited row stay, Save writes only the command macros,
    // and both CW lists stay empty.
    void anotherModeWhileOpenKeepsTheRowsWithTheirLists()
    {
        CommandMacroWinClass *editor = OpenMacros();
        editor->MacroCommand[0]->setText(QStringLiteral("FA;"));
        w->InvokeMenuCommand(QStringLiteral("EditCWTerminalMemories"));
        QCOMPARE(CommandMacroWin(), editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Macros"));
        QCOMPARE(editor->Label1->text(), QStringLiteral("Edit Macros"));
        QCOMPARE(editor->MacroCommand[0]->text(), QStringLiteral("FA;"));
        editor->PushButton1->click();
        QCOMPARE(w->mCommandMacroCommandText.at(0), QStringLiteral("FA;"));
        QVERIFY(w->mCWmemoriesCommandText.isEmpty());
        QVERIFY(w->mCWmemoriesButtonText.isEmpty());
    }

    void editMacrosAgainKeepsTheEdits()
    {
        CommandMacroWinClass *editor = OpenMacros();
        editor->MacroField[3]->setText(QStringLiteral("unsaved"));
        editor->setWindowTitle(QStringLiteral("other"));
        editor->Label1->setText(QString());
        // Opening the macros again reuses the open editor and keeps its unsaved edits. It also
        // sets the title and Label1 back to "Edit Macros".
        QCOMPARE(OpenMacros(), editor);
        QCOMPARE(editor->MacroField[3]->text(), QStringLiteral("unsaved"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Macros"));
        QCOMPARE(editor->Label1->text(), QStringLiteral("Edit Macros"));
    }

    void ctrlKeys_data()
    {
        QTest::addColumn<bool>("commandField");
        QTest::newRow("label field") << false;
        QTest::newRow("command field") << true;
    }
    // The label and command fields handle Ctrl keys in the same way, so each row of the data runs
    // the same checks on one kind of field.
    void ctrlKeys()
    {
        QFETCH(bool, commandField);
        CommandMacroWinClass *editor = OpenMacros();
        QVERIFY(Activate(editor));
        MacroLineEdit *field = commandField ? editor->MacroCommand[6] : editor->MacroField[6];
        field->setFocus();
        field->setText(QString());
        // Without Ctrl every key is typed as it comes.
        QTest::keyClicks(field, QStringLiteral("ab ~#;"));
        QCOMPARE(field->text(), QStringLiteral("ab ~#;"));
        // Ctrl+A selects all, Ctrl+C copies, Ctrl+X cuts.
        KeyCtrl(field, Qt::Key_A);
        QCOMPARE(field->selectedText(), QStringLiteral("ab ~#;"));
        KeyCtrl(field, Qt::Key_C);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab ~#;"));
        field->setSelection(0, 2);
        // Ctrl+Shift+X still cuts: the selected "ab" goes to the clipboard and leaves " ~#;".
        KeyCtrl(field, Qt::Key_X, Qt::ShiftModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab"));
        QCOMPARE(field->text(), QStringLiteral(" ~#;"));
        // Nothing selected: Ctrl+C and Ctrl+X change nothing.
        field->deselect();
        KeyCtrl(field, Qt::Key_X);
        QCOMPARE(field->text(), QStringLiteral(" ~#;"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab"));
        // Ctrl+V pastes lower case and "#" unchanged, without line breaks.
        QApplication::clipboard()->setText(QStringLiteral("#;x\r\ny"));
        field->setCursorPosition(0);
        KeyCtrl(field, Qt::Key_V);
        // "#;x\r\ny" pasted at position 0 loses its \r\n and becomes "#;xy" before the old " ~#;".
        QCOMPARE(field->text(), QStringLiteral("#;xy ~#;"));
        // Ctrl+V with no text on the clipboard removes the selection.
        QApplication::clipboard()->clear();
        field->setSelection(0, 4);
        KeyCtrl(field, Qt::Key_V);
        // The selection "#;xy" is removed, and the empty clipboard adds nothing.
        QCOMPARE(field->text(), QStringLiteral(" ~#;"));
        // Every other Ctrl key is consumed.
        field->setCursorPosition(4);
        KeyCtrl(field, Qt::Key_Z);
        KeyCtrl(field, Qt::Key_Left);
        KeyCtrl(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral(" ~#;"));
        // Ctrl+Z, Ctrl+Left and Ctrl+Backspace leave both the text and the caret at 4 unchanged.
        QCOMPARE(field->cursorPosition(), 4);
        // Ctrl+A in an empty field selects nothing.
        field->setText(QString());
        KeyCtrl(field, Qt::Key_A);
        // selectionStart() returns −1 when nothing is selected.
        QCOMPARE(field->selectionStart(), -1);
    }

    void contextMenu_data()
    {
        QTest::addColumn<bool>("commandField");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("selectAll");
        QTest::newRow("empty label field") << false << "" << false;
        QTest::newRow("label field with text") << false << "ab" << true;
        QTest::newRow("empty command field") << true << "" << true;
        QTest::newRow("command field with text") << true << "ab" << true;
    }
    // A right click gives focus to the field even though MacroField[5] had it. The popup hook gets
    // the field and six items and returns the command to run. Select All is disabled only for an
    // empty label field.
    void contextMenu()
    {
        QFETCH(bool, commandField);
        QFETCH(QString, text);
        QFETCH(bool, selectAll);
        CommandMacroWinClass *editor = OpenMacros();
        QVERIFY(Activate(editor));
        MacroLineEdit *field = commandField ? editor->MacroCommand[0] : editor->MacroField[0];
        editor->MacroField[5]->setFocus();
        field->setText(text);
        QWidget *seen = nullptr;
        QList<TextEditing::MenuItem> offered;
        TextEditing::setPopup([&](QWidget *f, const QList<TextEditing::MenuItem> &items, const QPoint &) {
            seen = f;
            offered = items;
            return Command::SelectAll;
        });
        QTest::mouseClick(field, Qt::RightButton);
        QCOMPARE(seen, field);
        QVERIFY(field->hasFocus());
        QStringList texts;
        for (const auto &item : offered)
            texts << item.text;
        QCOMPARE(texts, (QStringList{"Cut", "Copy", "Paste", "Delete", "-", "Select All"}));
        QVERIFY(!offered[0].enabled && !offered[1].enabled && !offered[3].enabled);
        QVERIFY(!offered[2].enabled);   // the clipboard is empty
        QCOMPARE(offered[5].enabled, selectAll);
        QCOMPARE(field->selectedText(), text);

        // With a selection and clipboard text: Cut, Copy, Paste and Delete.
        QApplication::clipboard()->setText(QStringLiteral("P\nQ"));
        field->setText(QStringLiteral("abcd"));
        // setSelection(1, 2) selects "bc" in "abcd". Delete removes it, leaving "ad", and does not
        // touch the clipboard.
        field->setSelection(1, 2);
        TextEditing::setPopup([&](QWidget *, const QList<TextEditing::MenuItem> &items, const QPoint &) {
            offered = items;
            return Command::Delete;
        });
        QTest::mouseClick(field, Qt::RightButton);
        QVERIFY(offered[0].enabled && offered[1].enabled && offered[2].enabled && offered[3].enabled);
        QCOMPARE(field->text(), QStringLiteral("ad"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("P\nQ"));
        TextEditing::setPopup([](QWidget *, const QList<TextEditing::MenuItem> &, const QPoint &) {
            return Command::Paste;
        });
        // Paste inserts "P\nQ" at the caret without its line break: "ad" becomes "aPQd".
        QTest::mouseClick(field, Qt::RightButton);
        QCOMPARE(field->text(), QStringLiteral("aPQd"));

        // A left click places the caret and shows no menu.
        seen = nullptr;
        TextEditing::setPopup([&](QWidget *f, const QList<TextEditing::MenuItem> &, const QPoint &) {
            seen = f;
            return Command::None;
        });
        // A left click at x 2 puts the caret before the first character without calling the popup
        // hook.
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(2, 11));
        QCOMPARE(seen, nullptr);
        QCOMPARE(field->cursorPosition(), 0);
    }

    // An element built without an index takes element 0's design in the
    // open editor, with the window's handlers of its own array.
    void elementBuiltWithoutIndex_data()
    {
        QTest::addColumn<bool>("commandField");
        QTest::newRow("MacroField") << false;
        QTest::newRow("MacroCommand") << true;
    }
    void elementBuiltWithoutIndex()
    {
        QFETCH(bool, commandField);
        CommandMacroWinClass *editor = OpenMacros();
        QVERIFY(Activate(editor));
        // The unique_ptr deletes the extra element at the end of the test, which also takes it off
        // the editor before cleanup closes it.
        std::unique_ptr<MacroLineEdit> element;
        if (commandField)
            element.reset(new CommandMacroWinClass::MacroCommandElement);
        else
            element.reset(new CommandMacroWinClass::MacroFieldElement);
        MacroLineEdit *first = commandField ? editor->MacroCommand[0] : editor->MacroField[0];
        QCOMPARE(CommandMacroWin(), editor);
        QCOMPARE(element->parentWidget(), editor);
        QCOMPARE(element->objectName(), first->objectName());
        QCOMPARE(element->index(), 0);
        QCOMPARE(element->geometry(), first->geometry());
        QVERIFY(element->isVisible());
        // findChildren returns the extra element next to the form's own element of the same name.
        // The next checks show that index 0 of the array still belongs to the form.
        QVERIFY(editor->findChildren<MacroLineEdit *>(first->objectName()).contains(element.get()));
        // The form's sixteen elements stay the window's rows.
        QCOMPARE(first->index(), 0);
        QVERIFY(first != element.get());

        // Its presses reach the window's handler of its array: the menu of
        // an empty command field offers "Select All", a label field's not.
        QList<TextEditing::MenuItem> offered;
        TextEditing::setPopup([&](QWidget *, const QList<TextEditing::MenuItem> &items, const QPoint &) {
            offered = items;
            return Command::None;
        });
        QTest::mouseClick(element.get(), Qt::RightButton);
        QCOMPARE(offered.size(), 6);
        QCOMPARE(offered[5].enabled, commandField);
        // Ctrl keys go to the handler too: Ctrl+Z is consumed.
        element->setFocus();
        QTest::keyClicks(element.get(), QStringLiteral("ab"));
        KeyCtrl(element.get(), Qt::Key_Z);
        QCOMPARE(element->text(), QStringLiteral("ab"));
    }

    // A label or a command takes long texts whole, typed or pasted.
    void longTextsAreTakenWhole()
    {
        CommandMacroWinClass *editor = OpenMacros();
        QVERIFY(Activate(editor));
        // QString length counts UTF-16 units and "€" is one unit, so the string has exactly
        // kLongestText characters.
        const QString longest(MacroLineEdit::kLongestText, QChar(0x20AC));   // "€", three bytes in UTF-8
        for (MacroLineEdit *field : {editor->MacroField[3], editor->MacroCommand[3]}) {
            field->setFocus();
            field->setText(QString());
            QApplication::clipboard()->setText(longest);
            KeyCtrl(field, Qt::Key_V);
            // A paste of exactly kLongestText characters is taken whole, in the label field and
            // the command field alike.
            QCOMPARE(field->text(), longest);
        }
        editor->PushButton1->click();
        QCOMPARE(w->mCommandMacroButtonText.at(3), longest);
        QCOMPARE(w->mCommandMacroCommandText.at(3), longest);
    }

    void pictures_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("macros") << "";
        QTest::newRow("CW") << "EditCWTerminalMemories";
        QTest::newRow("RTTY") << "EditRTTYTerminalMemories";
        QTest::newRow("PSK31") << "EditPSKTerminalMemories";
    }
    void pictures()
    {
        QFETCH(QString, command);
        w->mCommandMacroCommandText[0] = QStringLiteral("FA00014060000;");
        w->mCWmemoriesButtonText = QStringList{QStringLiteral("CQ")};
        w->mCWmemoriesCommandText = QStringList{QStringLiteral("CQ CQ DE ZP4 K")};
        if (command.isEmpty())
            OpenMacros();
        else
            w->InvokeMenuCommand(command);
        CommandMacroWinClass *editor = CommandMacroWin();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        // The test fails if TestPictures::keep returns false; each mode gets a name from its data
        // tag.
        QVERIFY(TestPictures::keep(editor, QStringLiteral("zp4-listeditor-%1").arg(QTest::currentDataTag())));
        // Every text fits its control.
        for (QLabel *label : editor->findChildren<QLabel *>())
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->objectName()));
        // Each button needs its text width plus 8 pixels.
        for (QPushButton *button : editor->findChildren<QPushButton *>())
            QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) + 8 <= button->width());
    }
};

// "Edit Macros" as a user meets it after start-up with default preferences:
// a saved row renames its button, the button sends the new command and the
// preferences file keeps both.
class TestListEditorEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void savedMacroRenamesItsButtonAndGoesOut()
    {
        // The fake radio on a pseudo-terminal is the only port, and the accepted preferences
        // choose it. desk.start() therefore connects at start-up, as the firmware status "Main"
        // shows.
        FakeRadio radio;
        QVERIFY(radio.startPty());
        Desk desk;
        desk.ports = {PortOf(radio)};
        desk.writeAcceptedPrefs({"Tab", "3", "PortName", PortOf(radio).name});
        Window1Class *w = desk.start();
        QCOMPARE(Globals::m_FirmwareStatus, QStringLiteral("Main"));
        // Clearing the log leaves only what the macro button sends after this point.
        radio.clearLog();

        QTest::mouseClick(w->EditMacrosButton, Qt::LeftButton);
        CommandMacroWinClass *editor = CommandMacroWin();
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Macros"));
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(editor->MacroField[size_t(i)]->text(), QStringLiteral("Macro %1").arg(i + 1));
            QCOMPARE(editor->MacroCommand[size_t(i)]->text(), QString());
        }
        QCOMPARE(editor->MacroField[0]->selectedText(), QStringLiteral("Macro 1"));
        QCOMPARE(editor->pos(), QPoint(w->x() + 3, w->y() + 80));

        // Before Save the button still sends its old (empty) command.
        editor->MacroField[0]->setText(QStringLiteral("VFO A"));
        editor->MacroCommand[0]->setText(QStringLiteral("FA;"));
        QTest::mouseClick(w->CommandMacroButton[0], Qt::LeftButton);
        // The wait gives the port time to deliver. Nothing arrives, because the stored command is
        // still empty.
        QTest::qWait(30);
        QCOMPARE(radio.rawReceived(), QByteArray());

        QTest::mouseClick(editor->PushButton1, Qt::LeftButton);
        QCOMPARE(w->CommandMacroButton[0]->text(), QStringLiteral("VFO A"));
        QTest::mouseClick(w->CommandMacroButton[0], Qt::LeftButton);
        // QTRY_COMPARE polls until the saved command "FA;" has reached the radio.
        QTRY_COMPARE(radio.rawReceived(), QByteArray("FA;"));

        // The preferences are read after the main window closes. The keys count rows from 1, and
        // the unedited row 2 keeps "Macro 2".
        w->close();
        QCOMPARE(desk.pref(QStringLiteral("Macro1Button")), QStringLiteral("VFO A"));
        QCOMPARE(desk.pref(QStringLiteral("Macro1Command")), QStringLiteral("FA;"));
        QCOMPARE(desk.pref(QStringLiteral("Macro2Button")), QStringLiteral("Macro 2"));
    }

    // Every row filled to its longest with characters of three bytes in
    // UTF-8 (the largest preferences file the editor can make): the next
    // start reads the file back, settings and macros alike.
    void longestTextsComeBackAtTheNextStart()
    {
        FakeRadio radio;
        QVERIFY(radio.startPty());
        Desk desk;
        desk.ports = {PortOf(radio)};
        const QString folder = desk.home.filePath(QStringLiteral("firmware/"));
        QVERIFY(QDir().mkpath(folder));
        desk.writeAcceptedPrefs({"PortName", PortOf(radio).name, "FolderPath", folder, "NetworkIP", "127.0.0.1"});
        Window1Class *w = desk.start();
        QVERIFY(IsOpen(w));
        QCOMPARE(Globals::m_FolderPath, folder);

        w->EditMacrosButton->click();
        CommandMacroWinClass *editor = CommandMacroWin();
        QVERIFY(Activate(editor));
        QStringList labels, commands;
        for (int i = 0; i < 16; ++i) {
            // Pasted past the field's end: the field takes what it takes.
            const QChar mark(0x4E00 + i);   // three bytes in UTF-8
            // The clipboard text is ten characters longer than kLongestText. The field may cut it
            // short, so only a length of at least 1000 is checked.
            QApplication::clipboard()->setText(QString(MacroLineEdit::kLongestText + 10, mark));
            for (MacroLineEdit *field : {editor->MacroField[size_t(i)], editor->MacroCommand[size_t(i)]}) {
                field->setFocus();
                // Ctrl+A then Ctrl+V replaces the whole field, the label's default caption
                // included.
                KeyCtrl(field, Qt::Key_A);
                KeyCtrl(field, Qt::Key_V);
                QVERIFY(field->text().size() >= 1000);
            }
            labels << editor->MacroField[size_t(i)]->text();
            commands << editor->MacroCommand[size_t(i)]->text();
        }
        editor->PushButton1->click();
        w->close();
        // Sixteen rows of two fields, each holding at least 1000 three-byte characters, must make
        // a preferences file larger than 3,000,000 bytes.
        QVERIFY(QFileInfo(desk.prefsPath()).size() > 3 * 1000 * 1000);

        // The next start.
        delete Window1Class::instance();
        const QString help = Globals::appHelpFolder;
        Globals::reset();
        Globals::appHelpFolder = help;
        EasyPrefs::reset();
        w = desk.start();
        QCOMPARE(EasyPrefs::loadProblem, QString());
        // No load problem and no message box: the large file reads back cleanly, and the port,
        // folder, address and every macro come back.
        QVERIFY2(desk.boxTexts().isEmpty(), qPrintable(desk.boxTexts().join(QLatin1Char('/'))));
        QVERIFY(IsOpen(w));
        QCOMPARE(w->m_PortName, PortOf(radio).name);
        QCOMPARE(Globals::m_FolderPath, folder);
        QCOMPARE(Globals::m_IP, QStringLiteral("127.0.0.1"));
        QCOMPARE(w->mCommandMacroButtonText, labels);
        QCOMPARE(w->mCommandMacroCommandText, commands);
        QCOMPARE(w->CommandMacroButton[15]->text(), labels.at(15));
    }
};

int main(int argc, char **argv)
{
    // One QApplication serves both test classes. Each object is destroyed at the end of its block
    // before the next one runs.
    QApplication app(argc, argv);
    int status = 0;
    {
        TestCommandMacroWin test;
        // qExec returns the number of failed tests. OR-ing the results makes the exit status
        // non-zero if either class failed.
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        TestListEditorEndToEnd test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_commandmacrowin.moc"
