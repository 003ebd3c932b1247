#pragma once
// Saving the radio's configuration memory (EEPROM banks 0 to 3) to a
// ".ZP4Config" file and writing such a file back into the radio.
//
// Both run to their end inside the Configuration tab's button handlers (the
// caller disables the tab panel around them), talk to the radio through the
// one link endpoint, show their progress in the progress window and report
// the outcome in the activity log:
//   "Configuration was saved"      / "Configuration was not saved - <reason>"
//   "Configuration was restored"   / "Configuration was not restored[ - <reason>]"
//                                  / "Configuration was restored only in part - <reason>"
//                                  / "Configuration may have been restored in part - <reason>"
//
// A save never touches an existing file unless it has the complete new file
// (it is written aside and put in place only at the end), and it refuses a
// radio that is not running its main firmware or whose serial number does
// not agree with the one it reported when it was identified. A restore reads
// the chosen file once, checks all of it before it sends anything and writes
// exactly the EEPROM the file covers, chunk by chunk, each read back and
// written again where it differs; it stops at the first chunk whose
// read-back does not show the file's bytes (or cannot be read), and says
// what is written as the read-backs show it, never as a reply suggests.
//
// A close of the main window asked for meanwhile stops a save after the
// exchange in progress (it fails as any failed save does, without a box); a
// restore is waited for, every chunk with its read-back, since one stopped
// part way leaves the radio half old, half new. Once the close waits neither
// asks a question; only a restore's box of what it wrote before it stopped
// and its power-cycle notice still open.
//
// The file format, its reader and the rules of the exchanges are in
// config/ConfigFile.h and config/ConfigTransfer.h; the command exchange and
// the serial-number query in link/CommandExchange.h.
#include <QString>
#include <QtGlobal>

namespace SaveRestoreZP4Config {

// "Save ZP4 Configuration...": asks for a file name (the suggested name in
// the configuration folder), reads the EEPROM and writes the file. True only
// when the whole file was written.
bool Save();

// "Restore ZP4 Configuration...": asks for a file, checks it, asks before
// restoring another radio's file, writes it into the radio and asks the user
// to switch the radio off and on. True only when every chunk was read back
// holding the file's bytes.
bool Restore();

// Sends "XQ0;" followed by "AI0;" to the radio in one write, without waiting.
void LeaveHiddenCommandMode();

// The file-dialog filters: the save's, and the restore's (both file types).
QString ConfigFileFilter();
QString AllConfigFilesFilter();

// A scratch byte of the power-on banner editor; nothing here uses it.
extern quint8 bValue;

} // namespace SaveRestoreZP4Config
