#pragma once
// Clipboard editing of the program's text areas and fields (the command
// tester terminal, the activity log, the editors' fields): a context menu
// built afresh on each right click - "Cut", "Copy", "Paste", "Delete", a
// separator and "Select All" - and the keys Ctrl+A, Ctrl+C, Ctrl+X and
// Ctrl+V handled in the field itself. Cut, Delete and Paste work on read-only
// fields too: they act on the field's selection, not through typing.
//
// Works on QTextEdit, QPlainTextEdit and QLineEdit. A window that routes its
// fields' events itself calls MouseDown/KeyDown from its handlers; any other
// field gets the same behaviour with Attach().
#include <QList>
#include <QPoint>
#include <QString>
#include <QtCore/qnamespace.h>
#include <functional>

class QKeyEvent;
class QMouseEvent;
class QWidget;

namespace TextEditing {

enum class Command { None, Cut, Copy, Paste, Delete, SelectAll };

// What the menu depends on.
struct FieldState {
    qsizetype textLength = 0;
    qsizetype selectionLength = 0;
    bool clipboardHasText = false;
};

struct MenuItem {
    QString text;        // "-" for the separator
    Command command;     // None for the separator
    bool enabled;
};

// The context menu for a field in that state, in menu order:
// "Cut", "Copy", "Paste", "Delete", "-", "Select All".
QList<MenuItem> Menu(const FieldState &state);

// The field's state, with the system clipboard.
FieldState StateOf(const QWidget *field);

// Runs a command on the field. Cut, Copy and Delete do nothing without a
// selection; Paste does nothing while the clipboard holds no text.
void Perform(QWidget *field, Command command);

// The command of an editing key: with Ctrl held, A, C, X and V (Shift or
// not) give SelectAll, Copy, Cut and Paste and every other key None.
// consumed tells whether the field takes the key (every key with Ctrl).
Command KeyCommand(int key, Qt::KeyboardModifiers modifiers, bool *consumed);

// A mouse press in the field: on a right click it gives the field the focus,
// pops the menu up at the mouse, runs the chosen command and returns true
// (also when the menu was dismissed); any other press returns false.
bool MouseDown(QWidget *field, QMouseEvent *event);

// A key press in the field: runs the key's command; true when consumed. The
// Menu key and Shift+F10 pop the same menu up at the insertion point (and are
// consumed), as a right click does at the mouse.
bool KeyDown(QWidget *field, QKeyEvent *event);

// Whether a key opens the context menu from the keyboard: the Menu key, or
// Shift+F10.
bool IsMenuKey(int key, Qt::KeyboardModifiers modifiers);

// Makes the field's menu the only one it shows: the toolkit's own context
// menu never appears, neither on a right click nor on the Menu key. Fields
// whose window routes their events to MouseDown/KeyDown call this once when
// they are built; Attach() does it itself.
void Prepare(QWidget *field);

// Routes the field's right clicks and key presses through the two handlers
// above (for fields whose window does not route them itself).
void Attach(QWidget *field);

// A multi-line area that accepts tab characters: Tab and Shift+Tab stay in it
// instead of moving the focus on (in a read-only area they change nothing).
void KeepTabKey(QWidget *area);

// The area draws no selection while it does not have the focus; the selection
// itself stays (Ctrl+C from the window still copies it) and shows again when
// the focus returns.
void HideSelectionWithoutFocus(QWidget *area);

// Shows the menu and returns the chosen command (None when dismissed). The
// real one pops a QMenu up at globalPos and waits; tests put their own in.
using Popup = std::function<Command(QWidget *field, const QList<MenuItem> &items, const QPoint &globalPos)>;
void setPopup(Popup popup);   // an empty function restores the real menu

// Shows the items as the context menu (through the popup above) and returns
// the chosen command, None when dismissed or when the chosen item is disabled.
// For windows that build their own items or run their own commands.
Command Choose(QWidget *field, const QList<MenuItem> &items, const QPoint &globalPos);

// Shows the items as the context menu without waiting for the choice: the
// handler that opens it returns at once, and run gets the chosen command
// (only an enabled one; never once the field is gone). A menu left open
// then holds nothing up, such as a firmware load that lets events run
// between its blocks. Through a test popup the choice is made at once.
void Offer(QWidget *field, const QList<MenuItem> &items, const QPoint &globalPos,
           const std::function<void(QWidget *field, Command chosen)> &run);

} // namespace TextEditing
