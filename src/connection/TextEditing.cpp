/*
 * Gives the text fields a clipboard context menu and Ctrl-key editing. StateOf measures a field
 * and the clipboard, Menu turns that state into items, and MouseDown shows them through the shared
 * popup function and hands the choice to Perform. Perform dispatches on the field's type. KeyDown
 * maps a key through KeyCommand and also runs Perform. Attach installs a Watcher that forwards a
 * field's events to those two handlers. The popup is shared state: it is empty by default, and
 * setPopup replaces it for MouseDown and Choose alike.
 */
#include "connection/TextEditing.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace TextEditing {

namespace {

// While this is empty, MouseDown and Choose fall back to RealPopup; each of them tests it before
// every call.
Popup g_popup;

QString ClipboardText() { return QApplication::clipboard()->text(); }

// Each command travels as an int in its action's data and is read back after exec, which waits
// until an item is chosen or the menu is dismissed. A None entry becomes a separator with no
// action, and a dismissal gives nullptr and so None.
Command RealPopup(QWidget *field, const QList<MenuItem> &items, const QPoint &globalPos)
{
    QMenu menu(field);
    for (const MenuItem &item : items) {
        if (item.command == Command::None) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(item.text);
        action->setEnabled(item.enabled);
        action->setData(int(item.command));
    }
    QAction *chosen = menu.exec(globalPos);
    return chosen ? Command(chosen->data().toInt()) : Command::None;
}

// The cursor-based fields (QTextEdit and QPlainTextEdit) share one path.
template <class Edit>
void PerformOnDocument(Edit *edit, Command command)
{
    // Works on a copy of the field's cursor. The early returns skip the setTextCursor at the end
    // and so leave the field exactly as it was.
    QTextCursor cursor = edit->textCursor();
    switch (command) {
    case Command::SelectAll:
        cursor.select(QTextCursor::Document);
        break;
    case Command::Copy:
    case Command::Cut:
    case Command::Delete:
        if (!cursor.hasSelection())
            return;
        // Cut copies and then removes, Copy only copies, and Delete only removes, so Delete never
        // touches the clipboard.
        if (command != Command::Delete)
            QApplication::clipboard()->setText(cursor.selection().toPlainText());
        if (command != Command::Copy)
            cursor.removeSelectedText();
        break;
    case Command::Paste: {
        const QString text = ClipboardText();
        if (text.isEmpty())
            return; // no text to paste: the selection stays
        // insertText replaces any selected text with the clipboard text.
        cursor.insertText(text);
        break;
    }
    case Command::None:
        return;
    }
    // The copy must be written back, otherwise the selection or the edit made on it never shows in
    // the field.
    edit->setTextCursor(cursor);
}

void PerformOnLine(QLineEdit *edit, Command command)
{
    switch (command) {
    case Command::SelectAll:
        edit->selectAll();
        break;
    case Command::Copy:
    case Command::Cut:
    case Command::Delete:
        if (!edit->hasSelectedText())
            return;
        if (command != Command::Delete)
            QApplication::clipboard()->setText(edit->selectedText());
        if (command != Command::Copy)
            edit->del();
        break;
    case Command::Paste: {
        const QString text = ClipboardText();
        if (!text.isEmpty())
            edit->insert(text);
        break;
    }
    case Command::None:
        break;
    }
}

template <class Edit>
FieldState DocumentState(const Edit *edit)
{
    const QTextCursor cursor = edit->textCursor();
    FieldState state;
    // An empty document counts 1 (its final paragraph separator), so it gives 0; the text "ab"
    // gives 3 and so 2.
    state.textLength = edit->document()->characterCount() - 1; // without the final paragraph mark
    // This is 0 when nothing is selected, which disables Cut, Copy and Delete.
    state.selectionLength = cursor.selectionEnd() - cursor.selectionStart();
    return state;
}

// Watches a field for Attach(): its key presses and the right clicks on it
// (on its viewport, for the scrolling fields).
class Watcher : public QObject {
public:
    // The watcher is parented to the field, so it is deleted with it. The QPointer also turns null
    // if the field goes first.
    Watcher(QWidget *field) : QObject(field), m_field(field) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Returning true stops the event from reaching the field. Events from the viewport are
        // also handled as the outer field's.
        if (!m_field)
            return false;
        if (event->type() == QEvent::KeyPress)
            return KeyDown(m_field, static_cast<QKeyEvent *>(event));
        if (event->type() == QEvent::MouseButtonPress)
            return MouseDown(m_field, static_cast<QMouseEvent *>(event));
        return false;
    }

private:
    QPointer<QWidget> m_field;
};

} // namespace

