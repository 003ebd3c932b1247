#pragma once
// The Configuration tab's buttons run their tool with the main window's tab
// panel disabled, and enable it again however the tool ends. Save and restore
// are SaveRestoreZP4Config::Save and ::Restore; tests may put their own in.
#include <functional>

namespace ConfigTabButtons {

struct Tools {
    std::function<bool()> save;     // empty = SaveRestoreZP4Config::Save
    std::function<bool()> restore;  // empty = SaveRestoreZP4Config::Restore
};
void setTools(const Tools &tools);

} // namespace ConfigTabButtons
