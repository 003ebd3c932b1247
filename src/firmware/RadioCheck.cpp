// The radio check after a download or a load.
#include "firmware/RadioCheck.h"

#include "app/Window1.h"
#include "connection/RadioStatus.h"
#include "link/Globals.h"
#include "link/RadioState.h"

namespace RadioCheck {

namespace {

// The new-firmware check; a quiet one shows no notice, as at start-up.
void CompareRevisions(Window1Class *w, Comparison comparison)
{
    if (comparison == Comparison::WithNotice)
        w->CheckNewRevisions();
    else
        w->CheckNewRevisionsQuietly();
}

} // namespace

Found AfterUpdate(Window1Class *w, const Way &way)
{
    const Window1Class::OperationScope operation(w);

    if (way.identify == Identify::RevisionCheck) {
        const bool ok = w->CheckZP4Revisions();
        CompareRevisions(w, way.comparison);
        if (Globals::FirmwareStatusIs("Main") && !Globals::m_isZP4)
            return Found::OtherDevice;
        return ok ? Found::MainFirmware : Found::NoMainFirmware;
    }

    const bool ok = RadioState::Refresh(way.retries);
    if (!ok && !Globals::FirmwareStatusIs("BootLoader"))
        Globals::m_FirmwareStatus = QStringLiteral("Unknown");
    // The model is asked of a radio in its main firmware only.
    if (Globals::FirmwareStatusIs("Main")
        && !(way.model == Model::OptionModules ? w->isZP4() : Globals::m_isZP4)) {
        w->ShowNotZP4();
        return Found::OtherDevice;
    }
    if (way.report == Report::EveryStatus || !Globals::FirmwareStatusIs("Main"))
        Globals::SetStatusText(
            RadioStatusText::CheckLine(Globals::m_FirmwareStatus, w->CurrentLink(), Globals::m_strMcuRevision), false);
    if (!ok) {
        w->MCUinstalledText->setText(QStringLiteral("--"));
        if (way.comparison == Comparison::Quiet)
            CompareRevisions(w, way.comparison);
        return Found::NoMainFirmware;
    }
    w->MCUinstalledText->setText(Globals::m_strMcuRevision);
    CompareRevisions(w, way.comparison);
    return Found::MainFirmware;
}

} // namespace RadioCheck
