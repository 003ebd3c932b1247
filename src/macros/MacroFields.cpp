/*
 * Implements the macro label and command fields and the handlers the windows give them. Each field
 * first offers its key and mouse presses to the form's handlers, then filters what still reaches
 * it. A field with a positive limit is a radio row: typed, composed and pasted text passes a
 * printable-ASCII check and a length check before insert. Other fields only lose control
 * characters on paste and composition. KeyDown and MouseDown both end in Perform, so a paste from
 * the keyboard or the menu takes the same filtered path.
 */
#include "macros/MacroFields.h"

#include "app/EasyPrefs.h"
#include "macros/MacroSlots.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

// Sixteen labels and sixteen commands of the longest length, at 3 bytes a
// character at worst, with room for the other settings, make a preferences
// file that the next start reads.
static_assert(2 * 16 * qint64(MacroLineEdit::kLongestText) * 3 + 1024 * 1024 <= EasyPrefs::maxFileBytes);

MacroLineEdit::MacroLineEdit(int index, QWidget *parent) : QLineEdit(parent), m_index(index)
{
    // Our menu replaces the field's own; drops would bypass the paste filter.
    setContextMenuPolicy(Qt::PreventContextMenu);
    setAcceptDrops(false);
    setFrame(true);
    // This cap holds for every way text arrives, including setText by the program.
    setMaxLength(kLongestText);
}

// A zero or negative limit stores 0, which isRadioRow reads as an ordinary field.
void MacroLineEdit::setRadioRow(int limit) { m_limit = limit > 0 ? limit : 0; }

void MacroLineEdit::insertFiltered(const QString &text)
{
    QString kept = MacroSlots::StripControls(text);
    if (isRadioRow()) {
        QString ascii;
        for (QChar c : kept)
            if (MacroSlots::IsStorable(c))
                ascii += c;
        // The room is the limit minus the text that stays once the selection is replaced. Example:
        // limit 10 and 8 characters with 3 selected gives 10 - 5 = 5, so a 7-character paste keeps
        // its first 5. qMax keeps the room at 0 when program-set text already passes the limit.
        const qsizetype room = qMax<qsizetype>(0, m_limit - (this->text().size() - selectedText().size()));
        kept = ascii.left(room);
    }
    // An empty kept string still removes the selection.
    insert(kept);
}

bool MacroLineEdit::typeIntoRadioRow(const QString &text)
{
    // One unstorable character refuses the whole text, not just that character.
    for (QChar c : text)
        if (!MacroSlots::IsStorable(c))
            return true;   // refused: nothing is typed
    // Example: limit 5 and "ABCDE" with "C" selected gives 5 - 1 + 1 = 5, so typing "X" is
    // allowed.
    const qsizetype after = this->text().size() - selectedText().size() + text.size();
    if (after > m_limit)
        return true;       // past the limit: adds nothing
    insert(text);
    // Every path returns true, so the caller consumes the key even when nothing was inserted, and
    // QLineEdit never inserts refused text.
    return true;
}

bool MacroLineEdit::event(QEvent *event)
{
    // With Ctrl held every key belongs to the field's handler, before any
    // shortcut of the window or the field's own bindings.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers().testFlag(Qt::ControlModifier)) {
            event->accept();
            // Accepting the override makes Qt deliver the key to this field as a key press instead
            // of firing a shortcut, so KeyDown sees it.
            return true;
        }
    }
    return QLineEdit::event(event);
}

void MacroLineEdit::keyPressEvent(QKeyEvent *event)
{
    // An unset handler is an empty std::function and is skipped.
    if (KeyDown && KeyDown(this, event)) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Keys such as Backspace or arrows carry empty or control text and fall through to QLineEdit's
    // own editing.
    const bool printable = !typed.isEmpty() && typed.at(0).category() != QChar::Other_Control
        && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (isRadioRow() && printable && typeIntoRadioRow(typed)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void MacroLineEdit::mousePressEvent(QMouseEvent *event)
{
    if (MouseDown && MouseDown(this, event)) {
        event->accept();
        return;
    }
    QLineEdit::mousePressEvent(event);
}

void MacroLineEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Composed text is typed text: it gets the same filter.
    if (isRadioRow() && !event->commitString().isEmpty() && event->preeditString().isEmpty()) {
        typeIntoRadioRow(MacroSlots::StripControls(event->commitString()));
        event->accept();
        return;
    }
    if (!event->commitString().isEmpty()) {
        const QString kept = MacroSlots::StripControls(event->commitString());
        if (kept != event->commitString()) {
            // Rebuilds the event with the same preedit, attributes and replacement range, changing
            // only the commit string.
            QInputMethodEvent filtered(event->preeditString(), event->attributes());
            filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
            QLineEdit::inputMethodEvent(&filtered);
            return;
        }
    }
    QLineEdit::inputMethodEvent(event);
}

namespace MacroFieldEditing {

using TextEditing::Command;

QList<TextEditing::MenuItem> MenuFor(const MacroLineEdit *field, SelectAll rule)
{
    QList<TextEditing::MenuItem> items = TextEditing::Menu(TextEditing::StateOf(field));
    // With Always, Select All is enabled even on an empty field.
    if (rule == SelectAll::Always)
        for (TextEditing::MenuItem &item : items)
            if (item.command == Command::SelectAll)
                item.enabled = true;
    return items;
}

void Perform(MacroLineEdit *field, Command command)
{
    if (!field)
        return;
    // Paste reads the clipboard text and goes through insertFiltered; every other command goes to
    // TextEditing.
    if (command == Command::Paste)
        field->insertFiltered(QApplication::clipboard()->text());
    else
        TextEditing::Perform(field, command);
}

bool KeyDown(MacroLineEdit *field, QKeyEvent *event)
{
    bool consumed = false;
    const Command command = TextEditing::KeyCommand(event->key(), event->modifiers(), &consumed);
    if (command != Command::None)
        Perform(field, command);
    // KeyCommand decides whether the key is consumed, so a Ctrl key with no command is still
    // swallowed.
    return consumed;
}

bool MouseDown(MacroLineEdit *field, QMouseEvent *event, SelectAll rule)
{
    if (!field || event->button() != Qt::RightButton)
        return false;
    // The field takes the focus first, so the menu's state and commands apply to this field.
    field->setFocus(Qt::MouseFocusReason);
    const QList<TextEditing::MenuItem> items = MenuFor(field, rule);
    TextEditing::Offer(field, items, event->globalPosition().toPoint(), [](QWidget *target, Command chosen) {
        // A target that is not a MacroLineEdit gets no command.
        if (auto *edit = qobject_cast<MacroLineEdit *>(target))
            Perform(edit, chosen);
    });
    return true;
}

} // namespace MacroFieldEditing
