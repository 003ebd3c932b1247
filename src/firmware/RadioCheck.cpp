// The radio check after a download or a load.
#include "firmware/RadioCheck.h"

#include "app/Window1.h"
#include "connection/RadioStatus.h"
#include "link/Globals.h"
#include "link/RadioState.h"
#include "platform/Events.h"

namespace RadioCheck {

Found AfterDownload(Window1Class *w, const Way &way)
{
    const RadioActionScope operation(w, RadioAction::RadioCheck);

    // A close or quit asked meanwhile ends the check after the exchange in
    // progress: no further query, no further attempt.
    const bool ok = RadioState::Refresh(way.retries, Events::Stop::AfterExchange);
    if (!ok && !Globals::FirmwareStatusIs("BootLoader"))
        Globals::m_FirmwareStatus = QStringLiteral("Unknown");
    // The model is asked of a radio in its main firmware only, and not once
    // the check has stopped: it then claims no other model.
    if (Globals::FirmwareStatusIs("Main")) {
        const bool zp4 = way.model == Model::Identification ? Globals::m_isZP4
                         : Events::stopAsked()              ? true
                                                            : w->isZP4();
        if (!zp4) {
            w->ShowNotZP4();
            return Found::OtherDevice;
        }
    }
    if (way.report == Report::EveryStatus || !Globals::FirmwareStatusIs("Main"))
        Globals::SetStatusText(
            RadioStatusText::CheckLine(Globals::m_FirmwareStatus, w->CurrentLink(), Globals::m_strMcuRevision), false);
    if (!ok) {
        w->MCUinstalledText->setText(QStringLiteral("--"));
        return Found::NoMainFirmware;
    }
    w->MCUinstalledText->setText(Globals::m_strMcuRevision);
    // Compared only with a revision the radio was asked for ("--" when the
    // check stopped before it).
    if (Globals::m_strMcuRevision != QLatin1String("--"))
        w->CheckNewRevisions();
    return Found::MainFirmware;
}

Found AfterLoad(Window1Class *w)
{
    const RadioActionScope operation(w, RadioAction::RadioCheck);
    const bool ok = w->CheckZP4Revisions();
    w->CheckNewRevisionsQuietly();
    if (Globals::FirmwareStatusIs("Main") && !Globals::m_isZP4)
        return Found::OtherDevice;
    return ok ? Found::MainFirmware : Found::NoMainFirmware;
}

} // namespace RadioCheck
