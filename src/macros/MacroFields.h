#pragma once
// The label and command fields of the two macro editors: each field is one
// element of a control array (MacroField or MacroCommand) and knows its index.
// Its key presses and mouse presses go first to the window's handler for its
// array; a handler that returns true consumes the event.
//
// The editing the windows give their fields (MacroFieldEditing below): with
// Ctrl held, A selects all, C copies, X cuts and V pastes, and every other
// Ctrl key is consumed without effect; a right click gives the field the focus
// and pops up "Cut", "Copy", "Paste", "Delete", "-", "Select All". Pasted text
// loses its line breaks and other control characters, and an empty clipboard
// pastes nothing over the selection (the selection is removed).
//
// A field of a radio row (macros 1 to 8 of the radio macro editor) takes only
// printable ASCII and at most its typing limit: a typed character that would
// go past the limit adds nothing, and a paste is cut to the room left. Text
// set by the program is never cut.
#include <QLineEdit>
#include <QList>
#include <functional>

#include "platform/TextEditing.h"

class QKeyEvent;
class QMouseEvent;

class MacroLineEdit : public QLineEdit {
    Q_OBJECT
public:
    MacroLineEdit(int index, QWidget *parent);

    // The longest text a field holds, however it gets there (a one-line
    // field's own ceiling). The preferences store reads files that hold all
    // sixteen labels and commands at this length.
    static constexpr int kLongestText = 32767;

    int index() const { return m_index; }

    // Makes the field a radio row's: printable ASCII only, at most limit
    // characters typed.
    void setRadioRow(int limit);
    bool isRadioRow() const { return m_limit > 0; }
    int typingLimit() const { return m_limit; }

    // Puts text at the caret (over the selection) as a paste does: control
    // characters dropped; in a radio row only printable ASCII, cut to the room
    // left. Empty text removes the selection.
    void insertFiltered(const QString &text);

    // The window's handlers for this element (set by the form).
    std::function<bool(MacroLineEdit *field, QKeyEvent *event)> KeyDown;
    std::function<bool(MacroLineEdit *field, QMouseEvent *event)> MouseDown;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    // Typed text in a radio row: true when handled here.
    bool typeIntoRadioRow(const QString &text);

    int m_index;
    int m_limit = 0;
};

namespace MacroFieldEditing {

// Whether "Select All" needs text in the field or is always offered.
enum class SelectAll { NeedsText, Always };

// The context menu for the field as it stands now.
QList<TextEditing::MenuItem> MenuFor(const MacroLineEdit *field, SelectAll rule);

// Runs one command on the field (Paste filtered as above).
void Perform(MacroLineEdit *field, TextEditing::Command command);

// The key handler: every key with Ctrl is consumed (true), A, C, X and V run
// their command; without Ctrl the key is left to the field (false).
bool KeyDown(MacroLineEdit *field, QKeyEvent *event);

// The mouse handler: a right click focuses the field, shows the menu, runs
// the choice and returns true; any other press returns false.
bool MouseDown(MacroLineEdit *field, QMouseEvent *event, SelectAll rule);

} // namespace MacroFieldEditing
