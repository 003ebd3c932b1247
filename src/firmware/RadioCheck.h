#pragma once
// The radio check after a download or a firmware load: the radio identified
// again and the Firmware tab brought up to date with what it answered.
//
// One routine for every such place; each place says, as its way of checking,
// how the radio is identified, how a device of another model is recognised,
// what the activity log is told and whether the new-firmware check may show
// its notice:
//   after the curl download: a refresh with two further attempts, the option
//     modules asked ("OM;"), a line only for a silent radio or its boot
//     loader, the notice allowed;
//   after the FTP-kit download: a refresh with one further attempt, the
//     identification alone decides the model, a line for every status (in
//     main firmware the revision and the link), the notice allowed;
//   after a load of new files: the main window's revision check
//     (CheckZP4Revisions), then the new-firmware check as at start-up, with
//     no notice, whatever the radio answered.
class Window1Class;

namespace RadioCheck {

// How the radio is identified.
enum class Identify {
    Refresh,         // RadioState::Refresh with Way::retries, reported here
    RevisionCheck,   // the main window's CheckZP4Revisions, which reports itself
};

// How a radio in main firmware is told from another model (after a refresh).
enum class Model {
    OptionModules,    // asked with "OM;"
    Identification,   // what the identification found (Globals::m_isZP4)
};

// What the activity log is told of the radio (after a refresh).
enum class Report {
    SilentOrBootLoader,   // "ZP4 is not responding." or the boot loader's line
    EveryStatus,          // the same, and for main firmware the revision and link
};

// Whether the new-firmware check may show its notice.
enum class Comparison {
    WithNotice,   // after a revision was read; beep and notice when newer
    Quiet,        // whatever the radio answered; the status line only
};

struct Way {
    Identify identify;
    int retries;   // further identification attempts, 500 ms apart (refresh)
    Model model;
    Report report;
    Comparison comparison;
};

inline constexpr Way kAfterDownload{Identify::Refresh, 2, Model::OptionModules, Report::SilentOrBootLoader,
                                    Comparison::WithNotice};
inline constexpr Way kAfterKitDownload{Identify::Refresh, 1, Model::Identification, Report::EveryStatus,
                                       Comparison::WithNotice};
inline constexpr Way kAfterLoad{Identify::RevisionCheck, 10, Model::Identification, Report::EveryStatus,
                                Comparison::Quiet};

// What the check found.
enum class Found {
    MainFirmware,   // a ZP4 in its main firmware, its revision read
    NoMainFirmware, // silent, or waiting in its boot loader
    OtherDevice,    // main firmware, but another model
};

// Identifies the radio as the way says; a refresh that failed and did not
// find the boot loader leaves the status "Unknown". Another model gets the
// not-a-ZP4 display (message box, status line, "N/A", plain title, the
// configuration buttons and the send button disabled). Otherwise the lines
// the way asks for, the installed revision ("--" when none was read) and the
// new-firmware check as the way says. The caller has checked the firmware
// folder just before. Runs as a radio action.
Found AfterUpdate(Window1Class *window, const Way &way);

} // namespace RadioCheck
