#include "editors/BannerWindow.h"

#include "about/BusyWheel.h"
#include "app/Window1.h"
#include "dialogs/DialogForm.h"
#include "editors/BannerCodec.h"
#include "editors/CWMemoryEdit.h"
#include "link/EepromWrite.h"
#include "link/CommandExchange.h"
#include "link/Globals.h"
#include "link/PromByteWrite.h"
#include "platform/Modal.h"
#include "platform/TextEditing.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QValidator>

namespace {

QPointer<BannerWindowClass> g_banner;

const QString kTitle = QStringLiteral("ZP4 Power On Banner");

// Typed, pasted or dropped: only printable ASCII reaches the banner, letters
// in capitals (ASCII only, so lengths and bytes stay as typed).
class BannerValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &pos) const override
    {
        const QString kept = BannerCodec::BannerText(input);
        if (kept.size() != input.size())
            pos = int(qMin<qsizetype>(pos, kept.size()));
        input = kept;
        return Acceptable;
    }
};

// Another radio action holds the link: beeps and says so. (The action of
// the editor's own opener, which lasts while the editor is open, does not
// count.)
bool refusedWhileRadioInUse()
{
    Window1Class *main = Window1Class::instance();
    return main && main->RefusedWhileRadioInUse(BannerWindow());
}

// Shows the program's field menu for the banner field at a screen position
// and runs the choice.
void fieldMenu(QLineEdit *field, const QPoint &where)
{
    field->setFocus(Qt::MouseFocusReason);
    TextEditing::Offer(field, TextEditing::Menu(TextEditing::StateOf(field)), where,
                       [](QWidget *target, TextEditing::Command chosen) { TextEditing::Perform(target, chosen); });
}

} // namespace

BannerWindowClass::BannerWindowClass()
    : QDialog(Window1Class::instance(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                            | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("BannerWindow"));
    setWindowTitle(kTitle);
    setFixedSize(333, 144);

    // The group box lies under the controls it frames, so they take the clicks.
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(13, 14, 307, 85);

    StaticText1 = DialogForm::plainLabel(this, "StaticText1", 46, 22, 241, 24, false);
    StaticText1->setText(QStringLiteral("Enter Power On Banner Text"));
    StaticText1->setAlignment(Qt::AlignCenter);

    EditField1 = new QLineEdit(this);
    EditField1->setObjectName(QStringLiteral("EditField1"));
    EditField1->setGeometry(65, 61, 203, 22);
    EditField1->setMaxLength(BannerCodec::kLength);
    EditField1->setValidator(new BannerValidator(EditField1));
    QPalette pal = EditField1->palette();
    // Black on white while it takes input; a disabled field looks disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Text, Qt::black);
        pal.setColor(group, QPalette::Base, Qt::white);
    }
    EditField1->setPalette(pal);
    EditField1->hide();
    EditField1->installEventFilter(this);
    connect(EditField1, &QLineEdit::textChanged, this, [this] { EditField1_TextChange(); });

    StaticText2 = DialogForm::plainLabel(this, "StaticText2", 86, 40, 160, 20, false);
    StaticText2->setText(QStringLiteral("Maximum of 16 characters"));
    StaticText2->setAlignment(Qt::AlignCenter);
    DialogForm::setTextPixels(StaticText2, 10);
    // Positions are the window's; the label sits inside the group box.
    StaticText2->setParent(GroupBox1);
    StaticText2->move(86 - 13, 40 - 14);
    StaticText2->show();

    ProgressWheel1 = new About::BusyWheel(GroupBox1);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    ProgressWheel1->setGeometry(158 - 13, 64 - 14, 16, 16);

    PushButton1 = DialogForm::pushButton(this, "PushButton1", QStringLiteral("Cancel"), 240, 111, 80, 20);
    SaveButton = DialogForm::pushButton(this, "SaveButton", QStringLiteral("Save"), 148, 111, 80, 20);
    connect(PushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { SaveButton_Action(); });
    setTabOrder(EditField1, SaveButton);
    setTabOrder(SaveButton, PushButton1);

    g_banner = this;
    Event_Open();
}

