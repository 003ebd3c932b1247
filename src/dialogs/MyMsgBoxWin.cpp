/*
 * Builds the single-button message box: a bold plain-text message beside the dialog icon, with an
 * "OK" button that accepts. MyMsgBoxWin() hands out the box g_box points at, or builds one on the
 * main window when none is open. done(), an accepted close and the destructor clear g_box, so the
 * next call builds a fresh box. ShowModal's helper compares the box with g_box to tell whether it
 * is still open.
 */
#include "dialogs/MyMsgBoxWin.h"

#include "app/Window1.h"
#include "dialogs/DialogForm.h"
#include "dialogs/ModalShow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
QPointer<MyMsgBoxWinClass> g_box;
} // namespace

MyMsgBoxWinClass::MyMsgBoxWinClass(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    // The box deletes itself once closed, so callers must not keep the pointer after ShowModal
    // returns.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MyMsgBoxWin"));
    setWindowTitle(QString());
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(382, 137);

    Canvas1 = DialogForm::iconCanvas(this, 20, 41, 48, 48);

    MyMsgBoxText = DialogForm::plainLabel(this, "MyMsgBoxText", 88, 41, 266, 76, true);
    QFont bold = MyMsgBoxText->font();
    bold.setBold(true);
    MyMsgBoxText->setFont(bold);

    // "OK" is the box's cancel button: Esc closes the box as "OK" does.
    PushButton1 = DialogForm::pushButton(this, "PushButton1", QStringLiteral("OK"), 274, 105, 80, 20);
    connect(PushButton1, &QPushButton::clicked, this, &MyMsgBoxWinClass::PushButton1_Action);

    Event_Open();
}

MyMsgBoxWinClass::~MyMsgBoxWinClass()
{
    if (g_box == this)
        g_box = nullptr;
}

void MyMsgBoxWinClass::Event_Open()
{
    DialogForm::setPushButtonHeights(this, 25);
    // The box shows no menu bar.
}

void MyMsgBoxWinClass::Show()
{
    show();
    raise();
    activateWindow();
}

void MyMsgBoxWinClass::ShowModal() { DialogForm::showModal(this, g_box); }

void MyMsgBoxWinClass::PushButton1_Action() { accept(); }

void MyMsgBoxWinClass::done(int result)
{
    // g_box is cleared before QDialog::done so that showModal no longer sees this box as open and
    // does not reject it a second time.
    if (g_box == this)
        g_box = nullptr;
    QDialog::done(result);
}

void MyMsgBoxWinClass::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted() && g_box == this)
        g_box = nullptr;
}

MyMsgBoxWinClass *MyMsgBoxWin()
{
    if (!g_box)
        g_box = new MyMsgBoxWinClass(Window1());
    return g_box.data();
}
