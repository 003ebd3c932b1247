// placeholder until the firmware area lands
#pragma once
// Shows the release notes "zp4fwnotes.rtf" of the firmware folder
// (Globals::m_FolderPath) in the desktop's default application. When the
// file is missing it shows "ERROR: File not found! (zp4fwnotes.rtf)" and
// returns false. The file is opened directly, never through a shell.
class QWidget;

namespace ReleaseNotesPlaceholder {

bool ShowReleaseNotes(QWidget *parent = nullptr);

} // namespace ReleaseNotesPlaceholder
