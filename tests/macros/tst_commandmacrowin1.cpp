// The radio macro editor without a radio: its form, opening and closing,
// Save and Cancel, the preparation and checks of a send, and its fields.
#include "support/TestPictures.h"
#include "connection/ConnectionTestSupport.h"

#include "about/BusyWheel.h"
#include "app/Window1.h"
#include "macros/CommandMacroWin1.h"
#include "macros/MacroSlots.h"
#include "macros/MacroTestSupport.h"
#include "support/TestHooks.h"

#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using namespace ConnectionTest;
using MacroTest::Numbered;
using TextEditing::Command;

namespace {

// Maps a control's top-left corner into its top-level window's coordinates. A control nested
// inside a tab page can then be compared with a rectangle measured from the window's corner.
QPoint InWindow(QWidget *control) { return control->mapTo(control->window(), QPoint(0, 0)); }

} // namespace

// One main window is built for the whole case. Each test opens the editor through that window's
// menu command, and cleanup closes whatever is left, so each test starts with no editor open and
// with the lists that init resets.
class TestCommandMacroWin1 : public QObject {
    Q_OBJECT
    Window1Class *w = nullptr;
    // Replaced in init by a fresh recorder before each test, so the boxes and beeps it holds
    // belong to the running test only.
    TestHooks::Recorder *rec = nullptr;

    // Opens or raises the editor as the menu would, then waits for it to be shown. A null result
    // makes the caller's QVERIFY fail instead of using a window that never appeared.
    CommandMacroWin1Class *Open()
    {
        bool found = false;
        w->InvokeMenuCommand(QStringLiteral("EditCommandMacros"), &found);
        CommandMacroWin1Class *editor = CommandMacroWin1();
        if (!QTest::qWaitForWindowExposed(editor))
            return nullptr;
        return editor;
    }
    // After a close, Save or Cancel, tests poll this with QTRY_VERIFY until no editor is left.
    static QList<CommandMacroWin1Class *> OpenEditors() { return MacroTest::OpenEditors<CommandMacroWin1Class>(); }
    // Texts of the message boxes the recorder caught during the running test.
    QStringList BoxTexts() const { return MacroTest::BoxTexts(*rec); }

private slots:
    // Globals are reset before the main window is built. The window's position then fixes where
    // opens expects the editor to appear.
    void initTestCase()
    {
        Globals::reset();
        w = ReadyWindow();
        w->move(60, 40);
        QVERIFY(Activate(w));
    }
    void init()
    {
        rec = &TestHooks::install();
        // Clears any popup hook a previous test set, such as the one in fieldKeysAndMenu, so it
        // cannot answer this test's context menus.
        TextEditing::setPopup(nullptr);
        QApplication::clipboard()->clear();
        // Rows 1 to 16 start as "Macro 1" to "Macro 16" with commands "C1;" to "C16;", so a test
        // can tell a row's own value from an edit. The loop then copies the captions onto the main
        // window's sixteen macro buttons to match.
        w->mCommandMacroButtonText = Numbered(QStringLiteral("Macro %1"));
        w->mCommandMacroCommandText = Numbered(QStringLiteral("C%1;"));
        for (int i = 0; i < 16; ++i)
            w->CommandMacroButton[size_t(i)]->setText(w->mCommandMacroButtonText.at(i));
    }
    void cleanup()
    {
        TextEditing::setPopup(nullptr);
        // Closes editors the test left open. The one-millisecond wait gives the event loop a turn
        // to process the closes before the next test starts.
        for (CommandMacroWin1Class *editor : OpenEditors())
            editor->close();
        QTest::qWait(1);
    }
    // The main window is built in initTestCase, lives through all tests and is deleted only here.
    void cleanupTestCase() { delete Window1Class::instance(); }

