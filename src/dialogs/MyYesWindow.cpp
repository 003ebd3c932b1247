/*
 * Builds the Yes/Cancel question window and records its answer in
 * Window1()->m_MyYesWindowResponse. The constructor's Event_Open clears the answer, and only
 * YesButton_Action sets it true before accepting, so Cancel, Esc and the close box leave it false.
 * MyYesWindow() reuses the window g_yes points at, or builds one on the main window. done(), an
 * accepted close and the destructor clear g_yes, which ShowModal's helper uses to tell whether the
 * window is still open. Each activation gives Cancel the focus, and a resize keeps the menu bar
 * full width and the buttons a fixed distance from the bottom.
 */
#include "dialogs/MyYesWindow.h"

#include "app/Window1.h"
#include "dialogs/DialogForm.h"
#include "dialogs/DialogMenuBar.h"
#include "dialogs/ModalShow.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>

namespace {
QPointer<MyYesWindowClass> g_yes;

constexpr int kDesignHeight = 185;
constexpr int kButtonTop = 157; // the buttons keep their distance from the bottom edge
} // namespace

MyYesWindowClass::MyYesWindowClass(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MyYesWindow"));

    MenuBar1 = new QMenuBar(this);
    MenuBar1->setObjectName(QStringLiteral("MenuBar1"));
    MenuBar1->setNativeMenuBar(false);
    DialogMenuBar::attachMenuBar(MenuBar1);

    setWindowTitle(QString());
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(509, kDesignHeight);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(7, 24, 495, 121);
    // Controls inside the group box: design positions are window coordinates.
    const QPoint box = GroupBox1->pos();

    // Each design position is shifted by the group box origin (7, 24). LabelText2, at window (80,
    // 89), lands at (73, 65) inside the box.
    LabelText2 = DialogForm::plainLabel(GroupBox1, "LabelText2", 80 - box.x(), 89 - box.y(), 410, 48, true);

    LabelText = DialogForm::plainLabel(GroupBox1, "LabelText", 80 - box.x(), 39 - box.y(), 410, 48, true);
    QFont big = LabelText->font();
    big.setBold(true);
    big.setPixelSize(14);   // form text sizes are pixels
    LabelText->setFont(big);

    Canvas1 = DialogForm::iconCanvas(GroupBox1, 14 - box.x(), 39 - box.y(), 48, 48);

    YesButton = DialogForm::pushButton(this, "YesButton", QStringLiteral("Yes"), 318, kButtonTop, 80, 20);
    connect(YesButton, &QPushButton::clicked, this, &MyYesWindowClass::YesButton_Action);
    // "Cancel" is the window's cancel button: Esc answers Cancel.
    CancelButton = DialogForm::pushButton(this, "CancelButton", QStringLiteral("Cancel"), 410, kButtonTop, 80, 20);
    connect(CancelButton, &QPushButton::clicked, this, &MyYesWindowClass::CancelButton_Action);
    // Tab goes from Cancel on to Yes.
    setTabOrder(CancelButton, YesButton);

    Event_Open();
}

MyYesWindowClass::~MyYesWindowClass()
{
    if (g_yes == this)
        g_yes = nullptr;
}

void MyYesWindowClass::Event_Open()
{
    // Every question starts unanswered; the menu bar stays and the buttons
    // keep their design height.
    Window1()->m_MyYesWindowResponse = false;
}

void MyYesWindowClass::Event_Activate()
{
    CancelButton->setFocus(Qt::ActiveWindowFocusReason);
}

bool MyYesWindowClass::event(QEvent *event)
{
    // The base class handles the event first, so Cancel takes the focus after the dialog's own
    // activation handling has run.
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        Event_Activate();
    return result;
}

void MyYesWindowClass::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    MenuBar1->setGeometry(0, 0, width(), MenuBar1->sizeHint().height());
    // kDesignHeight - kButtonTop is 28. At the design height of 185 the buttons sit at 157; at a
    // height of 225 they move to 197.
    const int top = height() - (kDesignHeight - kButtonTop);
    YesButton->move(YesButton->x(), top);
    CancelButton->move(CancelButton->x(), top);
}

void MyYesWindowClass::ShowModal() { DialogForm::showModal(this, g_yes); }

void MyYesWindowClass::YesButton_Action()
{
    Window1()->m_MyYesWindowResponse = true;
    accept();
}

void MyYesWindowClass::CancelButton_Action() { reject(); }

void MyYesWindowClass::done(int result)
{
    // g_yes is cleared before QDialog::done so that showModal no longer sees this window as open
    // and does not reject it again.
    if (g_yes == this)
        g_yes = nullptr;
    QDialog::done(result);
}

void MyYesWindowClass::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // Only a close that went through clears g_yes; an ignored close leaves the window reachable
    // through MyYesWindow().
    if (event->isAccepted() && g_yes == this)
        g_yes = nullptr;
}

MyYesWindowClass *MyYesWindow()
{
    if (!g_yes)
        g_yes = new MyYesWindowClass(Window1());
    return g_yes.data();
}
