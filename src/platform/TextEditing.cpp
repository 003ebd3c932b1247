#include "platform/TextEditing.h"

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

Popup g_popup;

QString ClipboardText() { return QApplication::clipboard()->text(); }

// The items as the menu's actions, each carrying its command.
void AddItems(QMenu *menu, const QList<MenuItem> &items)
{
    for (const MenuItem &item : items) {
        if (item.command == Command::None) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.text);
        action->setEnabled(item.enabled);
        action->setData(int(item.command));
    }
}

// The cursor-based fields (QTextEdit and QPlainTextEdit) share one path.
template <class Edit>
void PerformOnDocument(Edit *edit, Command command)
{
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
        if (command != Command::Delete)
            QApplication::clipboard()->setText(cursor.selection().toPlainText());
        if (command != Command::Copy)
            cursor.removeSelectedText();
        break;
    case Command::Paste: {
        const QString text = ClipboardText();
        if (text.isEmpty())
            return; // no text to paste: the selection stays
        cursor.insertText(text);
        break;
    }
    case Command::None:
        return;
    }
    // The field's own insertion point follows the edits above by itself;
    // only a new selection is handed to it. (A field that places its
    // insertion point when its text changes, as the activity log does, keeps
    // that place.)
    if (command == Command::SelectAll)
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
    state.textLength = edit->document()->characterCount() - 1; // without the final paragraph mark
    state.selectionLength = cursor.selectionEnd() - cursor.selectionStart();
    return state;
}

// Shows the menu for the field's state at a screen position and runs the
// chosen command.
void PopUp(QWidget *field, const QPoint &where)
{
    // Only what was offered enabled can run.
    Offer(field, Menu(StateOf(field)), where, [](QWidget *target, Command chosen) { Perform(target, chosen); });
}

// Keeps Tab and Shift+Tab in the area (KeepTabKey).
class TabKeeper : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        return tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }
};

// Watches a field for Attach(): its key presses and the right clicks on it
// (on its viewport, for the scrolling fields).
class Watcher : public QObject {
public:
    Watcher(QWidget *field) : QObject(field), m_field(field) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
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
    if (auto *edit = qobject_cast<const QTextEdit *>(field))
        state = DocumentState(edit);
    else if (auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        state = DocumentState(plain);
    else if (auto *line = qobject_cast<const QLineEdit *>(field)) {
        state.textLength = line->text().size();
        state.selectionLength = line->selectedText().size();
    }
    state.clipboardHasText = !ClipboardText().isEmpty();
    return state;
}

void Perform(QWidget *field, Command command)
{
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
    Prepare(field);
    field->setFocus(Qt::MouseFocusReason);
    PopUp(field, event->globalPosition().toPoint());
    return true;
}

bool IsMenuKey(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    return (key == Qt::Key_Menu && held == Qt::NoModifier) || (key == Qt::Key_F10 && held == Qt::ShiftModifier);
}

bool KeyDown(QWidget *field, QKeyEvent *event)
{
    if (!field || !event)
        return false;
    if (IsMenuKey(event->key(), event->modifiers())) {
        Prepare(field);
        PopUp(field, KeyboardMenuPosition(field));
        return true;
    }
    bool consumed = false;
    const Command command = KeyCommand(event->key(), event->modifiers(), &consumed);
    if (command != Command::None)
        Perform(field, command);
    return consumed;
}

void Prepare(QWidget *field)
{
    if (field)
        field->setContextMenuPolicy(Qt::PreventContextMenu);
}

void Attach(QWidget *field)
{
    if (!field)
        return;
    Prepare(field);
    auto *watcher = new Watcher(field);
    field->installEventFilter(watcher);
    if (auto *area = qobject_cast<QAbstractScrollArea *>(field))
        area->viewport()->installEventFilter(watcher);
}

void KeepTabKey(QWidget *area)
{
    if (area)
        area->installEventFilter(new TabKeeper(area));
}

void HideSelectionWithoutFocus(QWidget *area)
{
    if (!area)
        return;
    // Without the focus the selection is drawn with the inactive colours:
    // the background's and the text's own.
    QPalette pal = area->palette();
    pal.setBrush(QPalette::Inactive, QPalette::Highlight, Qt::NoBrush);
    pal.setBrush(QPalette::Inactive, QPalette::HighlightedText, Qt::NoBrush);
    area->setPalette(pal);
}

QPoint KeyboardMenuPosition(QWidget *field)
{
    QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (auto *area = qobject_cast<QAbstractScrollArea *>(field))
        caret.translate(area->viewport()->pos());
    const QPoint at = caret.bottomLeft();
    return field->mapToGlobal(field->rect().contains(at) ? at : field->rect().center());
}

void setPopup(Popup popup) { g_popup = std::move(popup); }

void Offer(QWidget *field, const QList<MenuItem> &items, const QPoint &globalPos,
           const std::function<void(QWidget *field, Command chosen)> &run)
{
    QPointer<QWidget> guard(field);
    if (g_popup) {
        // The test's popup chooses at once; only an item offered enabled runs.
        const Command chosen = g_popup(field, items, globalPos);
        if (chosen == Command::None || !guard)
            return;
        for (const MenuItem &item : items)
            if (item.command == chosen && item.enabled) {
                run(guard, chosen);
                return;
            }
        return;
    }
    // The menu does not wait for the choice: no nested event loop runs while
    // it is open, so it holds up nothing that lets events run meanwhile.
    auto *menu = new QMenu(field);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddItems(menu, items);
    QObject::connect(menu, &QMenu::triggered, menu, [guard, run](QAction *action) {
        if (guard && action->isEnabled())
            run(guard, Command(action->data().toInt()));
    });
    menu->popup(globalPos);
}

} // namespace TextEditing