    // A fresh editor has a fixed size (minimum equals maximum) and a minimize box but no maximize
    // box. It sits 3 pixels left of and 80 below the main window's position: a main window at (60,
    // 40) gives (57, 120). Its state machine starts in its final state, meaning no transfer is
    // running.
    void opens()
    {
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit Command Tester/ZP4 Macros"));
        QCOMPARE(editor->size(), QSize(606, 368));
        QCOMPARE(editor->minimumSize(), editor->maximumSize());
        QVERIFY(!(editor->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(editor->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(editor->pos(), QPoint(w->x() - 3, w->y() + 80));
        // Set while an editor is open; 105 checks that closing clears it.
        QVERIFY(w->mEditingMacros);
        QCOMPARE(editor->m_pCurrentState, editor->m_finalstate);
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(editor->MacroField[size_t(i)]->text(), QStringLiteral("Macro %1").arg(i + 1));
            QCOMPARE(editor->MacroCommand[size_t(i)]->text(), QStringLiteral("C%1;").arg(i + 1));
        }
        QCOMPARE(editor->MacroField[0]->selectedText(), QStringLiteral("Macro 1"));
        // Every push button on the form is 25 pixels high, Read and Send on page 1 included.
        for (QPushButton *button : editor->findChildren<QPushButton *>())
            QCOMPARE(button->height(), 25);
        QCOMPARE(editor->TabPanel1->currentIndex(), 0);
        // Page 1 is current, so its Read button shows, and the wheel stays hidden while idle.
        QVERIFY(editor->LoadMacrosButton->isVisible());
        QVERIFY(!editor->ProgressWheel1->isVisible());

        // The menu command again: the same window, the edits kept.
        editor->MacroField[0]->setText(QStringLiteral("edited"));
        // Asking again makes no second window, and row 1 keeps its unsaved edit.
        w->InvokeMenuCommand(QStringLiteral("EditCommandMacros"));
        QCOMPARE(CommandMacroWin1(), editor);
        QCOMPARE(editor->MacroField[0]->text(), QStringLiteral("edited"));

        // Closed: the flag is clear, and the next one loads the lists again.
        editor->close();
        QVERIFY(!w->mEditingMacros);
        QTRY_VERIFY(OpenEditors().isEmpty());
        // An editor made after the close loads from the main window's lists. The unsaved "edited"
        // is gone and row 1 reads "Macro 1" again.
        QCOMPARE(Open()->MacroField[0]->text(), QStringLiteral("Macro 1"));
    }

    // The window's own menu command "Untitled" is registered, and does
    // nothing: the command is not handled and nothing changes.
    void untitledMenuCommandDoesNothing()
    {
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        editor->MacroField[0]->setText(QStringLiteral("edited"));
        bool found = false;
        // false means the command was not handled; found set to true shows the name is registered
        // with the editor.
        QCOMPARE(editor->InvokeMenuCommand(QStringLiteral("Untitled"), &found), false);
        QVERIFY(found);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->MacroField[0]->text(), QStringLiteral("edited"));
        QCOMPARE(w->mCommandMacroButtonText.at(0), QStringLiteral("Macro 1"));
        QVERIFY(rec->boxes.isEmpty() && rec->beeps == 0);
        // It is the window's only command.
        QCOMPARE(editor->InvokeMenuCommand(QStringLiteral("EditCommandMacros"), &found), false);
        QVERIFY(!found);
        // The main window's "EditCommandMacros", asked of the editor, found nothing there, so no
        // second editor opened.
        QCOMPARE(OpenEditors().size(), 1);
    }

    // Each row gives a control's name, its array slot for MacroField and MacroCommand (row number
    // minus one), its rectangle in window coordinates and the tab page holding it. Row numbers are
    // the labels StaticText3 to StaticText18, for rows 1 to 16.
    void formPlacesEveryControl_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");   // -1: not an array element
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<int>("page");    // 0 / 1; -1: on the window
        QTest::newRow("TabPanel1") << "TabPanel1" << -1 << QRect(12, 8, 584, 318) << -1;
        QTest::newRow("Save") << "SaveButton" << -1 << QRect(404, 335, 90, 25) << -1;
        QTest::newRow("Cancel") << "SaveButton1" << -1 << QRect(506, 335, 90, 25) << -1;
        QTest::newRow("Macro Label") << "StaticText1" << -1 << QRect(36, 41, 83, 20) << 0;
        QTest::newRow("Macro Commands") << "StaticText2" << -1 << QRect(131, 41, 184, 20) << 0;
        QTest::newRow("Read") << "LoadMacrosButton" << -1 << QRect(36, 292, 200, 25) << 0;
        QTest::newRow("Send") << "StoreMacrosButton" << -1 << QRect(253, 292, 200, 25) << 0;
        QTest::newRow("wheel") << "ProgressWheel1" << -1 << QRect(496, 286, 32, 32) << 0;
        QTest::newRow("page 2 Macro Label") << "StaticText19" << -1 << QRect(36, 41, 83, 20) << 1;
        QTest::newRow("page 2 Macro Commands") << "StaticText20" << -1 << QRect(131, 41, 184, 20) << 1;
        QTest::newRow("row 1 number") << "StaticText3" << -1 << QRect(21, 63, 15, 22) << 0;
        QTest::newRow("row 2 number") << "StaticText4" << -1 << QRect(21, 92, 15, 22) << 0;
        QTest::newRow("row 16 number") << "StaticText18" << -1 << QRect(21, 259, 15, 22) << 1;
        QTest::newRow("row 1 label") << "MacroField" << 0 << QRect(37, 63, 80, 22) << 0;
        QTest::newRow("row 1 command") << "MacroCommand" << 0 << QRect(131, 64, 445, 22) << 0;
        QTest::newRow("row 2 label") << "MacroField" << 1 << QRect(37, 91, 80, 22) << 0;
        QTest::newRow("row 7 command") << "MacroCommand" << 6 << QRect(131, 231, 445, 22) << 0;
        QTest::newRow("row 9 label") << "MacroField" << 8 << QRect(36, 63, 80, 22) << 1;
        QTest::newRow("row 10 command") << "MacroCommand" << 9 << QRect(131, 91, 445, 22) << 1;
        QTest::newRow("row 16 label") << "MacroField" << 15 << QRect(36, 259, 80, 22) << 1;
    }
    void formPlacesEveryControl()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QRect, rect);
        QFETCH(int, page);
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        QWidget *control = nullptr;
        // Caption and command fields are reached through the editor's arrays. Every other control
        // is found by object name, so a renamed control makes the QVERIFY below fail.
        if (index >= 0)
            control = name == QLatin1String("MacroField") ? static_cast<QWidget *>(editor->MacroField[size_t(index)])
                                                          : editor->MacroCommand[size_t(index)];
        else
            control = editor->findChild<QWidget *>(name);
        QVERIFY(control);
        // Page 2's controls are placed when that page is shown.
        editor->TabPanel1->setCurrentIndex(page < 0 ? 0 : page);
        // Position and size are compared together: row 1's caption must start at (37, 63) and
        // measure 80 by 22.
        QCOMPARE(QRect(InWindow(control), control->size()), rect);
        // A control listed on a page must lie inside that page's widget, not merely over it.
        if (page >= 0)
            QVERIFY(editor->TabPanel1->widget(page)->isAncestorOf(control));
    }

    // Rows 1 to 8 are the radio rows: captions take 7 typed characters and commands 120. Rows 9 to
    // 16 have a typing limit of 0, meaning none. Row n's number label is StaticText(n + 2), drawn
    // in a 10-pixel font and colour (0, 128, 255). Each caption field holds its own zero-based
    // index.
    void rowsAndPages()
    {
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        QCOMPARE(editor->TabPanel1->tabText(0), QStringLiteral("Macros Assignable to ZP4"));
        QCOMPARE(editor->TabPanel1->tabText(1), QStringLiteral("Additional Macros"));
        for (int i = 0; i < 16; ++i) {
            QLabel *number = editor->RowNumber[size_t(i)];
            QCOMPARE(number->objectName(), QStringLiteral("StaticText%1").arg(i + 3));
            QCOMPARE(number->text(), QString::number(i + 1));
            QCOMPARE(number->font().pixelSize(), 10);
            QCOMPARE(number->palette().color(QPalette::WindowText), QColor(0, 128, 255));
            QCOMPARE(editor->MacroField[size_t(i)]->index(), i);
            QCOMPARE(editor->MacroField[size_t(i)]->typingLimit(), i < 8 ? 7 : 0);
            QCOMPARE(editor->MacroCommand[size_t(i)]->typingLimit(), i < 8 ? 120 : 0);
        }
        // Page 2: rows 9 to 16; the transfer buttons and the wheel are not shown.
        editor->TabPanel1->setCurrentIndex(1);
        // Page 2 hides page 1's rows and its Read button. Save and Cancel sit on the window, so
        // they stay.
        QVERIFY(editor->MacroField[8]->isVisible());
        QVERIFY(!editor->MacroField[0]->isVisible());
        QVERIFY(!editor->LoadMacrosButton->isVisible());
        QVERIFY(editor->SaveButton->isVisible() && editor->SaveButton1->isVisible());
    }

    // Tab runs caption then command along each row. Row 8's command leads to Read and then Send;
    // row 16's command leads to Save and then Cancel (SaveButton1).
    void focusOrder()
    {
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        QCOMPARE(editor->MacroField[0]->nextInFocusChain(), editor->MacroCommand[0]);
        QCOMPARE(editor->MacroCommand[0]->nextInFocusChain(), editor->MacroField[1]);
        QCOMPARE(editor->MacroCommand[7]->nextInFocusChain(), editor->LoadMacrosButton);
        QCOMPARE(editor->LoadMacrosButton->nextInFocusChain(), editor->StoreMacrosButton);
        QCOMPARE(editor->MacroCommand[15]->nextInFocusChain(), editor->SaveButton);
        QCOMPARE(editor->SaveButton->nextInFocusChain(), editor->SaveButton1);
        // With page 1 shown, Tab from the Send button skips the hidden rows.
        QVERIFY(Activate(editor));
        editor->StoreMacrosButton->setFocus();
        QTest::keyClick(editor->StoreMacrosButton, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), editor->SaveButton);
    }

    // Save writes every row back to the main window without the send's preparation. A ten-letter
    // caption, an empty caption and a lower-case caption stay as typed, and a 300-character
    // command is neither cut nor upper-cased. The main window's button for row 3 shows the new
    // caption, and the editor closes with the editing flag cleared.
    void saveStoresAllRowsUnchanged()
    {
        // Set before Open, so the editor loads a caption longer than its typing limit of 7.
        w->mCommandMacroButtonText[0] = QStringLiteral("TenLetters");
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        QCOMPARE(editor->MacroField[0]->text(), QStringLiteral("TenLetters"));
        editor->MacroField[1]->setText(QString());
        editor->MacroField[2]->setText(QStringLiteral("lower"));
        editor->MacroCommand[12]->setText(QString(300, QLatin1Char('x')));
        editor->MacroCommand[3]->setText(QStringLiteral("FA;\nFB;"));
        editor->SaveButton->click();
        QTRY_VERIFY(OpenEditors().isEmpty());
        QCOMPARE(w->mCommandMacroButtonText.at(0), QStringLiteral("TenLetters"));
        QCOMPARE(w->mCommandMacroButtonText.at(1), QString());
        QCOMPARE(w->mCommandMacroButtonText.at(2), QStringLiteral("lower"));
        QCOMPARE(w->CommandMacroButton[2]->text(), QStringLiteral("lower"));
        QCOMPARE(w->mCommandMacroCommandText.at(12), QString(300, QLatin1Char('x')));
        // No line break reaches the lists (and the preferences file).
        QCOMPARE(w->mCommandMacroCommandText.at(3), QStringLiteral("FA;FB;"));
        QVERIFY(!w->mEditingMacros);
    }

    // Column how: 0 clicks Cancel (SaveButton1), 1 presses Esc inside row 2's command field, 2
    // closes the window directly.
    void cancelEscAndCloseBoxStoreNothing_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Esc") << 1;
        QTest::newRow("close box") << 2;
    }
    void cancelEscAndCloseBoxStoreNothing()
    {
        QFETCH(int, how);
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        QVERIFY(Activate(editor));
        editor->MacroField[4]->setText(QStringLiteral("X"));
        if (how == 0)
            editor->SaveButton1->click();
        else if (how == 1)
            QTest::keyClick(editor->MacroCommand[1], Qt::Key_Escape);
        else
            editor->close();
        // However the window closes, row 5's "X" never reaches the main window and the editing
        // flag is cleared.
        QTRY_VERIFY(OpenEditors().isEmpty());
        QCOMPARE(w->mCommandMacroButtonText.at(4), QStringLiteral("Macro 5"));
        QVERIFY(!w->mEditingMacros);
    }

    // Return on the focused Save button, and then in row 1's caption, leaves the editor open.
    // Neither press runs Save, which would close it.
    void returnPressesNoButton()
    {
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        QVERIFY(Activate(editor));
        editor->SaveButton->setFocus();
        QTest::keyClick(editor->SaveButton, Qt::Key_Return);
        QTest::keyClick(editor->MacroField[0], Qt::Key_Return);
        QVERIFY(editor->isVisible());
    }

    // Each row fills rows 1 to 8, clicks Send and expects exactly one box plus the captions shown
    // afterwards. The shown captions reveal the order of the send: empty captions become "MACRO n"
    // and a to z are upper-cased before any check, and the first failing check ends the send.
    // Captions are checked before texts, and the lowest failing row is the one reported.
    void sendChecksEndTheSend_data()
    {
        QTest::addColumn<QStringList>("labels");   // rows 1 to 8
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("shownLabels");
        // Eight empty strings. Empty texts pass every text check.
        const QStringList empty(8);
        QTest::newRow("caption of 10 in row 3")
            << QStringList{"a", "b", "TenLetters", "d", "e", "f", "g", "h"} << empty
            << "Macro Caption Length Error!\n\nCaption 3 is too long, must be no longer than 7 characters"
            << QStringList{"A", "B", "TENLETTERS", "D", "E", "F", "G", "H"};
        // Rows 2 and 5 both exceed 7 characters; only row 2 appears in the box.
        QTest::newRow("rows 2 and 5 long: row 2 reported")
            << QStringList{"a", "12345678", "c", "d", "87654321", "f", "g", "h"} << empty
            << "Macro Caption Length Error!\n\nCaption 2 is too long, must be no longer than 7 characters"
            << QStringList{"A", "12345678", "C", "D", "87654321", "F", "G", "H"};
        // Row 1's 120-character text would fail too, but row 8's eight-letter caption is reported
        // because captions are checked first.
        QTest::newRow("caption before text")
            << QStringList{"a", "b", "c", "d", "e", "f", "g", "overlong"}
            << QStringList{QString(120, QLatin1Char('t')), "", "", "", "", "", "", ""}
            << "Macro Caption Length Error!\n\nCaption 8 is too long, must be no longer than 7 characters"
            << QStringList{"A", "B", "C", "D", "E", "F", "G", "OVERLONG"};
        // With every caption empty, the fill gives "MACRO 1" to "MACRO 8", which pass. Row 1's
        // 120-character text, one over the 119 allowed, is then reported.
        QTest::newRow("text of 120 in row 1")
            << QStringList(8) << QStringList{QString(120, QLatin1Char('t')), "", "", "", "", "", "", ""}
            << "Macro Text Length Error!\n\nMacro Text 1 is too long, must be no longer than 119 characters"
            << QStringList{"MACRO 1", "MACRO 2", "MACRO 3", "MACRO 4", "MACRO 5", "MACRO 6", "MACRO 7", "MACRO 8"};
        QTest::newRow("non-ASCII caption in row 4")
            << QStringList{"a", "b", "c", QStringLiteral("d\u00e9"), "e", "f", "g", "h"} << empty
            << "Macro Caption Character Error!\n\nCaption 4 holds a character the ZP4 cannot store: use printable "
               "ASCII characters only"
            << QStringList{"A", "B", "C", QStringLiteral("D\u00e9"), "E", "F", "G", "H"};
        // The line break in row 6's text passes the length check and is caught by the character
        // check.
        QTest::newRow("line break in text 6")
            << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"} << QStringList{"", "", "", "", "", "FA;\nFB;", "", ""}
            << "Macro Text Character Error!\n\nMacro Text 6 holds a character the ZP4 cannot store: use printable "
               "ASCII characters only"
            << QStringList{"A", "B", "C", "D", "E", "F", "G", "H"};
    }
    void sendChecksEndTheSend()
    {
        QFETCH(QStringList, labels);
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        QFETCH(QStringList, shownLabels);
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        for (int i = 0; i < 8; ++i) {
            editor->MacroField[size_t(i)]->setText(labels.at(i));
            editor->MacroCommand[size_t(i)]->setText(texts.at(i));
        }
        editor->StoreMacrosButton->click();
        // Exactly one box with the expected text: the failing check stops the send after its
        // message.
        QCOMPARE(BoxTexts(), QStringList{message});
        // The main window got the rows as typed, before the fill and upper case.
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(w->mCommandMacroButtonText.at(i), MacroSlots::StripControls(labels.at(i)));
            QCOMPARE(editor->MacroField[size_t(i)]->text(), shownLabels.at(i));
        }
        // No transfer started.
        QCOMPARE(editor->m_pCurrentState, editor->m_finalstate);
        QVERIFY(editor->m_strXQMode.isEmpty());
        QVERIFY(editor->SaveButton->isEnabled());
    }

    // The fill runs before upper-casing, and the order shows in the results. "   " is not empty
    // when the fill looks at it, so it gets no fill, and upper-casing then trims it to empty. The
    // truly empty row 4 becomes "MACRO 4". Leading blanks stay (" ab" gives " AB"), and row 9,
    // outside the radio rows, is left as typed. After this preparation all three checks pass.
    void labelsPreparedForTheRadio()
    {
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        editor->MacroField[0]->setText(QStringLiteral("abc  "));
        editor->MacroField[1]->setText(QStringLiteral("   "));
        editor->MacroField[2]->setText(QStringLiteral(" ab"));
        editor->MacroField[3]->setText(QString());
        editor->MacroField[8]->setText(QStringLiteral("row nine, any length"));
        editor->FillEmptyCaptions();
        editor->UpcaseCaptions();
        QCOMPARE(editor->MacroField[0]->text(), QStringLiteral("ABC"));
        QCOMPARE(editor->MacroField[1]->text(), QString());
        QCOMPARE(editor->MacroField[2]->text(), QStringLiteral(" AB"));
        QCOMPARE(editor->MacroField[3]->text(), QStringLiteral("MACRO 4"));
        QCOMPARE(editor->MacroField[8]->text(), QStringLiteral("row nine, any length"));
        QVERIFY(editor->VerifyCaptionLengths());
        QVERIFY(editor->VerifyTextLengths());
        QVERIFY(editor->VerifyCharacters());
    }

    // Rows are zero-based; limit 0 means the field takes any length.
    void radioRowsLimitTyping_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("command");
        QTest::addColumn<int>("limit");   // 0: none
        QTest::newRow("row 1 label") << 0 << false << 7;
        QTest::newRow("row 8 command") << 7 << true << 120;
        QTest::newRow("row 9 label") << 8 << false << 0;
        QTest::newRow("row 16 command") << 15 << true << 0;
    }
    void radioRowsLimitTyping()
    {
        QFETCH(int, row);
        QFETCH(bool, command);
        QFETCH(int, limit);
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        editor->TabPanel1->setCurrentIndex(row < 8 ? 0 : 1);
        QVERIFY(Activate(editor));
        MacroLineEdit *field = command ? editor->MacroCommand[size_t(row)] : editor->MacroField[size_t(row)];
        field->setFocus();
        // An unlimited row uses full = 150: 149 characters plus "bc" must give 151. A limited row
        // starts one short of its limit, so "b" fits and "c" is refused: for a caption, 6 + 1 = 7.
        const int full = limit ? limit : 150;
        field->setText(QString(full - 1, QLatin1Char('a')));
        QTest::keyClicks(field, QStringLiteral("bc"));
        QCOMPARE(field->text().size(), limit ? limit : full + 1);
        // A character the radio cannot store is not typed into a radio row.
        field->setText(QStringLiteral("x"));
        field->setCursorPosition(1);
        // A key event carrying "é". Radio rows drop that character but keep the following "y";
        // rows 9 to 16 take both.
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Eacute, QStringLiteral("\u00e9"), Qt::NoModifier);
        QTest::keyClick(field, Qt::Key_Y);
        QCOMPARE(field->text(), limit ? QStringLiteral("xy") : QStringLiteral("x\u00e9y"));
        // A paste loses its line breaks; in a radio row it is cut to the room left.
        QApplication::clipboard()->setText(QStringLiteral("12\n34567890"));
        field->setText(QString());
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), limit == 7 ? QStringLiteral("1234567") : QStringLiteral("1234567890"));
        // Text the program sets is never cut.
        field->setText(QString(200, QLatin1Char('z')));
        QCOMPARE(field->text().size(), 200);
        // Deleting from an over-long text works.
        field->setCursorPosition(200);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text().size(), 199);
    }

    // Index 1 is row 2 on page 1 and index 10 is row 11 on page 2, each tried in its caption and
    // its command field.
    void fieldKeysAndMenu_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("command");
        QTest::newRow("page 1 label") << 1 << false;
        QTest::newRow("page 1 command") << 1 << true;
        QTest::newRow("page 2 label") << 10 << false;
        QTest::newRow("page 2 command") << 10 << true;
    }
    void fieldKeysAndMenu()
    {
        QFETCH(int, row);
        QFETCH(bool, command);
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        editor->TabPanel1->setCurrentIndex(row < 8 ? 0 : 1);
        QVERIFY(Activate(editor));
        MacroLineEdit *field = command ? editor->MacroCommand[size_t(row)] : editor->MacroField[size_t(row)];
        field->setFocus();
        field->setText(QStringLiteral("abc"));
        // Shift makes no difference; every other Ctrl key is consumed.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(field->selectedText(), QStringLiteral("abc"));
        // Ctrl+Shift+X cuts the selection to the clipboard and leaves the field empty.
        QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(field->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("abc"));
        // Two pastes of "abc" leave the cursor at the end, position 6.
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("abcabc"));
        // Ctrl+Home and Ctrl+Z are both swallowed: the cursor stays at 6 and no undo happens.
        QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field->text(), QStringLiteral("abcabc"));
        QCOMPARE(field->cursorPosition(), 6);
        // Without Ctrl: Shift+Left selects as usual.
        QTest::keyClick(field, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(field->selectedText(), QStringLiteral("c"));

        // The menu: Select All needs text in every field.
        QList<TextEditing::MenuItem> offered;
        // The hook records the items the context menu offers and returns Command::None, so no menu
        // command runs.
        TextEditing::setPopup([&](QWidget *, const QList<TextEditing::MenuItem> &items, const QPoint &) {
            offered = items;
            return Command::None;
        });
        field->setText(QString());
        QApplication::clipboard()->clear();
        QTest::mouseClick(field, Qt::RightButton);
        // With an empty field and an empty clipboard, all six items are disabled.
        QCOMPARE(offered.size(), 6);
        for (const auto &item : offered)
            QVERIFY2(!item.enabled, qPrintable(item.text));
        field->setText(QStringLiteral("xyz"));
        field->setSelection(0, 1);
        QTest::mouseClick(field, Qt::RightButton);
        // With "xyz", its first character selected and the clipboard still empty, the items at
        // positions 0, 1, 3 and 5 become enabled.
        QVERIFY(offered[0].enabled && offered[1].enabled && offered[3].enabled && offered[5].enabled);
        QCOMPARE(field->text(), QStringLiteral("xyz"));   // dismissed: nothing changed
    }

    // Picture tags: page 1, page 2, and page 1 with the busy cues on.
    void pictures_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("busy");
        QTest::newRow("page1") << 0 << false;
        QTest::newRow("page2") << 1 << false;
        QTest::newRow("page1-busy") << 0 << true;
    }
    void pictures()
    {
        QFETCH(int, page);
        QFETCH(bool, busy);
        // Row 1 gets a real caption and command before opening, so the kept picture shows loaded
        // content.
        w->mCommandMacroButtonText[0] = QStringLiteral("CQ");
        w->mCommandMacroCommandText[0] = QStringLiteral("KY CQ CQ DE ZP4 K;");
        CommandMacroWin1Class *editor = Open();
        QVERIFY(editor);
        editor->TabPanel1->setCurrentIndex(page);
        // SetUIWaitCues(false) turns the busy cues on; the call with true at 490 turns them off.
        if (busy)
            editor->SetUIWaitCues(false);
        // A short wait lets the page switch and the cues be painted before the picture is taken.
        QTest::qWait(20);
        // The picture's name carries the data tag, as in "zp4-radiomacros-page1-busy".
        QVERIFY(TestPictures::keep(editor, QStringLiteral("zp4-radiomacros-%1").arg(QTest::currentDataTag())));
        // Every label's text must fit its width, and every button's text must leave at least 8
        // pixels to spare.
        for (QLabel *label : editor->findChildren<QLabel *>())
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->objectName()));
        for (QPushButton *button : editor->findChildren<QPushButton *>())
            QVERIFY(button->fontMetrics().horizontalAdvance(button->text()) + 8 <= button->width());
        if (busy) {
            QVERIFY(editor->ProgressWheel1->isVisible());
            // While busy, Save and the radio rows are disabled (row 8 stands for them). Cancel and
            // rows 9 to 16 stay usable (row 9 checked), and the wheel shows.
            QVERIFY(!editor->SaveButton->isEnabled() && !editor->MacroCommand[7]->isEnabled());
            QVERIFY(editor->SaveButton1->isEnabled() && editor->MacroCommand[8]->isEnabled());
            editor->SetUIWaitCues(true);
            QVERIFY(!editor->ProgressWheel1->isVisible());
        }
    }
};

// QTEST_MAIN builds a full QApplication, which the windows, key events and clipboard need.
QTEST_MAIN(TestCommandMacroWin1)
#include "tst_commandmacrowin1.moc"
