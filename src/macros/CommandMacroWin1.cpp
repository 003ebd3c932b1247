/*
 * Edits the main window's sixteen command macros on two tab pages and reads rows 0..kRadioRows-1
 * from the radio or sends them to it. Page controls are placed with window-coordinate rectangles
 * by Place, and PlaceOnPages shifts them onto their pages at each show. A transfer runs in one
 * call chain, StartRequest → BeginRead/BeginWrite → SaveXQ → EnterXQH →
 * ReadCaptionByte/WriteCaptionByte → ExitXQH, and m_pCurrentState records the step reached. While
 * a transfer runs, Cancel, the close box and a quit only set m_fCancelled, which EditorRows hands
 * to the engine, and ExitXQH closes the window once it is set. g_window holds the one instance
 * that CommandMacroWin1() hands out.
 */
#include "macros/CommandMacroWin1.h"

#include "about/BusyWheel.h"
#include "app/Window1.h"
#include "dialogs/DialogForm.h"
#include "link/DataIO.h"
#include "macros/MacroBlockTransfer.h"
#include "macros/MacroSlots.h"
#include "macros/MacroTransfer.h"
#include "platform/Events.h"
#include "platform/Modal.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

// Guarded pointer to the open editor; it turns null on deletion, so CommandMacroWin1() then builds
// a new one.
QPointer<CommandMacroWin1Class> g_window;

constexpr int kRows = 16;
// Rows below this index go on the first page and are the ones transferred; the rest go on the
// second page.
constexpr int kRadioRows = MacroSlots::kMacros;

// Design tops of the rows: number label, label field and command field.
struct RowPlace {
    int numberTop;
    int fieldLeft;
    int fieldTop;
    int commandTop;
};
// Window-coordinate places that PlaceOnPages shifts; the table has two blocks of eight with equal
// tops, one per page, whose label fields differ only in left edge (37 or 36).
constexpr RowPlace kRowPlaces[kRows] = {
    {63, 37, 63, 64},   {92, 37, 91, 92},   {119, 37, 119, 120}, {147, 37, 147, 148},
    {175, 37, 175, 176}, {203, 37, 203, 204}, {231, 37, 231, 231}, {259, 37, 259, 259},
    {63, 36, 63, 63},   {92, 36, 91, 91},   {119, 36, 119, 119}, {147, 36, 147, 147},
    {175, 36, 175, 175}, {203, 36, 203, 203}, {231, 36, 231, 231}, {259, 36, 259, 259},
};

const QString kEol = QStringLiteral("\n");

// The box of a radio row that cannot be sent: the title, a blank line, then
// the field (item and row number n) and what is wrong with it.
QString RowErrorText(const QString &title, const QString &item, int n, const QString &complaint)
{
    // n is 1-based. For example, ("Macro Text Length Error!", "Macro Text ", 3,
    // TooLongComplaint(L)) gives the title, two newlines, then "Macro Text 3 is too long, must be
    // no longer than L characters".
    return title + kEol + kEol + item + QString::number(n) + complaint;
}

QString TooLongComplaint(int limit)
{
    return QStringLiteral(" is too long, must be no longer than ") + QString::number(limit)
        + QStringLiteral(" characters");
}

const QString kNotStorableComplaint =
    QStringLiteral(" holds a character the ZP4 cannot store: use printable ASCII characters only");

// Plain, non-selectable text with WindowText set to black through the label's palette.
QLabel *MakeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    return label;
}

// Both default flags are cleared, so neither is a default button.
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

CommandMacroWin1Class::CommandMacroWin1Class()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::WindowMinimizeButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CommandMacroWin1"));
    setWindowTitle(QStringLiteral("Edit Command Tester/ZP4 Macros"));
    setFixedSize(606, 368);
    CreateControls();
    // Controls must exist before Event_Open loads them and adjusts the button heights recorded by
    // Place.
    AddMenuHandlers();
    Event_Open();
    // A close of the main window (a quit) that waits for this editor's
    // transfer ends it as the close box does, only sooner.
    connect(Window1(), &Window1Class::closeAsked, this, &CommandMacroWin1Class::StopForClose);
}

