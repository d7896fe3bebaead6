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

// The number of files (entries other than folders) in `dir` whose names are not valid UTF-8: the
// desktop's file dialog does not list them, and no name typed can reach them (the toolkit reads a
// name as UTF-8, and the bytes that are not are lost); 0 for a folder that cannot be read.
int names_not_utf8(const std::filesystem::path& dir);

// The command line as the program was given it (the optional argument), and its setter.
const std::string& command_line();
void set_command_line(const std::string& s);

}   // namespace platform
