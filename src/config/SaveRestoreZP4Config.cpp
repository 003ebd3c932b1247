// placeholder until the real save and restore land
#include "config/SaveRestoreZP4Config.h"

namespace SaveRestoreZP4Config {

bool Save() { return false; }
bool Restore() { return false; }

} // namespace SaveRestoreZP4Config