CommandMacroWin1Class::~CommandMacroWin1Class()
{
    if (g_window == this)
        g_window = nullptr;
}

// ---------------------------------------------------------------- the form

void CommandMacroWin1Class::Place(QWidget *control, const QRect &designRect)
{
    // Keeps the design rectangle as the fixed reference, so repeated PlaceOnPages calls shift from
    // it and never accumulate offsets.
    m_pagePlaces.emplace_back(control, designRect);
    control->setGeometry(designRect);
}

void CommandMacroWin1Class::PlaceOnPages()
{
    // Page controls are given in window coordinates: move them by where the
    // page stands in the window.
    for (auto &[control, rect] : m_pagePlaces) {
        QWidget *page = control->parentWidget();
        // If, for example, a page sits at (13, 30) in the window, a field designed at (37, 63)
        // lands at (24, 33) on the page; a control without a parent is not shifted.
        const QPoint origin = page ? page->mapTo(this, QPoint(0, 0)) : QPoint();
        control->setGeometry(rect.translated(-origin));
    }
}

void CommandMacroWin1Class::CreateControls()
{
    TabPanel1 = new QTabWidget(this);
    TabPanel1->setObjectName(QStringLiteral("TabPanel1"));
    TabPanel1->setGeometry(12, 8, 584, 318);
    DialogForm::setTextPixels(TabPanel1->tabBar(), 11);   // small tabs
    auto *page1 = new QWidget;
    auto *page2 = new QWidget;
    TabPanel1->addTab(page1, QStringLiteral("Macros Assignable to ZP4"));
    TabPanel1->addTab(page2, QStringLiteral("Additional Macros"));
    TabPanel1->setCurrentIndex(0);

    // Number labels show i + 1, so the user sees 1..16 while the arrays use 0..15; StaticText
    // names start at 3 because 1 and 2 are the headings.
    auto rowNumber = [this](int i) {
        QWidget *page = i < kRadioRows ? TabPanel1->widget(0) : TabPanel1->widget(1);
        QLabel *label = MakeLabel(page, QStringLiteral("StaticText%1").arg(i + 3), QString::number(i + 1));
        DialogForm::setTextPixels(label, 10);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, QColor(0, 128, 255));
        label->setPalette(pal);
        Place(label, QRect(21, kRowPlaces[i].numberTop, 15, 22));
        RowNumber[size_t(i)] = label;
    };
    // Row i's label and command fields go on the same page as its number label; only radio rows
    // get setRadioRow with the MacroSlots limits.
    auto row = [this](int i) {
        QWidget *page = i < kRadioRows ? TabPanel1->widget(0) : TabPanel1->widget(1);
        auto *label = new MacroLineEdit(i, page);
        label->setObjectName(QStringLiteral("MacroField"));
        label->KeyDown = [this](MacroLineEdit *f, QKeyEvent *e) { return MacroField_KeyDown(f, e); };
        label->MouseDown = [this](MacroLineEdit *f, QMouseEvent *e) { return MacroField_MouseDown(f, e); };
        Place(label, QRect(kRowPlaces[i].fieldLeft, kRowPlaces[i].fieldTop, 80, 22));
        MacroField[size_t(i)] = label;

        auto *command = new MacroLineEdit(i, page);
        command->setObjectName(QStringLiteral("MacroCommand"));
        command->KeyDown = [this](MacroLineEdit *f, QKeyEvent *e) { return MacroCommand_KeyDown(f, e); };
        command->MouseDown = [this](MacroLineEdit *f, QMouseEvent *e) { return MacroCommand_MouseDown(f, e); };
        Place(command, QRect(131, kRowPlaces[i].commandTop, 445, 22));
        MacroCommand[size_t(i)] = command;
        if (i < kRadioRows) {
            label->setRadioRow(MacroSlots::kCaptionLength);
            command->setRadioRow(MacroSlots::kTextLength + 1);
        }
    };

    // The order in which siblings are created sets their stacking on each page; focus order is set
    // separately below.
    for (int i = 0; i < kRadioRows; ++i)
        rowNumber(i);
    for (int i = kRadioRows; i < kRows; ++i)
        row(i);
    for (int i = kRadioRows; i < kRows; ++i)
        rowNumber(i);
    StaticText1 = MakeLabel(page1, QStringLiteral("StaticText1"), QStringLiteral("Macro Label"));
    Place(StaticText1, QRect(36, 41, 83, 20));
    StaticText2 = MakeLabel(page1, QStringLiteral("StaticText2"), QStringLiteral("Macro Commands"));
    Place(StaticText2, QRect(131, 41, 184, 20));
    for (int i = 0; i < kRadioRows; ++i)
        row(i);
    // Shown only while SetUIWaitCues(false) is in force.
    ProgressWheel1 = new About::BusyWheel(page1);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    Place(ProgressWheel1, QRect(496, 286, 32, 32));
    ProgressWheel1->hide();
    StaticText19 = MakeLabel(page2, QStringLiteral("StaticText19"), QStringLiteral("Macro Label"));
    Place(StaticText19, QRect(36, 41, 83, 20));
    StaticText20 = MakeLabel(page2, QStringLiteral("StaticText20"), QStringLiteral("Macro Commands"));
    Place(StaticText20, QRect(131, 41, 184, 20));

    LoadMacrosButton = MakeButton(page1, "LoadMacrosButton", QStringLiteral("Read Macros 1-8 from ZP4"));
    Place(LoadMacrosButton, QRect(36, 292, 200, 20));
    connect(LoadMacrosButton, &QPushButton::clicked, this, &CommandMacroWin1Class::LoadMacrosButton_Action);
    StoreMacrosButton = MakeButton(page1, "StoreMacrosButton", QStringLiteral("Send Macros 1-8 to ZP4"));
    Place(StoreMacrosButton, QRect(253, 292, 200, 20));
    connect(StoreMacrosButton, &QPushButton::clicked, this, &CommandMacroWin1Class::StoreMacrosButton_Action);
    // Save and Cancel sit on the window itself and are not placed with Place, so PlaceOnPages
    // leaves them where they are.
    SaveButton = DialogForm::pushButton(this, "SaveButton", QStringLiteral("Save"), 404, 335, 90, 20);
    connect(SaveButton, &QPushButton::clicked, this, &CommandMacroWin1Class::SaveButton_Action);
    SaveButton1 = DialogForm::pushButton(this, "SaveButton1", QStringLiteral("Cancel"), 506, 335, 90, 20);
    connect(SaveButton1, &QPushButton::clicked, this, &CommandMacroWin1Class::SaveButton1_Action);

    // Focus: the page's rows (label, then command), its buttons, then Save
    // and Cancel.
    QWidget *previous = TabPanel1;
    // After the last radio row come Read and Send, then the second page's rows, then Save and
    // Cancel.
    for (int i = 0; i < kRows; ++i) {
        setTabOrder(previous, MacroField[size_t(i)]);
        setTabOrder(MacroField[size_t(i)], MacroCommand[size_t(i)]);
        previous = MacroCommand[size_t(i)];
        if (i == kRadioRows - 1) {
            setTabOrder(previous, LoadMacrosButton);
            setTabOrder(LoadMacrosButton, StoreMacrosButton);
            previous = StoreMacrosButton;
        }
    }
    setTabOrder(previous, SaveButton);
    setTabOrder(SaveButton, SaveButton1);
}

