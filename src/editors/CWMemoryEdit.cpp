#include "editors/CWMemoryEdit.h"

#include "about/BusyWheel.h"
#include "about/UniHelpEngine.h"
#include "app/Window1.h"
#include "dialogs/DialogForm.h"
#include "dialogs/MessageChoice.h"
#include "link/EepromWrite.h"
#include "editors/Morse.h"
#include "link/AsyncCommand.h"
#include "link/CommandExchange.h"
#include "link/DataIO.h"
#include "link/EepromCommands.h"
#include "link/Globals.h"
#include "platform/Events.h"
#include "platform/Modal.h"
#include "platform/Wording.h"

#include <algorithm>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QValidator>

namespace {

QPointer<CWMemoryEditClass> g_editor;

const QString kTitle = QStringLiteral("Edit CW Memories");

QLabel *formLabel(QWidget *window, const char *name, const QString &text, int left, int top, int width,
                  int height, int pixels)
{
    QLabel *label = DialogForm::plainLabel(window, name, left, top, width, height, false);
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DialogForm::setTextPixels(label, pixels);
    return label;
}

QGroupBox *groupBox(QWidget *window, const char *name, int left, int top, int width, int height)
{
    auto *box = new QGroupBox(window);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(left, top, width, height);
    DialogForm::setTextPixels(box, 12);
    return box;
}

QTimer *timer(QObject *owner, const char *name, int ms)
{
    auto *t = new QTimer(owner);
    t->setObjectName(QLatin1String(name));
    t->setInterval(ms);
    return t;
}

// Every character of a memory has a Morse code: a guard for the ways into a
// field that pass no key handler (input methods, middle-click paste, drops).
class MorseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        for (const QChar c : input)
            if (!Morse::IsValidChar(c))
                return Invalid;
        return Acceptable;
    }
};

// Pastes the clipboard with every character that has no Morse code left out;
// the selection goes also when nothing remains.
void pasteCleansed(QLineEdit *field)
{
    field->insert(Morse::CleanseText(QApplication::clipboard()->text()));
}

// "M2", "M2 and M4", ...: the memories whose flag is set.
QString memoryList(const std::array<bool, 6> &flags)
{
    QStringList names;
    for (int i = 0; i < 6; ++i)
        if (flags[size_t(i)])
            names << QStringLiteral("M%1").arg(i + 1);
    return Wording::JoinedWithAnd(names);
}

std::array<bool, 6> inverted(const std::array<bool, 6> &flags)
{
    std::array<bool, 6> out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = !flags[i];
    return out;
}

constexpr std::array<int, 6> kFieldTops = {44, 83, 123, 209, 249, 289};

} // namespace

using Command = TextEditing::Command;

CWmemfieldClass::CWmemfieldClass(int index, QWidget *parent) : QLineEdit(parent), m_index(index) {}

CWmemfieldClass::CWmemfieldClass(CWMemoryEditClass *window) : QLineEdit(window), m_index(0)
{
    ApplyDesign(0);
    // Open for typing when M1 is, like element 0.
    setEnabled(window->m_memoryRead[0] && !window->m_fWriting);
    installEventFilter(window);
    connect(this, &QLineEdit::textChanged, window, [window, this] { window->CWmemfield_TextChange(this); });
}

void CWmemfieldClass::ApplyDesign(int element)
{
    element = qBound(0, element, 5);
    setObjectName(QStringLiteral("CWmemfield_%1").arg(element));
    setGeometry(56, kFieldTops[size_t(element)], 466, 22);
    setMaxLength(40);
    setFrame(true);
    setValidator(new MorseValidator(this));
    setContextMenuPolicy(Qt::DefaultContextMenu);
    QPalette pal = palette();
    // Black on white while it takes input; a disabled field looks disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Text, Qt::black);
        pal.setColor(group, QPalette::Base, Qt::white);
    }
    setPalette(pal);
}

