/*
 * Builds and runs a sixteen-row editor over one pair of the main window's string lists: button
 * labels and the commands they send. The pair is picked from Window1()->m_editmode once, in
 * Event_Open, and kept in m_mode. Lists() maps m_mode to that pair for loading, HasChanges and
 * Save. Save strips control characters, writes every row back (padding short lists) and, in mode
 * 4, renames the macro buttons; Cancel and Esc close, after a modal question when a row has
 * changed. g_window holds the one instance that CommandMacroWin() hands out or creates, and both
 * the destructor and closeEvent clear it.
 */
#include "macros/CommandMacroWin.h"

#include "app/Window1.h"
#include "dialogs/DialogForm.h"
#include "dialogs/MessageChoice.h"
#include "macros/MacroSlots.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {

// Guarded pointer to the open editor; it turns null once the window is deleted, and
// CommandMacroWin() then builds a new one.
QPointer<CommandMacroWinClass> g_window;

// Must match the sixteen-element MacroField and MacroCommand arrays, since every loop indexes them
// up to kRows - 1.
constexpr int kRows = 16;
constexpr int kWidth = 594;
constexpr int kHeight = 480;
// Row i sits at 39 + 26 * i, so row 15 is at 429 and ends at 451, just above the buttons at 455.
constexpr int kFirstRowTop = 39;
constexpr int kRowStep = 26;

// A mode as the window uses it: anything but the three memory lists edits
// the command macros.
qint64 Normalised(qint64 mode) { return mode >= 1 && mode <= 3 ? mode : 4; }

// A left-aligned heading 20 px high whose text is set after DialogForm builds the label.
QLabel *Heading(QWidget *parent, const char *name, const QString &text, int left, int top, int width)
{
    QLabel *label = DialogForm::plainLabel(parent, name, left, top, width, 20, false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(text);
    return label;
}

// Appends empty strings until the list holds kRows entries, so Save can assign by index; longer
// lists keep their extra entries untouched.
void Pad(QStringList *list)
{
    while (list->size() < kRows)
        list->append(QString());
}

} // namespace

CommandMacroWinClass::CommandMacroWinClass()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::WindowMinimizeButtonHint)
{
    // close() deletes the window, so each opening after a close builds and loads a fresh editor.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CommandMacroWin"));
    // Left empty here; the opener or Show() sets the title.
    setWindowTitle(QString());
    setFixedSize(kWidth, kHeight);
    // CreateControls must run first, because Event_Open fills the arrays it populates.
    CreateControls();
    Event_Open();
}

CommandMacroWinClass::~CommandMacroWinClass()
{
    if (g_window == this)
        g_window = nullptr;
}

CommandMacroWinClass::MacroFieldElement::MacroFieldElement(int index, QWidget *parent)
    : MacroLineEdit(index, parent)
{
}

// Calls CommandMacroWin() for its parent, which builds and opens an editor when none is open; the
// second call then returns that same window.
CommandMacroWinClass::MacroFieldElement::MacroFieldElement() : MacroLineEdit(0, CommandMacroWin())
{
    CommandMacroWinClass *window = CommandMacroWin();
    window->DesignMacroField(this, 0);
    show();
}

CommandMacroWinClass::MacroCommandElement::MacroCommandElement(int index, QWidget *parent)
    : MacroLineEdit(index, parent)
{
}

CommandMacroWinClass::MacroCommandElement::MacroCommandElement() : MacroLineEdit(0, CommandMacroWin())
{
    CommandMacroWinClass *window = CommandMacroWin();
    window->DesignMacroCommand(this, 0);
    show();
}

// Row places the field at x 20, y 39 + 26 * row, 80 by 22; row 2 gives y 91. The lambdas route the
// field's key and mouse hooks to this window's handlers.
void CommandMacroWinClass::DesignMacroField(MacroLineEdit *field, int row)
{
    field->setObjectName(QStringLiteral("MacroField"));
    field->setGeometry(20, kFirstRowTop + kRowStep * row, 80, 22);
    field->KeyDown = [this](MacroLineEdit *f, QKeyEvent *e) { return MacroField_KeyDown(f, e); };
    field->MouseDown = [this](MacroLineEdit *f, QMouseEvent *e) { return MacroField_MouseDown(f, e); };
}

