// placeholder until the real save and restore land
#pragma once
// Saving the radio's configuration to a file and writing such a file back.
// Each runs the whole operation inside the call (dialog, progress, radio
// exchanges, messages) and returns whether it succeeded.

namespace SaveRestoreZP4Config {

bool Save();
bool Restore();

} // namespace SaveRestoreZP4Config