CWMemoryEditClass::CWMemoryEditClass()
    : QDialog(Window1Class::instance(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                            | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("CWMemoryEdit"));
    setModal(false);
    m_CWmemField = QStringList(7, QString());
    BuildForm();
    g_editor = this;
    m_hold = std::make_unique<RadioHold>(Window1Class::instance(), RadioHolder::CWMemoryEditor, this);
    // A close or quit of the main window that waits for the read or save
    // closes this window as its close box does: a read stops after the
    // exchange in progress, a save after the memory it is writing. Idle, the
    // window waits for the main window to close it once the work of others
    // has ended (its "xqh;" must not land inside that work).
    if (Window1Class *main = Window1Class::instance())
        connect(main, &Window1Class::closeAsked, this, [this] {
            if (m_transferRunning)
                close();
        });
    DisplayStatus_Open();
    Event_Open();
}

CWMemoryEditClass::~CWMemoryEditClass()
{
    if (g_editor == this)
        g_editor = nullptr;
}

CWMemoryEditClass *CWMemoryEditClass::openWindow() { return g_editor.data(); }

void CWMemoryEditClass::BuildForm()
{
    setWindowTitle(kTitle);
    setFixedSize(560, 456);

    // The group boxes first, so the controls drawn over them take the clicks.
    GroupBox1 = groupBox(this, "GroupBox1", 22, 20, 520, 314);
    StaticText1 = formLabel(this, "StaticText1", QStringLiteral("M1"), 29, 44, 28, 22, 12);
    StaticText2 = formLabel(this, "StaticText2", QStringLiteral("M2"), 29, 84, 28, 22, 12);
    StaticText3 = formLabel(this, "StaticText3", QStringLiteral("M3"), 29, 124, 28, 22, 12);
    Label2 = formLabel(this, "Label2", QStringLiteral("M4"), 29, 210, 28, 22, 12);
    Label3 = formLabel(this, "Label3", QStringLiteral("M5"), 29, 250, 28, 22, 12);
    Label4 = formLabel(this, "Label4", QStringLiteral("M6"), 29, 290, 28, 22, 12);

    for (int i = 0; i < 6; ++i) {
        auto *field = new CWmemfieldClass(i, this);
        field->ApplyDesign(i);
        // A field waits for its memory: it opens for editing once read.
        field->setEnabled(false);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, [this, field] { CWmemfield_TextChange(field); });
        CWmemfield[size_t(i)] = field;
    }

    GroupBox3 = groupBox(this, "GroupBox3", 20, 354, 520, 82);
    StaticText9 = formLabel(this, "StaticText9",
                            QStringLiteral("CW Prosigns:   _ AA     + AR     % AS     = BT     ( KN     * SK     ! VE"),
                            35, 362, 492, 18, 12);
    StaticText10 = formLabel(this, "StaticText10", QStringLiteral("\"~\" is half space"), 35, 396, 205, 20, 12);

    CancelButton = DialogForm::pushButton(this, "CancelButton", QStringLiteral("Cancel"), 444, 402, 80, 20);
    SaveButton = DialogForm::pushButton(this, "SaveButton", QStringLiteral("Save"), 350, 402, 80, 20);
    SaveButton->setEnabled(false);
    HelpButton = DialogForm::pushButton(this, "HelpButton", QStringLiteral("Help"), 256, 402, 80, 20);
    HelpButton->setEnabled(false);
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Action(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButton_Action(); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButton_Action(); });

    AsyncTimer = timer(this, "AsyncTimer", 50);
    connect(AsyncTimer, &QTimer::timeout, this, [this] { AsyncTimer_Action(); });

    ProgressWheel1 = new About::BusyWheel(this);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    ProgressWheel1->setGeometry(149, 437, 16, 16);

    DisplayStatus = formLabel(this, "DisplayStatus", QStringLiteral("Reading CW memories"), 22, 436, 123, 18, 11);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(149, 437, 100, 15);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();

    StartTimer = timer(this, "StartTimer", 250);
    connect(StartTimer, &QTimer::timeout, this, [this] { StartTimer_Action(); });

    // In the gap between M3 and M4: which memories could not be read.
    UnreadNote = formLabel(this, "UnreadNote", QString(), 56, 151, 466, 52, 12);
    UnreadNote->setWordWrap(true);
    UnreadNote->hide();

    // Focus: M1 to M6, then Help, Save and Cancel.
    QWidget *previous = CWmemfield[0];
    for (int i = 1; i < 6; ++i) {
        setTabOrder(previous, CWmemfield[size_t(i)]);
        previous = CWmemfield[size_t(i)];
    }
    setTabOrder(previous, HelpButton);
    setTabOrder(HelpButton, SaveButton);
    setTabOrder(SaveButton, CancelButton);
}

