/*
 * Keeps at most one unsaved-changes question, tracked by g_choice: MessageChoice() returns it or
 * builds a new one. Yes writes 0 to Window1()->m_ChoicePressed and accepts; Cancel and the close
 * box go through reject(), which writes 1. done, closeEvent and the destructor clear g_choice, so
 * the next call builds a fresh window.
 */
#include "dialogs/MessageChoice.h"

#include "app/Window1.h"
#include "dialogs/DialogForm.h"
#include "dialogs/ModalShow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
QPointer<MessageChoiceClass> g_choice;
} // namespace

MessageChoiceClass::MessageChoiceClass(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    // Deleted on close; the QPointer g_choice then turns null.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MessageChoice"));
    setWindowTitle(QString());
    setFixedSize(296, 119);

    Canvas1 = DialogForm::iconCanvas(this, 15, 14, 50, 50);

    YesButton = DialogForm::pushButton(this, "YesButton", QStringLiteral("Yes"), 196, 86, 80, 20);
    connect(YesButton, &QPushButton::clicked, this, &MessageChoiceClass::YesButton_Action);

    MessageText = DialogForm::plainLabel(this, "MessageText", 77, 14, 208, 53, true);
    MessageText->setText(QStringLiteral("You have unsaved changes. Do you really want to leave?"));

    CancelButton = DialogForm::pushButton(this, "CancelButton", QStringLiteral("Cancel"), 98, 86, 80, 20);
    connect(CancelButton, &QPushButton::clicked, this, &MessageChoiceClass::CancelButton_Action);
    setTabOrder(YesButton, CancelButton);
    // No open handler: the buttons keep their design height, no menu bar.
}

MessageChoiceClass::~MessageChoiceClass()
{
    if (g_choice == this)
        g_choice = nullptr;
}

void MessageChoiceClass::ShowModal() { DialogForm::showModal(this, g_choice); }

void MessageChoiceClass::YesButton_Action()
{
    // The answer is stored before accept() closes and deletes the window.
    Window1()->m_ChoicePressed = 0;
    accept();
}

void MessageChoiceClass::CancelButton_Action() { reject(); }

void MessageChoiceClass::reject()
{
    // The Cancel button and the close box both arrive here, so both answer 1.
    Window1()->m_ChoicePressed = 1;
    QDialog::reject();
}

void MessageChoiceClass::keyPressEvent(QKeyEvent *event)
{
    // Neither button is the default or the cancel button: Esc, Return and
    // Enter answer nothing.
    if (!DialogForm::swallowDialogKeys(event))
        QDialog::keyPressEvent(event);
}

void MessageChoiceClass::done(int result)
{
    // Cleared as soon as the window is answered, before it is deleted, so MessageChoice() no
    // longer returns a window that is closing.
    if (g_choice == this)
        g_choice = nullptr;
    QDialog::done(result);
}

void MessageChoiceClass::closeEvent(QCloseEvent *event)
{
    // Captured before the base handler runs, because its reject() reaches done and clears
    // g_choice; if g_choice still points here afterwards, reject() did not run.
    const bool wasOpen = g_choice == this;
    QDialog::closeEvent(event); // visible: runs reject(), the Cancel answer
    if (event->isAccepted() && wasOpen && g_choice == this) {
        // Closed without going through reject() (not on screen): still Cancel.
        Window1()->m_ChoicePressed = 1;
        g_choice = nullptr;
    }
}

MessageChoiceClass *MessageChoice()
{
    // Parented to the main window.
    if (!g_choice)
        g_choice = new MessageChoiceClass(Window1());
    return g_choice.data();
}
