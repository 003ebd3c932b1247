// The CW memory editor's form and its memory fields, without a radio: the
// controls, their places, texts and states, the focus order, the key filter,
// the shortcuts and the context menu of the fields.
#include "support/TestPictures.h"
#include "about/BusyWheel.h"
#include "editors/CWMemoryEdit.h"
#include "editors/Morse.h"
#include "link/Globals.h"
#include "support/TestHooks.h"
#include "support/WhenHolds.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Each slot builds its own editor through make(); init() clears the globals, the hooks and the
// clipboard first, and cleanup() deletes the editor. Because editor is a QPointer, it turns null
// when the window deletes itself, as it does in escapeClosesWithoutChanges.
class TestCWMemoryForm : public QObject {
    Q_OBJECT

    QPointer<CWMemoryEditClass> editor;

    // An editor whose read never starts, its fields open for typing: each
    // memory as a read of an empty memory leaves it.
    CWMemoryEditClass *make(bool openFields = true)
    {
        editor = CWMemoryEdit();
        // StartTimer is a 250 ms single shot (see controls()). Stopping it right after
        // construction keeps the editor from starting its read, so no radio is needed.
        editor->StartTimer->stop();
        // Each memory gets 39 erased bytes plus a terminator, 40 bytes in all, which matches the
        // field length. controls() skips this step to see the window as it stands before any read.
        if (openFields)
            for (int i = 0; i < 6; ++i)
                editor->StoreRead(i, QByteArray(39, char(Morse::kErased)) + char(Morse::kTerminator));
        // The window has to be shown for the isVisible() checks and for geometry and font metrics
        // to apply.
        editor->show();
        return editor;
    }

    // The key is Key_unknown and only the text is set, so the field's filter judges the character
    // alone. This also works for "é", which has no Qt key. sendEvent delivers the event before it
    // returns.
    static void typeText(QWidget *w, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    }

private slots:
    // The field filter and the shown texts depend on Morse codes, so the tables are set up once
    // before any test.
    void initTestCase() { Morse::initMorse(); }
    void init()
    {
        Globals::reset();
        TestHooks::install();
        // Paste and copy cases start from an empty clipboard, which is why the context menu first
        // offers Paste disabled.
        QApplication::clipboard()->clear();
    }
    void cleanup()
    {
        // Tests replace the popup with lambdas that capture their locals by reference. Resetting
        // it keeps a later test from calling into a finished one.
        TextEditing::setPopup(nullptr);
        // If the window has already deleted itself the pointer is null, and deleting null does
        // nothing.
        delete editor.data();
    }