void CWMemoryEditClass::DisplayStatus_Open() { DialogForm::setTextPixels(DisplayStatus, 10); }

void CWMemoryEditClass::Event_Open()
{
    DialogForm::setPushButtonHeights(this, 25);
    Globals::TimeIntervalMinimum = 10;
    Globals::TimeIntervalNoResponse = 50;
    Globals::TimeIntervalNormal = 200;
    Globals::TimeIntervalRetry = 100;
    Globals::TimeIntervalResetMcu = 4500;
    Globals::TimeIntervalMaximum = 5000;
    m_requests.Idle();
    asyncCommand::Reset();
    m_requests.storeText = [this](int memory, const QString &text) {
        // The transfer reads a bank of its own, not the bytes of bank 3 that
        // the window holds: its text is an edit of the memory's field, which
        // Save stores there like any other (a memory not read stays shut).
        if (memory >= 0 && memory < CWMemoryPlan::kMemories && m_memoryRead[size_t(memory)])
            CWmemfield[size_t(memory)]->setText(text);
    };
    Globals::m_CWmemEditActive = true;
    StartTimer->setSingleShot(true);
    StartTimer->start();
}

void CWMemoryEditClass::Show()
{
    if (!isVisible()) {
        if (QWidget *main = parentWidget()) {
            const QRect frame = main->frameGeometry();
            move(frame.center() - rect().center());
        }
    }
    show();
    raise();
    activateWindow();
}

// ---- reading ----

void CWMemoryEditClass::StartTimer_Action()
{
    // A close of the main window waits for the running action: the read
    // does not begin, and the window closes with the main window.
    if (Events::stopAsked())
        return;
    // The link belongs to one radio action at a time: wait for the running
    // one to end.
    Window1Class *main = Window1Class::instance();
    if (main && main->RadioInUse(this)) {
        if (!m_waitBeeped) {
            m_waitBeeped = true;
            Modal::beep();
        }
        StartTimer->start();
        return;
    }

    QPointer<CWMemoryEditClass> self(this);
    m_transferRunning = true;
    {
        const RadioActionScope operation(main, RadioAction::CWMemoryRead, this);
        StartRequest();
    }
    m_transferRunning = false;
    m_fReading = false;
    if (!self)
        return;
    if (m_closePending) {
        close();
        return;
    }
    if (m_fErrorStop) {
        // Cancelled: the window closes a moment after the read.
        AsyncTimer->setSingleShot(true);
        AsyncTimer->start();
        return;
    }
    ReportUnread();
}

void CWMemoryEditClass::StartRequest()
{
    if (DataIO *io = DataIO::endpoint()) {
        io->Write(QByteArrayLiteral("TT0;AI0;XQH;"));
        io->XmitWait();
    }
    readMemories();
}

