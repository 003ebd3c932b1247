#include "platform/OSXVersionInfo.h"

namespace OSXVersionInfo {

OSVersionInfo OSVersion()
{
    // There is no macOS version to report on Linux.
    return OSVersionInfo{};
}

} // namespace OSXVersionInfo
