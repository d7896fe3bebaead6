// The program folder and file look-up in it without regard to case.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// The executable's folder, or ROAMKIT_HOME when that is set.
std::filesystem::path program_dir();
// Overrides the program folder (start-up, tests).
void set_program_dir(const std::filesystem::path& dir);
// The file `name` in `dir`, matched without regard to case; nullopt when there is none.
std::optional<std::filesystem::path> find_file_ci(const std::filesystem::path& dir, const std::string& name);
// The file in the program folder (the existing spelling when one matches, else dir/name).
std::filesystem::path program_file(const std::string& name);

// The command line as the program was given it (the optional argument), and its setter.
const std::string& command_line();
void set_command_line(const std::string& s);

}   // namespace platform