void CWMemoryEditClass::readMemories()
{
    m_fReading = true;
    if (Globals::FirmwareStatusIs("Main")) {
        for (int i = 0; i < CWMemoryPlan::kMemories; ++i) {
            if (m_fErrorStop) {
                SetUIWaitCues(true);
                return;
            }
            const QByteArray command = CWMemoryPlan::ReadCommand(i);
            std::optional<QByteArray> data;
            for (int attempt = 1; attempt <= 11 && !data; ++attempt) {
                const QByteArray reply = SaveRestoreZP4Config::SendCommandGetResponse(command);
                data = CWMemoryPlan::ReplyData(i, command, reply);
                if (!data && m_fErrorStop) {
                    SetUIWaitCues(true);
                    return;
                }
            }
            if (!data)
                break;   // this memory and the later ones stay unread
            StoreRead(i, *data);
        }
    }
    SetUIWaitCues(true);
    DisplayStatus->setText(QStringLiteral("Ready"));
    ProgressWheel1->hide();
    m_fReading = false;
}

void CWMemoryEditClass::KeepHeld(int memory, const QByteArray &data)
{
    m_held[size_t(memory)] = data;
    m_unknown[size_t(memory)] = false;
}

void CWMemoryEditClass::KeepReadBack(int memory, int address, const QByteArray &held)
{
    const int base = CWMemoryPlan::kMemoryBytes * memory;
    const int behind = address - base;   // bytes between the memory's start and the span
    if (behind < 0 || behind + held.size() != CWMemoryPlan::kMemoryBytes) {
        m_unknown[size_t(memory)] = true;
        return;
    }
    QByteArray data = m_held[size_t(memory)].left(behind);
    // The memory's text ends where the first 0xCC or 0xFF stands from its
    // first character down; when the span read back holds none, the text
    // goes on behind it, and that part is read too, so that what the memory
    // holds is known, not taken from a read before this save.
    const bool ends = held.contains(char(Morse::kTerminator)) || held.contains(char(Morse::kErased));
    if (!ends && behind > 0)
        data = EepromWrite::Read(CWMemoryPlan::kBank, quint8(base), behind);
    if (data.size() != behind) {
        m_unknown[size_t(memory)] = true;   // what lies behind could not be read
        return;
    }
    KeepHeld(memory, data + held);
}

void CWMemoryEditClass::StoreRead(int memory, const QByteArray &data)
{
    if (memory < 0 || memory >= CWMemoryPlan::kMemories || data.size() != CWMemoryPlan::kMemoryBytes)
        return;
    KeepHeld(memory, data);
    const QString text = GetMemory(memory);
    m_memoryRead[size_t(memory)] = true;
    m_CWmemField[memory] = text;
    CWmemfield[size_t(memory)]->setText(text);
    CWmemfield[size_t(memory)]->setEnabled(true);
}

CWMemoryPlan::Texts CWMemoryEditClass::TextsHeld() const
{
    CWMemoryPlan::Texts texts;
    for (int i = 0; i < CWMemoryPlan::kMemories; ++i)
        if (m_memoryRead[size_t(i)])
            texts[size_t(i)] = GetMemory(i);
    return texts;
}

QString CWMemoryEditClass::GetMemory(int memory) const
{
    if (memory < 0 || memory >= CWMemoryPlan::kMemories)
        return {};
    return CWMemoryPlan::MemoryText(MemoryBytes(memory));
}

CWMemoryPlan::MemoryBytes CWMemoryEditClass::MemoryBytes(int memory) const
{
    return CWMemoryPlan::FromData(m_held.at(size_t(memory)));
}

void CWMemoryEditClass::ReportUnread()
{
    if (std::all_of(m_memoryRead.begin(), m_memoryRead.end(), [](bool read) { return read; }))
        return;
    QString text;
    if (!Globals::FirmwareStatusIs("Main"))
        text = QStringLiteral("The ZP4 is not running its main firmware, so the CW memories could not be read.");
    else if (std::none_of(m_memoryRead.begin(), m_memoryRead.end(), [](bool read) { return read; }))
        text = QStringLiteral("The CW memories could not be read from the ZP4.");
    else
        text = memoryList(inverted(m_memoryRead)) + QStringLiteral(" could not be read from the ZP4.");
    const QString kept = QStringLiteral("What could not be read stays as it is in the radio: Save does not write it.");
    // The window keeps saying it after the box has gone (with nothing read,
    // Save stays off and there is nothing more to say).
    const bool anyRead = std::any_of(m_memoryRead.begin(), m_memoryRead.end(), [](bool read) { return read; });
    UnreadNote->setText(anyRead ? text + QLatin1Char(' ') + kept : text);
    UnreadNote->show();
    Modal::messageBox(this, kTitle, text + QLatin1Char('\n') + kept, QMessageBox::Warning);
}

