/*
 * Builds and runs the first-run licence window. The constructor lays out the labels, a read-only
 * text area with a busy wheel over it, the Yes and No buttons and a single-shot timer.
 * LicenseAgreement() makes the one instance, shows it and runs Event_Open, which loads
 * License.rtf. Both buttons only start the 250 ms timer, and its handler either closes the window
 * or, when kill is set, reports the failure and quits the program. g_agreement tracks the open
 * instance and is cleared when it closes.
 */
#include "about/LicenseAgreement.h"

#include "about/BusyWheel.h"
#include "about/Placement.h"
#include "about/WindowParts.h"
#include "app/Window1.h"
#include "dialogs/DialogForm.h"
#include "link/Globals.h"
#include "platform/Events.h"
#include "platform/Modal.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace {

// A guarded pointer that becomes null by itself when the window is deleted, which WA_DeleteOnClose
// does after a close.
QPointer<LicenseAgreementClass> g_agreement;

const QSize kDesignSize(765, 503);

} // namespace

LicenseAgreementClass::LicenseAgreementClass(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint),
      m_layout(kDesignSize)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Software License Agreement"));
    resize(kDesignSize);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    setSizeGripEnabled(false);

    StaticText1 = About::staticLabel(this, "StaticText1",
                                     QStringLiteral("Please read the following License Agreement.  "
                                                    "Scroll down to see the rest of the agreement."));
    StaticText1->setAlignment(Qt::AlignCenter);
    StaticText1->setWordWrap(false);
    m_layout.add(StaticText1, QRect(42, 7, 680, 20), Qt::LeftEdge | Qt::TopEdge);

    StaticText2 = About::staticLabel(this, "StaticText2",
                                     QStringLiteral("Do you accept all the terms of the preceding License Agreement?  "
                                                    "If you choose No, the program will close.  "
                                                    "To use this software, you must accept this agreement."));
    StaticText2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    StaticText2->setWordWrap(true);
    m_layout.add(StaticText2, QRect(42, 432, 680, 40), Qt::LeftEdge | Qt::BottomEdge);

    TextArea1 = About::documentArea(this, "TextArea1");
    m_layout.add(TextArea1, QRect(15, 35, 735, 385), Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);

    ProgressWheel1 = new About::BusyWheel(TextArea1);
    ProgressWheel1->setObjectName(QStringLiteral("ProgressWheel1"));
    // The wheel is a child of the text area, so its position is in the area's coordinates.
    // Subtracting the area's design origin (15, 35) gives (351, 176), which puts the 32-pixel
    // wheel's centre at about (367, 192), the middle of the 735×385 area.
    ProgressWheel1->setGeometry(366 - 15, 211 - 35, 32, 32);

    // The buttons stay with the bottom-right corner, so resizing the window
    // never covers or hides them. Neither is the default or the cancel
    // button: Return and Esc press neither.
    PushButton1 = About::plainButton(this, "PushButton1", QStringLiteral("Yes"));
    m_layout.add(PushButton1, QRect(558, 466, 80, 20), Qt::RightEdge | Qt::BottomEdge);
    PushButton2 = About::plainButton(this, "PushButton2", QStringLiteral("No"));
    m_layout.add(PushButton2, QRect(650, 466, 80, 20), Qt::RightEdge | Qt::BottomEdge);
    connect(PushButton1, &QPushButton::clicked, this, &LicenseAgreementClass::PushButton1_Action);
    connect(PushButton2, &QPushButton::clicked, this, &LicenseAgreementClass::PushButton2_Action);
    setTabOrder(PushButton1, PushButton2);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(250);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &LicenseAgreementClass::Timer1_Action);
}

void LicenseAgreementClass::ShowModal() { Modal::exec(this); }

void LicenseAgreementClass::Event_Open()
{
    if (m_closing)
        return;
    ProgressWheel1->setVisible(true);
    // Pending events may close the window, and it deletes itself on close, so the guard is checked
    // before any member is touched again.
    QPointer<LicenseAgreementClass> self(this);
    Events::doEvents(0);
    if (!self)
        return;
    // Button heights are set here, after the first event pass. The layout's stored rects take the
    // new height too, so later resizes keep it.
    About::setButtonHeights(this, m_layout, 25);
    // The shared menu bar belongs to the main window; this window shows none.

    const QString path = Globals::appHelpFolder.isEmpty()
        ? QString()
        : QDir(Globals::appHelpFolder).filePath(QStringLiteral("License.rtf"));
    const About::Loaded loaded = About::loadDocument(path, TextArea1, ProgressWheel1);
    // Missing and TooLarge both set kill. m_tooLarge only chooses which message the timer handler
    // shows.
    if (loaded != About::Loaded::Shown) {
        kill = true;
        m_tooLarge = loaded == About::Loaded::TooLarge;
    }
    // On failure no button press is needed: the timer runs the failure report 250 ms after the
    // window has been shown.
    if (kill) {
        ProgressWheel1->hide();
        Timer1->start();
    }
}

void LicenseAgreementClass::PushButton1_Action()
{
    // Nobody can accept a text that was never shown.
    if (!kill)
        Window1()->m_Agree = true;
    // The close comes 250 ms later. A second press only restarts the single-shot timer, so the
    // handler still runs once.
    Timer1->start();
}

void LicenseAgreementClass::PushButton2_Action() { Timer1->start(); }

void LicenseAgreementClass::Timer1_Action()
{
    if (!kill) {
        close();
        return;
    }
    // The message box runs a modal loop during which the window can be deleted, so self is checked
    // before done() is called.
    QPointer<LicenseAgreementClass> self(this);
    Modal::messageBox(this, QStringLiteral("ZP4 Utility"),
                      m_tooLarge ? About::tooLargeMessage(QStringLiteral("License.rtf"))
                                 : QStringLiteral("ERROR: File not found! (License.rtf)\n"
                                                  "The HELP folder must be in the same\n"
                                                  "location as the ZP4 Utility app."),
                      QMessageBox::Critical);
    // A missing licence is a failed start: end with a non-zero code.
    Modal::quit(kMissingLicenceExitCode);
    // End the modal run as well, so the caller sees the quit at once.
    if (self)
        done(QDialog::Rejected);
}

void LicenseAgreementClass::keyPressEvent(QKeyEvent *event)
{
    // Neither button is the default or the cancel button.
    if (!DialogForm::swallowDialogKeys(event))
        QDialog::keyPressEvent(event);
}

void LicenseAgreementClass::resizeEvent(QResizeEvent *event)
{
    m_layout.apply(size());
    QDialog::resizeEvent(event);
}

void LicenseAgreementClass::closeEvent(QCloseEvent *event)
{
    // The slot is cleared only while it still points here, so the entry of a newer window is never
    // wiped.
    if (g_agreement == this)
        g_agreement = nullptr;
    QDialog::closeEvent(event);
}

LicenseAgreementClass *LicenseAgreement()
{
    if (g_agreement)
        return g_agreement.data();
    auto *agreement = new LicenseAgreementClass();
    g_agreement = agreement;
    // Application-modal: the program's other windows take no input while the agreement is open.
    agreement->setWindowModality(Qt::ApplicationModal);
    About::centreOver(agreement, nullptr);
    agreement->show();
    // Event_Open runs after show() so the window and wheel are on screen during the load.
    // g_agreement is returned instead of agreement because Event_Open can close and delete the
    // window, which leaves the guarded pointer null.
    agreement->Event_Open();
    return g_agreement.data();
}