void CommandMacroWinClass::DesignMacroCommand(MacroLineEdit *field, int row)
{
    field->setObjectName(QStringLiteral("MacroCommand"));
    // 129 + 445 ends at 574, the same right edge as Label1 (382 + 192) and Cancel (484 + 90).
    field->setGeometry(129, kFirstRowTop + kRowStep * row, 445, 22);
    field->MouseDown = [this](MacroLineEdit *f, QMouseEvent *e) { return MacroCommand_MouseDown(f, e); };
    field->KeyDown = [this](MacroLineEdit *f, QKeyEvent *e) { return MacroCommand_KeyDown(f, e); };
}

void CommandMacroWinClass::CreateControls()
{
    StaticText1 = Heading(this, "StaticText1", QStringLiteral("Button Label"), 20, 14, 89);
    StaticText2 = Heading(this, "StaticText2", QStringLiteral("Text to Send"), 129, 14, 133);
    QWidget *previous = nullptr;
    // Focus runs label to command in each row, then from a row's command to the next row's label,
    // and after row 15 on to Save and Cancel.
    for (int i = 0; i < kRows; ++i) {
        auto *label = new MacroFieldElement(i, this);
        DesignMacroField(label, i);
        MacroField[size_t(i)] = label;

        auto *command = new MacroCommandElement(i, this);
        DesignMacroCommand(command, i);
        MacroCommand[size_t(i)] = command;

        // Row 0 has no predecessor, so its label starts the chain.
        if (previous)
            setTabOrder(previous, label);
        setTabOrder(label, command);
        previous = command;
    }
    PushButton1 = DialogForm::pushButton(this, "PushButton1", QStringLiteral("Save"), 382, 455, 90, 20);
    connect(PushButton1, &QPushButton::clicked, this, &CommandMacroWinClass::PushButton1_Action);
    PushButton2 = DialogForm::pushButton(this, "PushButton2", QStringLiteral("Cancel"), 484, 455, 90, 20);
    connect(PushButton2, &QPushButton::clicked, this, &CommandMacroWinClass::PushButton2_Action);
    setTabOrder(previous, PushButton1);
    setTabOrder(PushButton1, PushButton2);

    // The right-aligned heading at the top right stays empty until the opener or Show() sets it.
    Label1 = DialogForm::plainLabel(this, "Label1", 382, 13, 192, 20, false);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DialogForm::setTextPixels(Label1, 16);
}

// Goes through Normalised, so mode 0 or any value outside 1..3 gives "Edit Macros".
QString CommandMacroWinClass::TitleOf(qint64 mode)
{
    switch (Normalised(mode)) {
    case 1: return QStringLiteral("Edit CW Memories");
    case 2: return QStringLiteral("Edit RTTY Memories");
    case 3: return QStringLiteral("Edit PSK31 Memories");
    default: return QStringLiteral("Edit Macros");
    }
}

// Returns pointers so Save writes into the main window's own lists. m_mode is already normalised,
// so the default case covers only mode 4.
std::pair<QStringList *, QStringList *> CommandMacroWinClass::Lists() const
{
    Window1Class *main = Window1();
    switch (m_mode) {
    case 1: return {&main->mCWmemoriesButtonText, &main->mCWmemoriesCommandText};
    case 2: return {&main->mRTTYmemoriesButtonText, &main->mRTTYmemoriesCommandText};
    case 3: return {&main->mPSKmemoriesButtonText, &main->mPSKmemoriesCommandText};
    default: return {&main->mCommandMacroButtonText, &main->mCommandMacroCommandText};
    }
}

void CommandMacroWinClass::Event_Open()
{
    Window1Class *main = Window1();
    // Places the editor 3 px right of and 80 px below the main window's corner.
    move(main->x() + 3, main->y() + 80);
    DialogForm::setPushButtonHeights(this, 25);
    // The rows belong to the lists of the mode in force now, whatever an
    // opener sets later while the window is open.
    m_mode = Normalised(main->m_editmode);
    const auto [labels, commands] = Lists();
    for (int i = 0; i < kRows; ++i) {
        // value(i) yields an empty string past the end of a list, so short lists show empty rows.
        MacroField[size_t(i)]->setText(labels->value(i));
        MacroCommand[size_t(i)]->setText(commands->value(i));
    }
    MacroField[0]->setFocus();
    MacroField[0]->selectAll();
}