    void controls()
    {
        make(false);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit CW Memories"));
        QCOMPARE(editor->size(), QSize(560, 456));
        // The minimum size equals the maximum, so the window cannot be resized.
        QCOMPARE(editor->minimumSize(), editor->maximumSize());
        // text is compared only for widgets that qobject_cast to QLabel or QPushButton. Group
        // boxes and fields leave it empty.
        struct Row { QWidget *w; QRect rect; QString text; };
        const QList<Row> rows = {
            {editor->GroupBox1, {22, 20, 520, 314}, {}},
            {editor->StaticText1, {29, 44, 28, 22}, QStringLiteral("M1")},
            {editor->StaticText2, {29, 84, 28, 22}, QStringLiteral("M2")},
            {editor->StaticText3, {29, 124, 28, 22}, QStringLiteral("M3")},
            {editor->Label2, {29, 210, 28, 22}, QStringLiteral("M4")},
            {editor->Label3, {29, 250, 28, 22}, QStringLiteral("M5")},
            {editor->Label4, {29, 290, 28, 22}, QStringLiteral("M6")},
            {editor->CWmemfield[0], {56, 44, 466, 22}, {}},
            {editor->CWmemfield[1], {56, 83, 466, 22}, {}},
            {editor->CWmemfield[2], {56, 123, 466, 22}, {}},
            {editor->CWmemfield[3], {56, 209, 466, 22}, {}},
            {editor->CWmemfield[4], {56, 249, 466, 22}, {}},
            {editor->CWmemfield[5], {56, 289, 466, 22}, {}},
            {editor->GroupBox3, {20, 354, 520, 82}, {}},
            {editor->StaticText9, {35, 362, 492, 18},
             QStringLiteral("CW Prosigns:   _ AA     + AR     % AS     = BT     ( KN     * SK     ! VE")},
            {editor->StaticText10, {35, 396, 205, 20}, QStringLiteral("\"~\" is half space")},
            {editor->CancelButton, {444, 402, 80, 25}, QStringLiteral("Cancel")},
            {editor->SaveButton, {350, 402, 80, 25}, QStringLiteral("Save")},
            {editor->HelpButton, {256, 402, 80, 25}, QStringLiteral("Help")},
            {editor->ProgressWheel1, {149, 437, 16, 16}, {}},
            {editor->DisplayStatus, {22, 436, 123, 18}, QStringLiteral("Reading CW memories")},
            {editor->ProgressBar1, {149, 437, 100, 15}, {}},
        };
        for (const Row &row : rows) {
            QCOMPARE(row.w->geometry(), row.rect);
            if (auto *label = qobject_cast<QLabel *>(row.w))
                QCOMPARE(label->text(), row.text);
            if (auto *button = qobject_cast<QPushButton *>(row.w)) {
                QCOMPARE(button->text(), row.text);
                // No button is default or auto-default, so Return in a field presses none of them.
                QVERIFY(!button->isDefault() && !button->autoDefault());
            }
        }
        // The lengths pin the exact spacing of the prosign line and of the half-space note ("~"
        // with its quotes is 3 characters, plus 14 more).
        QCOMPARE(editor->StaticText9->text().size(), 73);
        QCOMPARE(editor->StaticText10->text().size(), 17);
        QCOMPARE(editor->StaticText1->font().pixelSize(), 12);
        QCOMPARE(editor->DisplayStatus->font().pixelSize(), 10);
        // Save and Help stay off until a read has finished. Cancel is usable during the read, so
        // the window can always be left.
        QVERIFY(!editor->SaveButton->isEnabled());
        QVERIFY(!editor->HelpButton->isEnabled());
        QVERIFY(editor->CancelButton->isEnabled());
        // The wheel and the progress bar share the spot at x 149, y 437; only the wheel shows
        // while reading.
        QVERIFY(editor->ProgressWheel1->isVisible());
        QVERIFY(!editor->ProgressBar1->isVisible());
        QCOMPARE(editor->AsyncTimer->interval(), 50);
        QCOMPARE(editor->StartTimer->interval(), 250);
        QVERIFY(editor->StartTimer->isSingleShot());
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(editor->CWmemfield[size_t(i)]->maxLength(), 40);
            QCOMPARE(editor->CWmemfield[size_t(i)]->Index(), i);
        }
        QCOMPARE(Globals::TimeIntervalNormal, qint64(200));
        // Opening the editor sets this flag; escapeClosesWithoutChanges checks that closing clears
        // it.
        QVERIFY(Globals::m_CWmemEditActive);
    }

    void focusOrder()
    {
        make();
        editor->SaveButton->setEnabled(true);
        editor->HelpButton->setEnabled(true);
        QList<QWidget *> order;
        QWidget *w = editor->CWmemfield[0];
        // The walk follows nextInFocusChain from M1 and skips widgets without tab focus, such as
        // labels and group boxes, until it has nine stops.
        for (int i = 0; i < 9; ++i) {
            order << w;
            w = w->nextInFocusChain();
            while (w && !(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
        }
        // After the six fields, the buttons come left to right as they stand: Help at x 256, Save
        // at 350, Cancel at 444.
        const QList<QWidget *> expected = {editor->CWmemfield[0], editor->CWmemfield[1], editor->CWmemfield[2],
                                           editor->CWmemfield[3], editor->CWmemfield[4], editor->CWmemfield[5],
                                           editor->HelpButton,    editor->SaveButton,    editor->CancelButton};
        QCOMPARE(order, expected);
    }

    void picture()
    {
        make();
        const QStringList texts = {QStringLiteral("CQ CQ DE ZP4 ZP4 K"), QStringLiteral("TNX FER QSO 73 _"),
                                   QStringLiteral("QRL?"), QStringLiteral("0123456789").repeated(4),
                                   QStringLiteral("5NN TU"), QStringLiteral("~|+=(*!%")};
        for (int i = 0; i < 6; ++i)
            editor->CWmemfield[size_t(i)]->setText(texts.at(i));
        editor->SetUIWaitCues(true);
        editor->ProgressWheel1->hide();
        TestPictures::keep(editor, QStringLiteral("cwmemoryedit"));
        // Every text fits its label.
        for (QLabel *label : editor->findChildren<QLabel *>())
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->objectName()));
        // A field shows its 40 characters whole.
        QLineEdit *f = editor->CWmemfield[3];
        // M4 holds "0123456789" four times, 40 characters and the widest case. The 6 pixels leave
        // room for the frame, so no character is cut off.
        QVERIFY(f->fontMetrics().horizontalAdvance(f->text()) < f->width() - 6);
    }

    void typedCharacters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Typed letters keep their case. Characters without a Morse code are dropped one by one,
        // so "c#q" becomes "cq".
        QTest::newRow("lower-case letter") << QStringLiteral("k") << QStringLiteral("k");
        QTest::newRow("codes") << QStringLiteral("K5?(_ ") << QStringLiteral("K5?(_ ");
        QTest::newRow("half space and bar") << QStringLiteral("~|") << QStringLiteral("~|");
        QTest::newRow("no codes") << QStringLiteral("#$^{") << QString();
        QTest::newRow("accented") << QStringLiteral("\u00e9") << QString();
        QTest::newRow("mixed") << QStringLiteral("c#q") << QStringLiteral("cq");
    }
    void typedCharacters()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        make();
        for (const QChar c : typed)
            typeText(editor->CWmemfield[2], QString(c));
        QCOMPARE(editor->CWmemfield[2]->text(), shown);
        // m_CWmemField follows the field text on each change, not only on save.
        QCOMPARE(editor->m_CWmemField.at(2), shown);
    }

    void editingKeys()
    {
        make();
        QLineEdit *f = editor->CWmemfield[0];
        QTest::keyClicks(f, QStringLiteral("ABC"));
        // After "ABC", Left puts the cursor between B and C; Backspace then removes B and Delete
        // removes C, leaving "A".
        QTest::keyClick(f, Qt::Key_Left);
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClick(f, Qt::Key_Delete);
        QCOMPARE(f->text(), QStringLiteral("A"));
        // 45 more E's after "A" stop at the 40-character limit.
        QTest::keyClicks(f, QString(45, QLatin1Char('E')));
        QCOMPARE(f->text().size(), 40);   // no 41st character

        f->setText(QString());
        QApplication::clipboard()->setText(QStringLiteral("keep"));
        // With an empty field nothing is selected, so Ctrl+A, Ctrl+C and Ctrl+X leave "keep" on
        // the clipboard.
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(f, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(f, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("keep"));

        QApplication::clipboard()->setText(QStringLiteral("cq de #1\r\nk"));
        // Pasted text is upper-cased, and characters without codes, including CR and LF, are
        // removed: "cq de #1\r\nk" becomes "CQ DE 1K".
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f->text(), QStringLiteral("CQ DE 1K"));
        QTest::keyClick(f, Qt::Key_Z, Qt::ControlModifier);   // taken, no effect
        QCOMPARE(f->text(), QStringLiteral("CQ DE 1K"));

        // Nothing with a code on the clipboard: the selection goes.
        QApplication::clipboard()->setText(QStringLiteral("#$"));
        // This selects "CQ ". The paste inserts nothing, yet still removes the selection.
        f->setSelection(0, 3);
        QTest::keyClick(f, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f->text(), QStringLiteral("DE 1K"));

        // Ways in that pass no key: only text with codes gets in.
        f->clear();
        // insert() passes no key, so the filter sees the text whole: "ab#" is refused entirely
        // rather than trimmed, while "ab" goes in with its lower case.
        f->insert(QStringLiteral("ab#"));
        QCOMPARE(f->text(), QString());
        f->insert(QStringLiteral("ab"));
        QCOMPARE(f->text(), QStringLiteral("ab"));
    }

    void contextMenu()
    {
        make();
        QList<TextEditing::MenuItem> offered;
        TextEditing::Command choice = TextEditing::Command::None;
        // The hook records the offered items and returns the command set in choice, so no real
        // popup opens.
        TextEditing::setPopup([&](QWidget *, const QList<TextEditing::MenuItem> &items, const QPoint &) {
            offered = items;
            return choice;
        });
        QLineEdit *f = editor->CWmemfield[2];
        auto rightClick = [&] {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), f->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(f, &event);
        };
        // An item that is not offered counts as disabled.
        auto enabled = [&](const QString &text) {
            for (const auto &item : offered)
                if (item.text == text)
                    return item.enabled;
            return false;
        };

        rightClick();
        QStringList texts;
        for (const auto &item : offered)
            texts << item.text;
        // "-" stands for the separator between Delete and Select All.
        QCOMPARE(texts, (QStringList{QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"),
                                     QStringLiteral("Delete"), QStringLiteral("-"), QStringLiteral("Select All")}));
        // The field is empty and the clipboard cleared in init(), so there is nothing to cut,
        // copy, delete or paste.
        QVERIFY(!enabled(QStringLiteral("Cut")) && !enabled(QStringLiteral("Copy"))
                && !enabled(QStringLiteral("Delete")) && !enabled(QStringLiteral("Paste")));
        QVERIFY(enabled(QStringLiteral("Select All")));   // also in an empty field

        QApplication::clipboard()->setText(QStringLiteral("73 & gl"));
        choice = TextEditing::Command::Paste;
        rightClick();
        QVERIFY(enabled(QStringLiteral("Paste")));
        // "73 & gl" loses the "&", which has no code, leaving two spaces between the words, and is
        // upper-cased like the Ctrl+V paste.
        QCOMPARE(f->text(), QStringLiteral("73  GL"));

        choice = TextEditing::Command::SelectAll;
        rightClick();
        // Select All followed by Delete empties the field and its copy in m_CWmemField, and Delete
        // leaves the clipboard alone.
        choice = TextEditing::Command::Delete;
        rightClick();
        QVERIFY(enabled(QStringLiteral("Delete")));
        QCOMPARE(f->text(), QString());
        QCOMPARE(editor->m_CWmemField.at(2), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("73 & gl"));
    }

    // The real field menu does not wait for the choice: the handler returns
    // with the menu open (a read or a save between its steps goes on), and
    // the choice made later still acts on the field.
    void contextMenuDoesNotWait()
    {
        make();
        TextEditing::setPopup(nullptr);
        QLineEdit *f = editor->CWmemfield[2];
        f->setText(QStringLiteral("CQ DE ZP4"));
        bool returned = false;
        bool openBeforeReturn = false;
        QPointer<QMenu> open;
        WhenHolds seen([] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr; }, [&] {
            // If the menu were shown inside sendEvent, returned would still be false at this
            // point. Closing it there lets sendEvent come back instead of hanging the test.
            openBeforeReturn = !returned;
            open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (openBeforeReturn)
                open->close();   // lets a waiting menu end
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), f->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(f, &click);
        // returned is set only after the handler has come back, so the menu must be seen after
        // this line.
        returned = true;
        QTRY_VERIFY(seen.done());
        QVERIFY(!openBeforeReturn);
        QVERIFY(open);
        QAction *selectAll = nullptr;
        for (QAction *action : open->actions())
            if (action->text() == QLatin1String("Select All"))
                selectAll = action;
        QVERIFY(selectAll);
        // The action is triggered after the handler has returned, and it still selects all of the
        // field's text.
        selectAll->trigger();
        QCOMPARE(f->selectedText(), QStringLiteral("CQ DE ZP4"));
        // The menu is closed so it does not outlive the field deleted in cleanup().
        open->close();
    }

    // A field made on its own stands where M1's does, with its settings,
    // and its keys, menu and text changes reach the window's handlers.
    void fieldMadeWithoutAnIndex()
    {
        make();
        // Built with only a parent, the field takes index 0, so it stands for M1 with M1's
        // geometry and length limit.
        auto *field = new CWmemfieldClass(editor.data());
        QCOMPARE(field->parentWidget(), static_cast<QWidget *>(editor.data()));
        QCOMPARE(field->Index(), 0);
        QCOMPARE(field->geometry(), editor->CWmemfield[0]->geometry());
        QCOMPARE(field->maxLength(), 40);
        QVERIFY(field->isEnabled());   // M1 is open for typing
        field->show();
        for (const QChar c : QStringLiteral("c#q"))
            typeText(field, QString(c));
        QCOMPARE(field->text(), QStringLiteral("cq"));
        QCOMPARE(editor->m_CWmemField.at(0), QStringLiteral("cq"));   // it stands for M1
        QApplication::clipboard()->setText(QStringLiteral("de $k"));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        // The paste goes in at the cursor after "cq": "de $k" is upper-cased and loses "$", giving
        // "cqDE K".
        QCOMPARE(field->text(), QStringLiteral("cqDE K"));
        bool menu = false;
        TextEditing::setPopup([&](QWidget *w, const QList<TextEditing::MenuItem> &, const QPoint &) {
            menu = w == field;
            return TextEditing::Command::None;
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(field, &click);
        // The popup hook received this field as its widget, so the menu of a field built this way
        // reaches the same handler.
        QVERIFY(menu);
    }

    void escapeClosesWithoutChanges()
    {
        make();
        QPointer<CWMemoryEditClass> guard = editor.data();
        QTest::keyClick(editor->CWmemfield[0], Qt::Key_Escape);
        // QTRY_VERIFY keeps processing events until the window is gone, so a deletion that waits
        // on the event loop is also seen.
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!Globals::m_CWmemEditActive);
    }
};

// QTEST_MAIN creates the QApplication that the widgets, the clipboard and the focus chain need.
QTEST_MAIN(TestCWMemoryForm)
#include "tst_cwmemoryform.moc"
