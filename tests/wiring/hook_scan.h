// Finds the program's hooks in its headers: every std::function that is a global (namespace
// scope or static member) and every std::function member of a struct of which a global instance
// is declared. Each is named as code reaches it, e.g. "core::hooks.map_redraw" or
// "map::hook_mark_bereich". A small scanner of the header text, enough for the way the project
// declares them (one declaration per statement, comments ignored).
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace wiring {

// The hooks declared in the headers under `src_dir`.
std::set<std::string> scan_hooks(const std::filesystem::path& src_dir);
// The same for one header's text (tests of the scanner itself).
std::set<std::string> scan_text(const std::string& text);

}   // namespace wiring
