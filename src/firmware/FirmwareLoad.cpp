// "Send Firmware to ZP4" and the two load timers: the firmware-load driver
// around MCULoader::Load.
//
// A load owns the radio link from the moment its timer fires until its last
// step: it is refused (beep) while another radio action runs, holds an
// operation for its whole run, and marks the link busy while the loader
// talks to the boot loader, so no other action, exchange or data-available
// handler touches the link between the blocks. The controls that would
// change the link or the firmware folder refuse while it runs
// (RefusedWhileRadioInUse), and the loader keeps the file it started with.
//
// A close or quit asked meanwhile waits for the load, which runs to its end
// and reports how it went; no load starts, and no radio check follows it,
// once one waits (Events::stopAsked()).
#include "app/App.h"
#include "app/Window1.h"
#include "dialogs/ProgressWin.h"
#include "firmware/MCULoader.h"
#include "firmware/RadioCheck.h"
#include "link/DataIO.h"
#include "link/Globals.h"
#include "link/RadioState.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Modal.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// The speed as a whole number without leading zeros (nothing for 0).
QString SpeedText(double rate)
{
    const qint64 value = qint64(rate);
    return value == 0 ? QString() : QString::number(value);
}

void MissingFiles(Window1Class *window)
{
    const QString missing = QStringLiteral("One or more required firmware files is missing.");
    const QString copy = QStringLiteral("Copy new files from Halvex server");
    Globals::SetStatusText(missing, false);
    Globals::SetStatusText(copy, false);
    Modal::messageBox(window, QString(), missing + QStringLiteral("\n\n") + copy);
}

// Steps shared by both load timers: the progress window opened at +50/+150
// with "Close" disabled, its first two lines, the activity log at its end and
// the folder line.
void OpenProgress(Window1Class *window)
{
    ProgressWinClass *progress = ProgressWin();
    progress->BeginOperation();
    progress->move(window->x() + 50, window->y() + 150);
    progress->show();
    progress->SetActivityLog(QStringLiteral("Halvex ZP4 Utility for Linux Version ") + AppShortVersion());
    progress->SetActivityLog(QStringLiteral("ZP4 MCU revision ") + Globals::m_strMcuRevision + QStringLiteral(". ")
                             + QStringLiteral(" RS232 speed ") + SpeedText(Globals::m_dwBaudRate)
                             + QStringLiteral(" bit/s."));
    progress->repaint();
    window->ScrollStatusToEnd();
    Globals::SetStatusText(QStringLiteral("Loading firmware from ") + Globals::m_FolderPath, true);
}

// The loader, with the link marked busy for its whole run.
bool RunLoader(Window1Class *window)
{
    ProgressWinClass *progress = ProgressWin();
    progress->ProgressBar1->setValue(0);
    progress->SetActivityLog(QStringLiteral("Starting MCU firmware load"));
    progress->ActivityLog->repaint();
    const DataIO::Exchange link(window->DataIO1);
    if (!link.held())
        return false;
    return MCULoader::Load();
}

// The finish shared by both timers up to the radio check: elapsed time, the
// progress window kept (trace) or closed, the radio identified again.
void Finish(Window1Class *window, const QDateTime &start)
{
    const double seconds = double(start.msecsTo(Clock::currentDateTime())) / 1000.0;
    Globals::SetStatusText(QStringLiteral("Elapsed time: ") + QString::number(seconds) + QStringLiteral(" seconds"),
                           true);
    if (Globals::m_TraceMode) {
        ProgressWin()->TraceEnding();
    } else if (ProgressWinClass *open = ProgressWinClass::openWindow()) {
        open->close();
    }
    // A close or quit waiting by now starts no further radio check: the
    // load has said what the radio answered.
    if (!Events::stopAsked())
        window->CheckZP4Revisions();
}

} // namespace

void Window1Class::SendZP4Button_Action()
{
    if (RefusedWhileRadioInUse())
        return;
    SendZP4Button->setEnabled(false);
    SendAllTimer->start();
}

void Window1Class::SendAllTimer_Action()
{
    // Another radio action started between the press and now: not both.
    if (RefusedWhileRadioInUse()) {
        SendZP4Button->setEnabled(true);
        return;
    }
    const RadioActionScope operation(this, RadioAction::FirmwareLoad);
    const QDateTime start = Clock::currentDateTime();

    if (Globals::FirmwareStatusIs("Main") && !CheckZP4Revisions())
        return;
    // A close or quit asked by now starts no load.
    if (Events::stopAsked())
        return;

    Checklocalfiles();
    if (!HasRequiredFiles()) {
        MissingFiles(this);
    } else {
        OpenProgress(this);
        if (!RunLoader(this))
            Globals::SetStatusText(QStringLiteral("MCU firmware load failed"), false);
    }

    Finish(this, start);
    Globals::SetStatusText(QStringLiteral("Ready"), false);
    SendZP4Button->setEnabled(true);
    SendZP4Button->repaint();
    Events::doEvents(-1);
}

void Window1Class::SendNewTimer_Action()
{
    if (RefusedWhileRadioInUse())
        return;
    const RadioActionScope operation(this, RadioAction::FirmwareLoad);
    const QDateTime start = Clock::currentDateTime();

    bool askSpeed = false;
    double savedSpeed = 0;
    if (Globals::FirmwareStatusIs("Main") && !isZP4()) {
        ShowNotZP4(false);
    } else if (CheckZP4Revisions() && !Events::stopAsked()) {   // a close asked by now starts no load
        askSpeed = true;
        savedSpeed = Globals::m_dwBaudRate;
        Checklocalfiles();
        if (!HasRequiredFiles()) {
            MissingFiles(this);
        } else {
            OpenProgress(this);
            if (newMCUavailable) {
                ProgressWin()->ProgressBar1->setValue(0);
                RadioState::SetBaudRate(9600);
                if (RunLoader(this)) {
                    Checklocalfiles();
                    if (!Events::stopAsked())   // as in Finish
                        RadioCheck::AfterLoad(this);
                } else {
                    Globals::SetStatusText(QStringLiteral("MCU firmware load failed"), false);
                    SendZP4Button->setEnabled(true);
                }
            }
        }
    }
    if (askSpeed)
        RadioState::SetBaudRate(savedSpeed);

    Finish(this, start);
    Globals::SetStatusText(QStringLiteral("Ready"), false);
}