void CommandMacroWin1Class::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Re-derives every page control's place from where the pages stand now, at each show.
    PlaceOnPages();
}

// ------------------------------------------------------------ open, close

void CommandMacroWin1Class::Event_Open()
{
    Window1Class *main = Window1();
    move(main->x() - 3, main->y() + 80);
    // Every push button becomes 25 px high; for the page buttons the recorded rectangle changes
    // too, or the next PlaceOnPages would restore the design height of 20.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        for (auto &[control, rect] : m_pagePlaces)
            if (control == button)
                rect.setHeight(25);
        button->resize(button->width(), 25);
    }
    for (int i = 0; i < kRows; ++i) {
        // value(i) gives empty rows for entries the main lists lack.
        MacroField[size_t(i)]->setText(main->mCommandMacroButtonText.value(i));
        MacroCommand[size_t(i)]->setText(main->mCommandMacroCommandText.value(i));
    }
    // Stays true until Event_Close resets it.
    main->mEditingMacros = true;
    // The editor starts idle; SaveXQ moves it through the transfer states and ExitXQH returns it
    // here.
    m_pCurrentState = m_finalstate;
    MacroField[0]->setFocus();
    MacroField[0]->selectAll();
}

void CommandMacroWin1Class::Event_Close()
{
    Window1Class *main = Window1();
    // Pending input is flushed only when DataIO1 exists and RadioInUse(this) reports no other
    // user.
    main->mEditingMacros = false;
    // Pending radio input is dropped, unless another action waits for it.
    if (main->DataIO1 && !main->RadioInUse(this))
        main->DataIO1->Flush();
}

