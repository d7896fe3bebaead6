// Start-up services of the main window: the single-instance lock.
#pragma once

#include <filesystem>
#include <string>

namespace app {

// Folder of the lock that tells a second running instance; empty means the user's runtime
// folder. Tests point it at their own folder.
inline std::filesystem::path instance_lock_dir;
// Gives the lock up (tests; the program keeps it until it ends).
void instance_lock_release();

}   // namespace app
