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
// pops the menu up at the mouse (Offer below: the chosen command runs when it
// is chosen) and returns true; any other press returns false.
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

// Where a menu opened from the keyboard appears: below the field's insertion
// point, or in the middle of the field when the insertion point is out of
// view (screen coordinates).
QPoint KeyboardMenuPosition(QWidget *field);

// A test's stand-in for the menu: it is shown the items and returns the
// choice at once (None: dismissed). Tests put their own in; an empty
// function restores the real menu.
using Popup = std::function<Command(QWidget *field, const QList<MenuItem> &items, const QPoint &globalPos)>;
void setPopup(Popup popup);

// The one way every field menu of the program is shown (the main window's
// text areas, the editors' fields, the progress window's log): the items as a
// context menu at globalPos, without waiting for the choice. The handler
// that opens it returns at once, and run gets the chosen command later (only
// an item offered enabled; never once the field is gone). A menu left open
// so holds nothing up, such as a firmware load that lets events run between
// its blocks. Through a test popup the choice is made at once.
void Offer(QWidget *field, const QList<MenuItem> &items, const QPoint &globalPos,
           const std::function<void(QWidget *field, Command chosen)> &run);

} // namespace TextEditing