// ---- controls around the radio work ----

bool CWMemoryEditClass::SetUIWaitCues(bool enable)
{
    const bool anyRead = std::any_of(m_memoryRead.begin(), m_memoryRead.end(), [](bool read) { return read; });
    HelpButton->setEnabled(enable);
    SaveButton->setEnabled(enable && anyRead);
    ProgressBar1->setVisible(!enable);
    DisplayStatus->setText(enable ? QStringLiteral("Ready") : QStringLiteral("Writing CW memories"));
    for (int i = 0; i < 6; ++i)
        CWmemfield[size_t(i)]->setEnabled(enable && m_memoryRead[size_t(i)]);
    Events::doEvents(-1);
    return true;
}

// ---- saving ----

void CWMemoryEditClass::SaveButton_Action()
{
    if (m_transferRunning)
        return;
    if (Window1Class *main = Window1Class::instance(); main && main->RefusedWhileRadioInUse(this))
        return;
    SaveButton->setFocus();
    saveAction();
}

CWMemoryPlan::Texts CWMemoryEditClass::Texts(const QStringList &list) const
{
    CWMemoryPlan::Texts texts;
    for (int i = 0; i < CWMemoryPlan::kMemories; ++i)
        texts[size_t(i)] = list.value(i);
    return texts;
}

QString CWMemoryEditClass::FailedMemoryText() const
{
    const int i = m_failedMemory;
    const QString name = QStringLiteral("M%1").arg(i + 1);
    // Why the save stopped there: a write the radio refused ("?;"), writes it
    // stopped answering, or writes answered but not all stored.
    const QString why = m_failedRefused ? QStringLiteral("The ZP4 refused the write to %1").arg(name)
        : !m_failedAnswered             ? QStringLiteral("The ZP4 stopped answering the writes to %1").arg(name)
                                        : QStringLiteral("%1 was not stored as written").arg(name);
    if (m_unknown[size_t(i)]) {
        if (m_failedAnswered)
            return QStringLiteral("%1 could not be read back from the ZP4, so what it holds now is not known.")
                .arg(name);
        return QStringLiteral("%1, and %2 could not be read back, so what it holds now is not known.").arg(why, name);
    }
    const QString text = GetMemory(i);
    const QString held = text.isEmpty() ? QStringLiteral("read back, %1 in the ZP4 is empty.").arg(name)
                                        : QStringLiteral("read back, %1 in the ZP4 holds \"%2\".").arg(name, text);
    return why + QStringLiteral(": ") + held;
}

QString CWMemoryEditClass::UnfinishedSaveText(SaveResult result) const
{
    QStringList sentences;
    if (m_failedMemory >= 0)
        sentences << FailedMemoryText();
    if (result != SaveResult::Stopped)
        sentences << QStringLiteral("The save stopped there.");
    else if (m_closePending && Events::closeWaiting())
        sentences << QStringLiteral("The ZP4 Utility is closing, so the save stopped.");
    else if (m_closePending)
        sentences << QStringLiteral("The window was closed during the save, so the save stopped.");
    else
        sentences << QStringLiteral("The save was cancelled.");
    const QString unwritten = memoryList(m_unwritten);
    if (!unwritten.isEmpty()) {
        const bool one = std::count(m_unwritten.begin(), m_unwritten.end(), true) == 1;
        sentences << QStringLiteral("%1 %2 not written.").arg(unwritten, one ? QStringLiteral("was") : QStringLiteral("were"));
    }
    return sentences.join(QLatin1Char(' ')) + QLatin1Char('\n')
        + ClosingSentence(result == SaveResult::Stopped && m_closePending);
}

