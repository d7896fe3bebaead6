// A settings file of the probe's own in the temporary folder, active for the probe's run and
// removed when it ends (kept in a static, so that a probe ending through std::exit removes it
// too), so that a probe never reads or changes the user's settings.
#pragma once

#include "core/settings.h"
#include "platform/profile.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

struct ProbeProfile {
    std::filesystem::path path;
    explicit ProbeProfile(const std::string& probe)
        : path(std::filesystem::temp_directory_path() / (probe + "_" + std::to_string(::getpid()) + ".ini"))
    {
        platform::set_settings_file(path);
        core::profil_akt = "probe";
    }
    ~ProbeProfile()
    {
        std::error_code e;
        std::filesystem::remove(path, e);
    }
    ProbeProfile(const ProbeProfile&) = delete;
    ProbeProfile& operator=(const ProbeProfile&) = delete;
};
