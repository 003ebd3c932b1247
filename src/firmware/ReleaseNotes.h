#pragma once
// The firmware release notes of the firmware folder ("zp4fwnotes.rtf"),
// opened in the desktop's own program for them. Window1's
// ShowReleaseNotes (the Help menu) is Show(window, false).
class Window1Class;

namespace ReleaseNotes {

// Opens the notes and returns true; when the folder has none, says so and
// returns false. The box that says so is held back while work runs (it
// would hold that work up until closed): the log says it then, after a
// beep. Not so for a caller that the running work opened and waits on
// (workWaitsOnCaller: the new-firmware notice at the end of a download):
// that work is held up by the caller already, and nothing else can start
// meanwhile, so the box opens.
bool Show(Window1Class *window, bool workWaitsOnCaller);

} // namespace ReleaseNotes
