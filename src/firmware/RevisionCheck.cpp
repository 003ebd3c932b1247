// The new-firmware check: the radio's installed revision against the newest
// file of the firmware folder, "Check Version Now" and the two timers that
// run the radio check and the comparison after a folder change.
#include "app/Window1.h"
#include "dialogs/MessageWindow.h"
#include "firmware/FirmwareFiles.h"
#include "link/Globals.h"
#include "platform/Events.h"
#include "platform/Modal.h"

#include <QTimer>

void Window1Class::CheckNewRevisions()
{
    bool newer = false;
    // "N/A": not a ZP4, or no revision it could tell: nothing to compare.
    if (MCUinstalledText->text() != QLatin1String("N/A"))
        newer = FirmwareFiles::RevisionNumber(MCUavailableText->text())
                > FirmwareFiles::RevisionNumber(MCUinstalledText->text());
    newMCUavailable = newer;
    if (Globals::FirmwareStatusIs("BootLoader")) {
        newMCUavailable = true;
        SendZP4Button->setEnabled(true);
    }
    if (newer && !Globals::FirmwareStatusIs("Unknown")) {
        // No notice while a close waits for the running work.
        if (Globals::FirmwareStatusIs("Main") && !mStartup && !Events::closeWaiting()) {
            Modal::beep();
            MessageWindow()->ShowModal();
        }
        Globals::SetStatusText(QStringLiteral("New firmware is available for your ZP4"), false);
    }
    // The load checks the radio and the file again when it is pressed.
    SendZP4Button->setEnabled(true);
    GetRevButton->setEnabled(true);
}

void Window1Class::CheckNewRevisionsQuietly()
{
    const bool startup = mStartup;
    mStartup = true;
    CheckNewRevisions();
    mStartup = startup;
}

void Window1Class::GetRevButton_Action()
{
    if (RefusedWhileRadioInUse())
        return;
    // Off until the comparison has run.
    GetRevButton->setEnabled(false);
    Checklocalfiles();
    ZP4RevisionsTimer->start();
    NewRevisionsTimer->start();
}

// Both checks wait while another action holds the radio link (a radio
// check, a load, a save, an open CW memory editor): the identification would be refused, and the
// comparison would show its notice in the middle of that action's exchange
// and compare with a revision that is about to change. They run once the
// link is free, the identification first.
void Window1Class::ZP4RevisionsTimer_Action()
{
    if (RadioInUse()) {
        ZP4RevisionsTimer->start();
        return;
    }
    CheckZP4Revisions();
}

void Window1Class::NewRevisionsTimer_Action()
{
    if (RadioInUse()) {
        NewRevisionsTimer->start();
        return;
    }
    CheckNewRevisions();
}