QList<MenuItem> Menu(const FieldState &state)
{
    // Example: the state {textLength 5, selectionLength 0, clipboardHasText true} enables only
    // Paste and Select All.
    const bool selection = state.selectionLength > 0;
    return {
        {QStringLiteral("Cut"), Command::Cut, selection},
        {QStringLiteral("Copy"), Command::Copy, selection},
        {QStringLiteral("Paste"), Command::Paste, state.clipboardHasText},
        {QStringLiteral("Delete"), Command::Delete, selection},
        {QStringLiteral("-"), Command::None, false},
        {QStringLiteral("Select All"), Command::SelectAll, state.textLength > 0},
    };
}

FieldState StateOf(const QWidget *field)
{
    FieldState state;
    // Any other widget type keeps both lengths at 0, so only Paste can be enabled for it.
    if (auto *edit = qobject_cast<const QTextEdit *>(field))
        state = DocumentState(edit);
    else if (auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        state = DocumentState(plain);
    else if (auto *line = qobject_cast<const QLineEdit *>(field)) {
        // These lengths are counted in QString units, i.e. UTF-16 code units.
        state.textLength = line->text().size();
        state.selectionLength = line->selectedText().size();
    }
    // The clipboard is checked for every field type, including unknown ones.
    state.clipboardHasText = !ClipboardText().isEmpty();
    return state;
}

void Perform(QWidget *field, Command command)
{
    // A widget of any other type is ignored.
    if (auto *edit = qobject_cast<QTextEdit *>(field))
        PerformOnDocument(edit, command);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        PerformOnDocument(plain, command);
    else if (auto *line = qobject_cast<QLineEdit *>(field))
        PerformOnLine(line, command);
}

Command KeyCommand(int key, Qt::KeyboardModifiers modifiers, bool *consumed)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // Every Ctrl key is consumed, including unmapped ones such as Ctrl+Z, which gives None. Shift
    // is never tested, so Ctrl+Shift+C also copies.
    if (consumed)
        *consumed = ctrl;
    if (!ctrl)
        return Command::None;
    switch (key) {
    case Qt::Key_A: return Command::SelectAll;
    case Qt::Key_C: return Command::Copy;
    case Qt::Key_X: return Command::Cut;
    case Qt::Key_V: return Command::Paste;
    default: return Command::None;
    }
}

bool MouseDown(QWidget *field, QMouseEvent *event)
{
    if (!field || !event || event->button() != Qt::RightButton)
        return false;
    // Our menu replaces the field's own, which would otherwise follow the press.
    field->setContextMenuPolicy(Qt::PreventContextMenu);
    // Focusing the field first makes the field the menu acts on the active one.
    field->setFocus(Qt::MouseFocusReason);
    const QList<MenuItem> items = Menu(StateOf(field));
    const QPoint where = event->globalPosition().toPoint();
    // The menu runs its own event loop, so the field may be destroyed while the menu is open; the
    // guard checks for that before Perform.
    QPointer<QWidget> guard(field);
    const Command chosen = g_popup ? g_popup(field, items, where) : RealPopup(field, items, where);
    if (guard && chosen != Command::None) {
        // Only what was offered enabled can run.
        for (const MenuItem &item : items)
            if (item.command == chosen && item.enabled)
                Perform(guard, chosen);
    }
    // Returns true even on a dismissal, so the right press never reaches the field.
    return true;
}

bool KeyDown(QWidget *field, QKeyEvent *event)
{
    if (!field || !event)
        return false;
    bool consumed = false;
    const Command command = KeyCommand(event->key(), event->modifiers(), &consumed);
    if (command != Command::None)
        Perform(field, command);
    return consumed;
}

void Attach(QWidget *field)
{
    if (!field)
        return;
    field->setContextMenuPolicy(Qt::PreventContextMenu);
    // Scroll areas receive their mouse presses on the viewport, so the same watcher is installed
    // there as well.
    auto *watcher = new Watcher(field);
    field->installEventFilter(watcher);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(field))
        area->viewport()->installEventFilter(watcher);
}

void setPopup(Popup popup) { g_popup = std::move(popup); }

Command Choose(QWidget *field, const QList<MenuItem> &items, const QPoint &globalPos)
{
    // Unlike MouseDown, this runs nothing. It filters out a disabled choice, and also a command
    // that was never offered.
    const Command chosen = g_popup ? g_popup(field, items, globalPos) : RealPopup(field, items, globalPos);
    for (const MenuItem &item : items)
        if (item.command == chosen && item.enabled && chosen != Command::None)
            return chosen;
    return Command::None;
}

} // namespace TextEditing