BannerWindowClass::~BannerWindowClass()
{
    if (g_banner == this)
        g_banner = nullptr;
}

BannerWindowClass *BannerWindowClass::openWindow() { return g_banner.data(); }

void BannerWindowClass::Event_Open()
{
    DialogForm::setPushButtonHeights(this, 25);
    // On show while the banner is read, the busy wheel where the field will be.
    setWindowModality(Qt::ApplicationModal);
    show();

    QString text;
    ReadPowerOnBanner(text);
    strOriginalText = text;
    m_settingText = true;
    EditField1->setText(text);
    m_settingText = false;
    EditField1_TextChange();
    EditField1->show();
    ProgressWheel1->hide();
    if (m_bannerRead) {
        EditField1->setFocus();
        EditField1->selectAll();
    } else {
        // Never write what was not read.
        EditField1->setEnabled(false);
        SaveButton->setEnabled(false);
        StaticText2->setText(QStringLiteral("The banner could not be read"));
        PushButton1->setFocus();
    }
    if (m_closePending)
        close();
}

void BannerWindowClass::ShowModal()
{
    if (m_closePending || !isVisible() || g_banner != this)
        return;   // closed while it read the banner
    QPointer<BannerWindowClass> guard(this);
    Modal::exec(this);
    if (guard && g_banner == guard.data())
        guard->close();
}

void BannerWindowClass::setTransferRunning(bool running)
{
    m_transferRunning = running;
    SaveButton->setEnabled(!running && m_bannerRead);
    PushButton1->setEnabled(!running);
    EditField1->setReadOnly(running);
}

void BannerWindowClass::ReadPowerOnBanner(QString &text)
{
    text.clear();
    m_bannerRead = false;
    if (!Globals::FirmwareStatusIs("Main"))
        return;
    if (refusedWhileRadioInUse())
        return;
    strCommand = BannerCodec::ReadCommand();
    setTransferRunning(true);
    strResponse = SaveRestoreZP4Config::SendCommandGetResponse(strCommand);
    setTransferRunning(false);
    const std::optional<QByteArray> bytes = BannerCodec::ReplyBytes(strCommand, strResponse);
    if (!bytes)
        return;
    m_held = *bytes;
    text = BannerCodec::TextOf(m_held);
    m_bannerRead = true;
    SaveButton->setEnabled(true);
}

bool BannerWindowClass::WritePowerOnBanner(const QString &text, EepromWrite::Outcome *outcome)
{
    if (text.size() > BannerCodec::kLength || !Globals::FirmwareStatusIs("Main"))
        return false;
    const QList<QByteArray> commands = BannerCodec::WriteCommands(text);
    const QByteArray stored = BannerCodec::Stored(m_held, text);
    if (commands.isEmpty() || stored.isEmpty())
        return false;
    // The terminator first, then the characters; then the 16 bytes read
    // back, and what differs written again.
    const EepromWrite::Outcome written =
        EepromWrite::WriteBlock(commands, {{BannerCodec::kBank, BannerCodec::kAddress, stored}});
    // What the radio holds is what the read-back found.
    if (written.known()) {
        m_held = written.held.value(0);
        strOriginalText = BannerCodec::TextOf(m_held);
    }
    if (outcome)
        *outcome = written;
    return true;
}

QString BannerWindowClass::UnsavedText(const EepromWrite::Outcome &outcome) const
{
    // Why the save stopped, as far as the replies tell it: a write refused
    // ("?;"), one never answered, or none (every write answered, though an
    // answer says nothing of what was stored).
    const QString stopped = outcome.refused ? QStringLiteral("The ZP4 refused the banner write")
        : outcome.answered                  ? QString()
                                            : QStringLiteral("The ZP4 stopped answering the banner write");
    QString text;
    if (!outcome.known()) {
        text = stopped.isEmpty()
            ? QStringLiteral("The banner could not be read back from the ZP4, so what the radio holds now is not "
                             "known.")
            : stopped + QStringLiteral(", and the banner could not be read back, so what the radio holds now is not "
                                       "known.");
    } else {
        const QString held = BannerCodec::TextOf(outcome.held.value(0));
        text = (stopped.isEmpty() ? QStringLiteral("The banner was not stored as written: ")
                                  : stopped + QStringLiteral(": "))
            + (held.isEmpty() ? QStringLiteral("read back, the banner in the ZP4 is empty.")
                              : QStringLiteral("read back, the banner in the ZP4 is \"%1\".").arg(held));
    }
    return text + QStringLiteral("\nYour text is kept: press Save to try again.");
}