QString CWMemoryEditClass::ClosingSentence(bool windowCloses) const
{
    // A quit of the program waits for the box and then ends: the edits go
    // with it, whatever the window would otherwise do.
    if (windowCloses || Events::closeWaiting())
        return QStringLiteral("The changes that were not written are lost.");
    return QStringLiteral("Your changes are kept: press Save to try again.");
}

void CWMemoryEditClass::saveAction()
{
    QPointer<CWMemoryEditClass> self(this);
    Window1Class *main = Window1Class::instance();
    m_transferRunning = true;
    m_fWriting = true;
    if (main)
        main->DisplayStatus->setText(QStringLiteral("Writing CW Memories..."));
    // The save counts as running until the owner has read what it says: a
    // quit or a close of the main window asked meanwhile waits for its box.
    const RadioActionScope operation(main, RadioAction::CWMemorySave, this);
    const SaveResult result = writeMemories();
    m_transferRunning = false;
    m_fWriting = false;
    m_fErrorStop = false;
    if (!self)
        return;
    const bool failed =
        result == SaveResult::NotMain || result == SaveResult::Differs || result == SaveResult::NotChecked;
    if (main)
        main->DisplayStatus->setText(failed ? QStringLiteral("CW Memory write failed") : QStringLiteral("Ready"));
    if (failed) {
        // The window stays with the edits, also when a close was asked for
        // meanwhile: the box says why.
        m_closePending = false;
        Modal::beep();
        const QString text = result == SaveResult::NotMain
            ? QStringLiteral("The ZP4 is not running its main firmware, so nothing was written.\n")
                  + ClosingSentence(false)
            : UnfinishedSaveText(result);
        Modal::messageBox(this, kTitle, text, QMessageBox::Warning);
        return;
    }
    if (result == SaveResult::Done) {
        close();
        return;
    }
    if (result != SaveResult::Stopped)
        return;
    // Stopped between memories (or after a memory that did not read back as
    // written): say what it left undone.
    const bool unfinished =
        m_failedMemory >= 0 || std::find(m_unwritten.begin(), m_unwritten.end(), true) != m_unwritten.end();
    const QString text = unfinished ? UnfinishedSaveText(result) : QString();
    if (m_closePending) {
        // Closed while it saved: close now, and tell the owner on the main
        // window.
        close();
        if (unfinished)
            Modal::messageBox(main, kTitle, text, QMessageBox::Warning);
    } else if (unfinished) {
        // Cancelled: the window stays with the edits not yet written.
        Modal::messageBox(this, kTitle, text, QMessageBox::Warning);
    }
}