void CommandMacroWinClass::Show()
{
    // The opener may have set a title for another mode; this restores the title of the lists the
    // rows belong to. Label1 keeps text only in mode 4.
    if (Normalised(Window1()->m_editmode) != m_mode) {
        // Opened for another list: the rows stay with their own lists, and
        // the title and heading say which those are.
        setWindowTitle(TitleOf(m_mode));
        Label1->setText(m_mode == 4 ? TitleOf(4) : QString());
    }
    show();
    raise();
    activateWindow();
}

// Uses value(i) like Event_Open, so an empty row over a missing list entry is not a change.
bool CommandMacroWinClass::HasChanges() const
{
    const auto [labels, commands] = Lists();
    for (int i = 0; i < kRows; ++i)
        if (MacroField[size_t(i)]->text() != labels->value(i) || MacroCommand[size_t(i)]->text() != commands->value(i))
            return true;
    return false;
}

bool CommandMacroWinClass::MacroField_KeyDown(MacroLineEdit *field, QKeyEvent *event)
{
    return MacroFieldEditing::KeyDown(field, event);
}

bool CommandMacroWinClass::MacroField_MouseDown(MacroLineEdit *field, QMouseEvent *event)
{
    // Label fields pass SelectAll::NeedsText and command fields SelectAll::Always; the rest is in
    // MacroFieldEditing.
    return MacroFieldEditing::MouseDown(field, event, MacroFieldEditing::SelectAll::NeedsText);
}

bool CommandMacroWinClass::MacroCommand_MouseDown(MacroLineEdit *field, QMouseEvent *event)
{
    return MacroFieldEditing::MouseDown(field, event, MacroFieldEditing::SelectAll::Always);
}

bool CommandMacroWinClass::MacroCommand_KeyDown(MacroLineEdit *field, QKeyEvent *event)
{
    return MacroFieldEditing::KeyDown(field, event);
}

void CommandMacroWinClass::PushButton1_Action()
{
    Window1Class *main = Window1();
    const auto [labels, commands] = Lists();
    // Padding first makes indexes 0..15 exist in both lists before they are assigned.
    Pad(labels);
    Pad(commands);
    for (int i = 0; i < kRows; ++i) {
        // One line per value in the preferences file: no line breaks.
        const QString label = MacroSlots::StripControls(MacroField[size_t(i)]->text());
        (*labels)[i] = label;
        (*commands)[i] = MacroSlots::StripControls(MacroCommand[size_t(i)]->text());
        // The button array can hold null entries, hence the check.
        if (m_mode == 4 && main->CommandMacroButton[size_t(i)])
            main->CommandMacroButton[size_t(i)]->setText(label);
    }
    close();
}

void CommandMacroWinClass::PushButton2_Action()
{
    if (HasChanges()) {
        // The question is a modal box, which would hold a running radio
        // action until it is answered: the editor stays open, edits kept.
        if (Window1Class *main = Window1Class::instance(); main && main->BoxRefusedWhileWorkRuns())
            return;
        // The modal loop runs events that can close, and so delete, this window; self then turns
        // null and nothing more touches it.
        QPointer<CommandMacroWinClass> self(this);
        MessageChoice()->ShowModal();
        if (!self)
            return;
        // Choice 1 keeps the editor open and resets the flag to 0; any other answer falls through
        // to close without storing.
        if (Window1()->m_ChoicePressed == 1) {
            Window1()->m_ChoicePressed = 0;
            return;   // the user stays with the edits
        }
    }
    close();
}

void CommandMacroWinClass::keyPressEvent(QKeyEvent *event)
{
    // Esc with a modifier is passed on unhandled.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        PushButton2_Action();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CommandMacroWinClass::closeEvent(QCloseEvent *event)
{
    // Always accepts; closing never stores the rows.
    event->accept();
    // Cleared here because deletion comes later, so a CommandMacroWin() call in between builds a
    // new editor instead of returning this closing one.
    if (g_window == this)
        g_window = nullptr;
}

// A new editor runs Event_Open in its constructor, so it loads the lists of the mode in force at
// that moment.
CommandMacroWinClass *CommandMacroWin()
{
    if (!g_window)
        g_window = new CommandMacroWinClass();
    return g_window;
}