void CommandMacroWin1Class::closeEvent(QCloseEvent *event)
{
    // Ignoring the close keeps the window alive under the transfer that still uses its fields;
    // ExitXQH closes it after the transfer ends.
    if (TransferRunning()) {
        // The transfer still runs on this window: it stops after the bank or
        // row in progress and then closes the window itself.
        m_fCancelled = true;
        event->ignore();
        return;
    }
    event->accept();
    // StartRequest reads this flag after the transfer and then leaves the controls alone.
    m_closed = true;
    if (g_window == this)
        g_window = nullptr;
    Event_Close();
}

// Does nothing when no transfer runs.
void CommandMacroWin1Class::StopForClose()
{
    // The main window closes only to end the program (File > Quit comes here
    // too), and waits for the running transfer to return: the transfer stops
    // at its next safe point (a read after the exchange in progress, a send
    // after the slot in progress), tells nothing, and closes the window.
    if (TransferRunning())
        m_fCancelled = true;
}

void CommandMacroWin1Class::AddMenuHandlers()
{
    // Registers one menu command, "Untitled", whose action returns false.
    m_menuCommands.add(QStringLiteral("Untitled"), [this] { return Untitled_Action(); });
}

bool CommandMacroWin1Class::Untitled_Action() { return false; }

void CommandMacroWin1Class::keyPressEvent(QKeyEvent *event)
{
    // Esc acts as Cancel, which during a transfer only asks it to stop.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        SaveButton1_Action();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CommandMacroWin1Class::Show()
{
    show();
    raise();
    activateWindow();
}

// ----------------------------------------------------------------- fields

bool CommandMacroWin1Class::MacroField_KeyDown(MacroLineEdit *field, QKeyEvent *event)
{
    return MacroFieldEditing::KeyDown(field, event);
}

bool CommandMacroWin1Class::MacroField_MouseDown(MacroLineEdit *field, QMouseEvent *event)
{
    return MacroFieldEditing::MouseDown(field, event, MacroFieldEditing::SelectAll::NeedsText);
}

// Unlike the list editor, command fields here pass SelectAll::NeedsText, as the label fields do.
bool CommandMacroWin1Class::MacroCommand_MouseDown(MacroLineEdit *field, QMouseEvent *event)
{
    return MacroFieldEditing::MouseDown(field, event, MacroFieldEditing::SelectAll::NeedsText);
}

bool CommandMacroWin1Class::MacroCommand_KeyDown(MacroLineEdit *field, QKeyEvent *event)
{
    return MacroFieldEditing::KeyDown(field, event);
}

// ---------------------------------------------------------------- buttons

void CommandMacroWin1Class::LoadMacrosButton_Action() { LoadZP4Macros(); }
void CommandMacroWin1Class::StoreMacrosButton_Action() { StoreZP4Macros(); }

void CommandMacroWin1Class::SaveButton_Action()
{
    // Ignored during a transfer, so the lists are not saved from rows the transfer is still
    // changing.
    if (TransferRunning())
        return;
    SaveMacros();
    close();
}

// Closes without asking about unsaved edits; during a transfer it only sets m_fCancelled, and the
// transfer closes the window when it ends.
void CommandMacroWin1Class::SaveButton1_Action()
{
    if (!TransferRunning()) {
        close();
        return;
    }
    m_fCancelled = true;
}

// Beeps and refuses when this editor's own transfer runs; otherwise the main window's
// RefusedWhileRadioInUse decides, and true means refused.
bool CommandMacroWin1Class::MayStartRadioAction()
{
    if (TransferRunning()) {
        Modal::beep();
        return false;
    }
    return !Window1()->RefusedWhileRadioInUse();
}

void CommandMacroWin1Class::LoadZP4Macros()
{
    if (!MayStartRadioAction())
        return;
    StartRequest(false);
}

void CommandMacroWin1Class::StoreZP4Macros()
{
    if (!MayStartRadioAction())
        return;
    // The lists receive the rows as typed (control characters stripped) before empty captions are
    // filled and upcased. Checks then run in order, and the first failure shows its box and ends
    // the send before any radio traffic.
    SaveMacros();
    FillEmptyCaptions();
    UpcaseCaptions();
    if (!VerifyCaptionLengths())
        return;
    if (!VerifyTextLengths())
        return;
    if (!VerifyCharacters())
        return;
    StartRequest(true);
}

// A message box with an empty title, owned by this window.
void CommandMacroWin1Class::Report(const QString &message) { Modal::messageBox(this, QString(), message); }

bool CommandMacroWin1Class::VerifyCaptionLengths()
{
    // n is the 1-based row number shown in the box; only the first over-long caption is reported.
    for (int n = 1; n <= kRadioRows; ++n) {
        if (MacroField[size_t(n - 1)]->text().size() > MacroSlots::kCaptionLength) {
            Report(RowErrorText(QStringLiteral("Macro Caption Length Error!"), QStringLiteral("Caption "), n,
                                TooLongComplaint(MacroSlots::kCaptionLength)));
            return false;
        }
    }
    return true;
}

bool CommandMacroWin1Class::VerifyTextLengths()
{
    for (int n = 1; n <= kRadioRows; ++n) {
        if (MacroCommand[size_t(n - 1)]->text().size() > MacroSlots::kTextLength) {
            Report(RowErrorText(QStringLiteral("Macro Text Length Error!"), QStringLiteral("Macro Text "), n,
                                TooLongComplaint(MacroSlots::kTextLength)));
            return false;
        }
    }
    return true;
}

bool CommandMacroWin1Class::VerifyCharacters()
{
    // The radio stores one byte a character: printable ASCII only.
    for (int n = 1; n <= kRadioRows; ++n) {
        if (!MacroSlots::IsStorable(MacroField[size_t(n - 1)]->text())) {
            Report(RowErrorText(QStringLiteral("Macro Caption Character Error!"), QStringLiteral("Caption "), n,
                                kNotStorableComplaint));
            return false;
        }
        if (!MacroSlots::IsStorable(MacroCommand[size_t(n - 1)]->text())) {
            Report(RowErrorText(QStringLiteral("Macro Text Character Error!"), QStringLiteral("Macro Text "), n,
                                kNotStorableComplaint));
            return false;
        }
    }
    return true;
}

void CommandMacroWin1Class::FillEmptyCaptions()
{
    // Only empty captions of the radio rows are filled; FillCaption takes the 0-based index.
    for (int i = 0; i < kRadioRows; ++i)
        if (MacroField[size_t(i)]->text().isEmpty())
            MacroField[size_t(i)]->setText(MacroSlots::FillCaption(i));
}

void CommandMacroWin1Class::UpcaseCaptions()
{
    for (int i = 0; i < kRadioRows; ++i)
        MacroField[size_t(i)]->setText(MacroSlots::UpcaseCaption(MacroField[size_t(i)]->text()));
}

void CommandMacroWin1Class::SaveMacros()
{
    // Pads both main lists to sixteen entries so that each index assigned below exists.
    Window1Class *main = Window1();
    while (main->mCommandMacroButtonText.size() < kRows)
        main->mCommandMacroButtonText.append(QString());
    while (main->mCommandMacroCommandText.size() < kRows)
        main->mCommandMacroCommandText.append(QString());
    for (int i = 0; i < kRows; ++i) {
        // One line per value in the preferences file: no line breaks.
        const QString label = MacroSlots::StripControls(MacroField[size_t(i)]->text());
        main->mCommandMacroButtonText[i] = label;
        main->mCommandMacroCommandText[i] = MacroSlots::StripControls(MacroCommand[size_t(i)]->text());
        // Button entries can be null; where a button exists it takes the new label.
        if (main->CommandMacroButton[size_t(i)])
            main->CommandMacroButton[size_t(i)]->setText(label);
    }
}

// ----------------------------------------------------------- the transfer

namespace {

// Rows 1 to 8 of the editor as the transfer engines see them.
class EditorRows final : public MacroTransfer::Rows {
public:
    explicit EditorRows(CommandMacroWin1Class &editor) : m_editor(editor) {}
    QString Caption(int row) const override { return m_editor.MacroField[size_t(row)]->text(); }
    QString Text(int row) const override { return m_editor.MacroCommand[size_t(row)]->text(); }
    void SetCaption(int row, const QString &caption) override { m_editor.MacroField[size_t(row)]->setText(caption); }
    void SetText(int row, const QString &text) override { m_editor.MacroCommand[size_t(row)]->setText(text); }
    void CaptionDone(int row) override { m_editor.MacroField[size_t(row)]->setEnabled(true); }
    void TextDone(int row) override { m_editor.MacroCommand[size_t(row)]->setEnabled(true); }
    bool Cancelled() const override { return m_editor.m_fCancelled; }

private:
    CommandMacroWin1Class &m_editor;
};

} // namespace

void CommandMacroWin1Class::StartRequest(bool fWrite)
{
    // The transfer can close, and so delete, this window before the call returns; self detects
    // that.
    QPointer<CommandMacroWin1Class> self(this);
    // Marks the radio as used by this macro action until StartRequest returns.
    const RadioActionScope operation(Window1(), fWrite ? RadioAction::MacroWrite : RadioAction::MacroRead);
    m_transferRunning = true;
    m_fWriting = fWrite;
    SetUIWaitCues(false);
    // A write first copies the radio rows into m_rgEditCaption and m_rgEditText.
    if (fWrite) {
        for (int i = 0; i < kRadioRows; ++i) {
            m_rgEditCaption[i] = MacroField[size_t(i)]->text();
            m_rgEditText[i] = MacroCommand[size_t(i)]->text();
        }
        BeginWrite(m_rgEditCaption, m_rgEditText);
    } else {
        BeginRead(m_rgEditCaption, m_rgEditText);
    }
    // A cancelled transfer has closed the window: its controls stay as they are.
    if (self && !m_closed)
        SetUIWaitCues(true);
}

void CommandMacroWin1Class::SetUIWaitCues(bool fEnable)
{
    // Cancel is never disabled, so the user can stop a transfer; second-page rows stay editable as
    // well.
    SaveButton->setEnabled(fEnable);
    LoadMacrosButton->setEnabled(fEnable);
    StoreMacrosButton->setEnabled(fEnable);
    ProgressWheel1->setVisible(!fEnable);
    for (int i = 0; i < kRadioRows; ++i) {
        MacroField[size_t(i)]->setEnabled(fEnable);
        MacroCommand[size_t(i)]->setEnabled(fEnable);
    }
    if (fEnable)
        RestoreCursor();
    else
        ShowWaitCursor();
}

bool CommandMacroWin1Class::BeginWrite(const QStringList &, const QStringList &)
{
    // A request already active is refused. Clearing m_fCancelled drops any stop asked before this
    // start.
    if (IsRequestActive())
        return false;
    m_fCancelled = false;
    m_fWriting = true;
    SaveXQ();
    return true;
}

bool CommandMacroWin1Class::BeginRead(const QStringList &, const QStringList &)
{
    if (IsRequestActive())
        return false;
    m_fCancelled = false;
    m_fWriting = false;
    SaveXQ();
    return true;
}

void CommandMacroWin1Class::SaveXQ()
{
    m_pCurrentState = 0;
    m_byteTransfer.Reset();
    // "XQ;" is sent only while no reply is stored, so in practice once per window; an empty reply
    // leads to asking again next time.
    if (m_strXQMode.isEmpty())
        m_strXQMode = QString::fromLatin1(SendCommandGetResponse(QByteArrayLiteral("XQ;")));
    EnterXQH();
}

void CommandMacroWin1Class::EnterXQH()
{
    m_pCurrentState = 1;
    if (m_fWriting)
        WriteCaptionByte();
    else
        ReadCaptionByte();
}

void CommandMacroWin1Class::ExitXQH()
{
    // The running flag is cleared before close(), so closeEvent accepts instead of ignoring the
    // close again.
    m_pCurrentState = m_finalstate;
    m_transferRunning = false;
    if (m_fCancelled)
        close();
}

QByteArray CommandMacroWin1Class::SendCommandGetResponse(const QByteArray &command)
{
    return MacroTransfer::SendCommandGetResponse(command);
}

void CommandMacroWin1Class::ReportReadFailures(QList<int> macros)
{
    // Once the program quits nobody is left to read a box.
    if (macros.isEmpty() || Events::stopAsked())
        return;
    std::sort(macros.begin(), macros.end());
    macros.erase(std::unique(macros.begin(), macros.end()), macros.end());
    Report(MacroSlots::ReadFailureMessage(macros));
}

void CommandMacroWin1Class::ReportWriteProblems(const MacroSlots::WriteProblems &problems)
{
    // Like read failures, nothing is shown when there is nothing to report or a stop was asked.
    if (problems.isEmpty() || Events::stopAsked())
        return;
    Report(MacroSlots::WriteProblemsMessage(problems));
}

void CommandMacroWin1Class::ReadCaptionByte()
{
    m_pCurrentState = 3;
    // Runs the whole block read over rows 0..kRadioRows-1, reports any failures, then finishes
    // through ExitXQH.
    EditorRows rows(*this);
    ReportReadFailures(MacroBlockTransfer(rows).Read());
    ExitXQH();
}

void CommandMacroWin1Class::WriteCaptionByte()
{
    // Runs the whole block send, reports problems, then finishes through ExitXQH.
    m_pCurrentState = 2;
    EditorRows rows(*this);
    ReportWriteProblems(MacroBlockTransfer(rows).Send());
    ExitXQH();
}

// --------------------------------------------------------- byte-wise path

bool CommandMacroWin1Class::ReadTextByte()
{
    // Starts independently of StartRequest: its own check and scope, no SaveXQ and no
    // SetUIWaitCues, yet it ends in ExitXQH the same way. It returns false only when refused.
    if (!MayStartRadioAction())
        return false;
    const RadioActionScope operation(Window1(), RadioAction::MacroRead);
    m_transferRunning = true;
    m_pCurrentState = 6;
    EditorRows rows(*this);
    ReportReadFailures(m_byteTransfer.ReadTextByte(rows));
    ExitXQH();
    return true;
}

bool CommandMacroWin1Class::WriteTextByte()
{
    if (!MayStartRadioAction())
        return false;
    const RadioActionScope operation(Window1(), RadioAction::MacroWrite);
    m_transferRunning = true;
    m_pCurrentState = 9;
    EditorRows rows(*this);
    // The byte-wise result fills the first member of WriteProblems and the other three stay empty.
    ReportWriteProblems({m_byteTransfer.WriteTextByte(rows), {}, {}, {}});
    ExitXQH();
    return true;
}

CommandMacroWin1Class *CommandMacroWin1()
{
    // A new editor loads the main lists and sets mEditingMacros in its constructor.
    if (!g_window)
        g_window = new CommandMacroWin1Class();
    return g_window;
}