void BannerWindowClass::SaveButton_Action()
{
    if (m_transferRunning || !m_bannerRead)
        return;
    if (refusedWhileRadioInUse())
        return;
    QPointer<BannerWindowClass> self(this);
    EepromWrite::Outcome outcome;
    const QString text = EditField1->text();
    setTransferRunning(true);
    const bool sent = WritePowerOnBanner(text, &outcome);
    if (!self)
        return;
    setTransferRunning(false);
    if (!sent) {
        if (Window1Class *main = Window1Class::instance())
            main->MyMsgBox(QStringLiteral("Unable to write to XQ"));
    } else if (!outcome.written) {
        // The window stays with the text, also when its close box was
        // pressed meanwhile: the box says what the radio holds.
        m_closePending = false;
        Modal::beep();
        Modal::messageBox(this, kTitle, UnsavedText(outcome), QMessageBox::Warning);
    }
    if (!self)
        return;
    if ((sent && outcome.written) || m_closePending)
        close();
}

void BannerWindowClass::PushButton1_Action() { close(); }

void BannerWindowClass::reject()
{
    // Escape presses Cancel, which waits while a write runs.
    if (!m_transferRunning)
        PushButton1_Action();
}

void BannerWindowClass::Event_Close() {}

void BannerWindowClass::closeEvent(QCloseEvent *event)
{
    if (m_transferRunning) {
        // The exchange runs in a handler below us: close once it has ended.
        event->ignore();
        m_closePending = true;
        return;
    }
    Event_Close();
    if (g_banner == this)
        g_banner = nullptr;
    event->accept();
}

bool BannerWindowClass::Event_KeyDown(QKeyEvent *key)
{
    if (!key->modifiers().testFlag(Qt::ControlModifier))
        return false;
    if (key->key() == Qt::Key_S)
        SaveButton_Action();
    return true;
}

void BannerWindowClass::keyPressEvent(QKeyEvent *event)
{
    if (Event_KeyDown(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool BannerWindowClass::EditField1_KeyDown(QKeyEvent *key)
{
    if (key->modifiers().testFlag(Qt::ControlModifier)) {
        if (key->key() == Qt::Key_S)
            SaveButton_Action();
        return true;   // every other Ctrl key does nothing here
    }
    if (EditField1->text().size() == EditField1->maxLength()) {
        if (key->key() == Qt::Key_Delete)
            return true;
        const QString text = key->text();
        return !text.isEmpty() && text.at(0).unicode() >= 32;
    }
    return false;
}

void BannerWindowClass::EditField1_TextChange()
{
    if (m_settingText)
        return;
    const QString upper = BannerCodec::UpperAscii(EditField1->text());
    if (upper == EditField1->text())
        return;
    const int cursor = EditField1->cursorPosition();
    EditField1->setText(upper);
    EditField1->setCursorPosition(cursor);
}

bool BannerWindowClass::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditField1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The menu from the keyboard, as in the program's other fields.
        if (TextEditing::IsMenuKey(key->key(), key->modifiers())) {
            const QRect caret = EditField1->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            fieldMenu(EditField1, EditField1->mapToGlobal(caret.bottomLeft()));
            return true;
        }
        return EditField1_KeyDown(key);
    }
    if (watched == EditField1 && event->type() == QEvent::ContextMenu) {
        // The program's field menu in place of the toolkit's own.
        fieldMenu(EditField1, static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool BannerWindowClass::writebanner(qint64 bank, qint64 address, qint64 value)
{
    return PromByteWrite::Send(bank, address, value);
}

BannerWindowClass *BannerWindow()
{
    if (g_banner)
        return g_banner.data();
    // Registers itself and reads the banner; closed meanwhile, it is still
    // the one handed back (its ShowModal then shows nothing).
    return new BannerWindowClass();
}
