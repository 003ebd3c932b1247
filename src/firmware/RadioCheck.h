#pragma once
// The radio check after a download or a firmware load: the radio identified
// again and the Firmware tab brought up to date with what it answered.
//
// One routine for every such place; only the number of further
// identification attempts differs (500 ms apart): two after a download, ten
// after a load, when the radio may still be restarting.
class Window1Class;

namespace RadioCheck {

inline constexpr int kRetriesAfterDownload = 2;
inline constexpr int kRetriesAfterLoad = 10;

// What the check found.
enum class Found {
    MainFirmware,   // a ZP4 in its main firmware, its revision read
    NoMainFirmware, // silent, or waiting in its boot loader
    OtherDevice,    // main firmware, but its option modules name another model
};

// Identifies the radio (the first attempt and up to retries more); a failure
// that did not find the boot loader leaves the status "Unknown". A device in
// main firmware is asked for its option modules ("OM;"); another model gets
// the not-a-ZP4 display (message box, status line, "N/A", plain title, the
// configuration buttons and the send button disabled). Otherwise: the status
// line of a silent radio or of its boot loader, the installed revision ("--"
// when none was read) and, when it was read, the new-firmware check. The
// caller has checked the firmware folder just before.
Found AfterUpdate(Window1Class *window, int retries);

} // namespace RadioCheck