CWMemoryEditClass::SaveResult CWMemoryEditClass::writeMemories()
{
    SetUIWaitCues(false);
    m_failedMemory = -1;
    m_failedAnswered = true;
    m_failedRefused = false;
    m_unwritten.fill(false);
    CWMemoryPlan::Texts current;
    for (int i = 0; i < CWMemoryPlan::kMemories; ++i)
        current[size_t(i)] = CWmemfield[size_t(i)]->text();
    std::array<CWMemoryPlan::MemoryBytes, CWMemoryPlan::kMemories> held;
    for (int i = 0; i < CWMemoryPlan::kMemories; ++i)
        held[size_t(i)] = MemoryBytes(i);
    const CWMemoryPlan::WritePlan plan = CWMemoryPlan::PlanWrites(held, current, m_memoryRead, m_unknown);
    if (plan.tooLong >= 0) {
        Modal::messageBox(this, kTitle,
                          QStringLiteral("CW memories cannot exceed 40\ncharacters.  Please correct and try again."));
        SetUIWaitCues(true);
        return SaveResult::TooLong;
    }
    if (!Globals::FirmwareStatusIs("Main")) {
        SetUIWaitCues(true);
        return SaveResult::NotMain;
    }
    const int maximum = plan.changed;
    ProgressBar1->setRange(0, qMax(1, maximum));
    ProgressBar1->setValue(0);
    int counter = 0;
    EepromWrite::Options options;
    options.byteWise = true;   // one byte a command, as the plan writes
    options.written = [this, &counter] {
        ProgressBar1->setValue(qMin(counter, ProgressBar1->maximum()));
        ProgressBar1->repaint();
        ++counter;
    };
    // Where the save stops: the memories from the write next on are not
    // written.
    const auto stopAt = [&](qsizetype next) {
        for (qsizetype k = next; k < plan.writes.size(); ++k)
            m_unwritten[size_t(plan.writes.at(k).memory)] = true;
        SetUIWaitCues(true);
    };
    for (qsizetype first = 0; first < plan.writes.size();) {
        const int memory = plan.writes.at(first).memory;
        // Cancel and a close let the memory being written finish, its
        // read-back included, so that what it holds is known; they stop
        // before the next one.
        if (m_fErrorStop || m_closePending) {
            stopAt(first);
            return SaveResult::Stopped;
        }
        // The memory's writes, and what the save stores there: its codes and
        // terminator, the span read back (the bytes behind the terminator
        // are none of the save's business).
        QList<QByteArray> commands;
        qsizetype next = first;
        for (; next < plan.writes.size() && plan.writes.at(next).memory == memory; ++next)
            commands << plan.writes.at(next).command();
        const QByteArray &stored = plan.memories.at(size_t(memory));
        QByteArray data;
        for (qsizetype k = stored.size() - 1; k >= 0; --k)
            data += stored.at(k);   // address order: the last byte lowest
        const int low = CWMemoryPlan::Address(memory, int(stored.size()) - 1);
        const EepromWrite::Span span{CWMemoryPlan::kBank, quint8(low), data};
        const EepromWrite::Outcome outcome = EepromWrite::WriteBlock(commands, {span}, options);
        // What the radio holds is what the read-back found; without one, the
        // memory is not known until a save has written it whole.
        if (outcome.known())
            KeepReadBack(memory, low, outcome.held.value(0));
        else
            m_unknown[size_t(memory)] = true;
        if (!outcome.written) {
            m_failedMemory = memory;
            m_failedAnswered = outcome.answered;
            m_failedRefused = outcome.refused;
            stopAt(next);
            if (m_fErrorStop)
                return SaveResult::Stopped;
            return outcome.known() ? SaveResult::Differs : SaveResult::NotChecked;
        }
        first = next;
    }
    ProgressBar1->setValue(ProgressBar1->maximum());
    SetUIWaitCues(true);
    // Cancel during the last memory came when nothing was left to stop: the
    // save is complete, and the window closes as saved, as the owner asked.
    return SaveResult::Done;
}

// ---- cancelling and closing ----

void CWMemoryEditClass::CancelButton_Action() { cancelAction(); }

void CWMemoryEditClass::reject() { cancelAction(); }

void CWMemoryEditClass::cancelAction()
{
    // A close of the main window waiting for the save closes this window
    // itself once it may; no question opens meanwhile.
    if (m_closed || Events::closeWaiting())
        return;
    QPointer<CWMemoryEditClass> self(this);
    if (CWMemoryPlan::HasUnsavedChanges(TextsHeld(), Texts(m_CWmemField), m_memoryRead, m_unknown)) {
        MessageChoice()->ShowModal();
        if (!self)
            return;
    }
    Window1Class *main = Window1();
    if (main->m_ChoicePressed == 1) {
        main->m_ChoicePressed = 0;
        return;
    }
    if (m_fWriting || m_fReading) {
        DisplayStatus->setText(QStringLiteral("Cancelling..."));
        m_fErrorStop = true;
        return;
    }
    close();
}

