#pragma once
// The macro and memory list editor: sixteen rows of a label field
// (MacroField) and a command field (MacroCommand) over a pair of the main
// window's lists, chosen by Window1()->m_editmode when the window opens:
//   4 (and 0)  the command macros; "Save" also renames the macro buttons
//   1, 2, 3    the CW, RTTY and PSK31 terminal memories
// The window keeps the mode it opened with: an opener of another mode that
// finds it open brings it back unchanged (title included), so "Save" always
// stores the rows into the lists they came from. Lists shorter than sixteen
// entries show empty rows and are padded to sixteen by "Save".
//
// "Save" stores the sixteen rows (line breaks and other control characters
// removed) and closes; "Cancel" (and Esc) closes, after asking the
// unsaved-changes question when a row differs from its list; the close box
// closes without storing. The opener sets the title (and in mode 4 Label1)
// and calls Show().
#include "macros/MacroFields.h"

#include <QStringList>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;


class CommandMacroWinClass : public QWidget {
    Q_OBJECT
public:
    CommandMacroWinClass();
    ~CommandMacroWinClass() override;

    // The elements of the two control arrays, one class for each array. The
    // form builds every element with its index. Built without one, an element
    // takes element 0's design in the list editor (the open one, or a new
    // one): its place, its name and the window's handlers of its array, and
    // the index 0. Nothing in the program builds an element that way, and
    // the window's arrays keep the sixteen elements of its form.
    class MacroFieldElement : public MacroLineEdit {
    public:
        MacroFieldElement();
        MacroFieldElement(int index, QWidget *parent);
    };
    class MacroCommandElement : public MacroLineEdit {
    public:
        MacroCommandElement();
        MacroCommandElement(int index, QWidget *parent);
    };

    // ---- controls, in the order the form creates them ----
    QLabel *StaticText1 = nullptr;   // "Button Label"
    QLabel *StaticText2 = nullptr;   // "Text to Send"
    std::array<MacroLineEdit *, 16> MacroField{};
    std::array<MacroLineEdit *, 16> MacroCommand{};
    QPushButton *PushButton1 = nullptr;   // "Save"
    QPushButton *PushButton2 = nullptr;   // "Cancel"
    QLabel *Label1 = nullptr;

    // Shows the window without waiting and brings it to the front.
    void Show();

    // The mode the rows belong to (set when the window opened).
    qint64 Mode() const { return m_mode; }
    // Whether a row differs from the list it was loaded from.
    bool HasChanges() const;

    // ---- handlers ----
    bool MacroField_KeyDown(MacroLineEdit *field, QKeyEvent *event);
    bool MacroField_MouseDown(MacroLineEdit *field, QMouseEvent *event);
    bool MacroCommand_MouseDown(MacroLineEdit *field, QMouseEvent *event);
    bool MacroCommand_KeyDown(MacroLineEdit *field, QKeyEvent *event);
    void PushButton1_Action();   // Save
    void PushButton2_Action();   // Cancel
    void Event_Open();

    // The window title of a mode's opener.
    static QString TitleOf(qint64 mode);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    // The design of row's element of each array: name, place and handlers.
    void DesignMacroField(MacroLineEdit *field, int row);
    void DesignMacroCommand(MacroLineEdit *field, int row);
    // The mode's label and command lists of the main window.
    std::pair<QStringList *, QStringList *> Lists() const;

    qint64 m_mode = 4;
};

// The open editor, or a new one (built and opened from the current mode).
CommandMacroWinClass *CommandMacroWin();
