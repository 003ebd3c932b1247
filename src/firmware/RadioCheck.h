#pragma once
// The radio check after a download or a firmware load: the radio identified
// again and the Firmware tab brought up to date with what it answered.
//
// After a download (AfterDownload) each download says, as its way of
// checking, how many times the radio is asked, how a device of another model
// is recognised and what the activity log is told:
//   after the curl download: a refresh with two further attempts, the option
//     modules asked ("OM;"), a line only for a silent radio or its boot
//     loader;
//   after the FTP-kit download: a refresh with one further attempt, the
//     identification alone decides the model, a line for every status (in
//     main firmware the revision and the link).
// Both then run the new-firmware check with its notice once a revision was
// read. A close or quit asked meanwhile ends the check after the exchange in
// progress: no further query of the attempt (revision, serial number,
// option modules) and no further attempt. What the radio answered so far is
// reported, a revision not asked for stays "--" and is not compared, and no
// box or notice opens.
//
// After a load of new files (AfterLoad): the main window's revision check
// (CheckZP4Revisions), then the new-firmware check as at start-up, with no
// notice, whatever the radio answered.
class Window1Class;

namespace RadioCheck {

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

struct Way {
    int retries;   // further identification attempts, 500 ms apart
    Model model;
    Report report;
};

inline constexpr Way kAfterDownload{2, Model::OptionModules, Report::SilentOrBootLoader};
inline constexpr Way kAfterKitDownload{1, Model::Identification, Report::EveryStatus};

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
// the way asks for, the installed revision ("--" when none was read) and,
// once a revision was read, the new-firmware check with its notice. The
// caller has checked the firmware folder just before. Runs as a radio
// action.
Found AfterDownload(Window1Class *window, const Way &way);

// The check after a load: the main window's revision check, then the quiet
// new-firmware check. Runs as a radio action.
Found AfterLoad(Window1Class *window);

} // namespace RadioCheck