void CWMemoryEditClass::AsyncTimer_Action() { close(); }

void CWMemoryEditClass::closeEvent(QCloseEvent *event)
{
    if (m_transferRunning) {
        // The read or save runs in a handler below us: a read stops after
        // the exchange in progress, a save after the memory it is writing;
        // the window closes once it has returned.
        event->ignore();
        m_closePending = true;
        if (!m_fWriting)
            m_fErrorStop = true;
        DisplayStatus->setText(QStringLiteral("Cancelling..."));
        return;
    }
    if (!m_closed) {
        m_closed = true;
        Event_Close();
    }
    if (g_editor == this)
        g_editor = nullptr;
    event->accept();
}

void CWMemoryEditClass::Event_Close()
{
    Globals::m_CWmemEditActive = false;
    StartTimer->stop();
    AsyncTimer->stop();
    if (DataIO *io = DataIO::endpoint())
        io->Write(QByteArrayLiteral("xqh;"));
    m_hold.reset();
}

// ---- help ----

void CWMemoryEditClass::HelpButton_Action()
{
    if (UniHelpGlobals::UniHelp)
        UniHelpGlobals::UniHelp->Run(QStringLiteral("EditCWMemories.htm"));
}

// ---- the memory fields ----

bool CWMemoryEditClass::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<CWmemfieldClass *>(watched);
    if (!field)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return CWmemfield_KeyDown(field, static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::ContextMenu)
        return CWmemfield_MouseDown(field, static_cast<QContextMenuEvent *>(event)->globalPos());
    return QDialog::eventFilter(watched, event);
}

bool CWMemoryEditClass::CWmemfield_KeyDown(CWmemfieldClass *field, QKeyEvent *key)
{
    // With Ctrl: the editing shortcuts; every Ctrl key is taken.
    bool consumed = false;
    const Command command = TextEditing::KeyCommand(key->key(), key->modifiers(), &consumed);
    if (consumed) {
        if (command == Command::Paste)
            pasteCleansed(field);
        else if (command != Command::None)
            TextEditing::Perform(field, command);
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return false;
    default:
        break;
    }
    const QString text = key->text();
    if (text.isEmpty())
        return false;   // keys that type nothing (Home, End, ...)
    const QChar c = text.at(0);
    if (c == QLatin1Char('~') || c == QLatin1Char('|'))
        return false;
    if (c.unicode() < 32)
        return false;   // Tab, Return, Escape and the other control keys
    // Letters are tested in upper case but reach the field as typed.
    for (const QChar typed : text)
        if (!Morse::IsValidChar(typed))
            return true;
    return false;
}

bool CWMemoryEditClass::CWmemfield_MouseDown(CWmemfieldClass *field, const QPoint &globalPos)
{
    field->setFocus(Qt::MouseFocusReason);
    QList<TextEditing::MenuItem> items = TextEditing::Menu(TextEditing::StateOf(field));
    for (TextEditing::MenuItem &item : items)
        if (item.command == Command::SelectAll)
            item.enabled = true;   // also in an empty field
    // The program's one field menu: it does not wait for the choice, so a
    // menu left open holds up nothing (a read or save between its steps).
    TextEditing::Offer(field, items, globalPos, [](QWidget *target, Command chosen) {
        auto *memory = qobject_cast<QLineEdit *>(target);
        if (chosen == Command::Paste && memory)
            pasteCleansed(memory);
        else
            TextEditing::Perform(target, chosen);
    });
    return true;
}

void CWMemoryEditClass::CWmemfield_TextChange(CWmemfieldClass *field)
{
    const int i = field->Index();
    if (i >= 0 && i < CWMemoryPlan::kMemories)
        m_CWmemField[i] = field->text();
}

CWMemoryEditClass *CWMemoryEdit()
{
    if (g_editor)
        return g_editor.data();
    return new CWMemoryEditClass();   // registers itself
}
