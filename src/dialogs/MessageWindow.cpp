/*
 * Shows the new-firmware notice, kept as a single instance in g_notice and built by
 * MessageWindow() when none exists. The constructor runs Event_Open, which sets the button height
 * and clears Globals::m_MessageWindowResponse. Close then writes "Ok" and accepts; View Release
 * Notes opens the notes and leaves the notice open. ShowModal records whether work was running so
 * the notes can wait on it too.
 */
#include "dialogs/MessageWindow.h"

#include "app/Window1.h"
#include "dialogs/DialogForm.h"
#include "dialogs/ModalShow.h"
#include "firmware/ReleaseNotes.h"
#include "link/Globals.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
QPointer<MessageWindowClass> g_notice;
} // namespace

MessageWindowClass::MessageWindowClass(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MessageWindow"));
    setWindowTitle(QStringLiteral("ZP4 New Firmware"));
    // A fixed size, because every control sits at a fixed design position.
    setFixedSize(333, 120);

    StaticText1 = DialogForm::plainLabel(this, "StaticText1", 36, 35, 261, 20, true);
    StaticText1->setText(QStringLiteral("New firmware is available for your ZP4."));

    PushButton1 = DialogForm::pushButton(this, "PushButton1", QStringLiteral("View Release Notes"), 20, 86, 163, 20);
    connect(PushButton1, &QPushButton::clicked, this, &MessageWindowClass::PushButton1_Action);
    PushButton2 = DialogForm::pushButton(this, "PushButton2", QStringLiteral("Close"), 244, 86, 69, 20);
    connect(PushButton2, &QPushButton::clicked, this, &MessageWindowClass::PushButton2_Action);
    setTabOrder(PushButton1, PushButton2);

    Event_Open();
}

MessageWindowClass::~MessageWindowClass()
{
    if (g_notice == this)
        g_notice = nullptr;
}

void MessageWindowClass::Event_Open()
{
    // The buttons, created 20 pixels high, become 25 pixels high in one pass.
    DialogForm::setPushButtonHeights(this, 25);
    // The notice shows no menu bar.
    Globals::m_MessageWindowResponse = QString();
}

void MessageWindowClass::ShowModal()
{
    // Recorded when the notice is shown, before its modal wait begins.
    m_workWaits = Window1()->WorkRunning();
    DialogForm::showModal(this, g_notice);
}

void MessageWindowClass::PushButton1_Action()
{
    // The notice stays open whatever the outcome. The work that opened it
    // waits on it, and so on a box opened from it.
    ReleaseNotes::Show(Window1(), m_workWaits);
}

void MessageWindowClass::PushButton2_Action()
{
    // Set before accept(), since the window is deleted once it closes.
    Globals::m_MessageWindowResponse = QStringLiteral("Ok");
    accept();
}

void MessageWindowClass::keyPressEvent(QKeyEvent *event)
{
    // Neither button is the default or the cancel button.
    if (!DialogForm::swallowDialogKeys(event))
        QDialog::keyPressEvent(event);
}

void MessageWindowClass::done(int result)
{
    // Cleared as soon as the notice is answered, so MessageWindow() then builds a new notice.
    if (g_notice == this)
        g_notice = nullptr;
    QDialog::done(result);
}

void MessageWindowClass::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // g_notice is cleared only when the close went through; a refused close keeps the notice as
    // the open one.
    if (event->isAccepted() && g_notice == this)
        g_notice = nullptr;
}

MessageWindowClass *MessageWindow()
{
    // Parented to the main window, like the question window.
    if (!g_notice)
        g_notice = new MessageWindowClass(Window1());
    return g_notice.data();
}
