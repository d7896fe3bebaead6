#include "core/settings.h"

#include "platform/paths.h"
#include "platform/profile.h"

namespace core {

std::string ini_get(const std::string& section, const std::string& key)
{
    return platform::profile_get(platform::program_file("roamkit.ini"), section, key);
}

}  // namespace core
