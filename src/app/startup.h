// Start-up services of the main window: the single-instance lock and the comparison of profile
// names.
#pragma once

#include <filesystem>
#include <string>

namespace app {

// Folder of the lock that tells a second running instance; empty means the user's runtime
// folder. Tests point it at their own folder.
inline std::filesystem::path instance_lock_dir;
// Gives the lock up (tests; the program keeps it until it ends).
void instance_lock_release();

// Profile names are section names of the settings file, which match without regard to case:
// two names that differ only in case name the same profile.
bool profile_name_equal(const std::string& a, const std::string& b);

}   // namespace app
