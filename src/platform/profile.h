// Settings-file access with the semantics of the classic private-profile functions:
// sections and keys without regard to case, a missing key gives the default, writing no value
// deletes the key, every other line (comments, odd lines) is kept, CR LF line ends.
// Every write reaches the disk before the call returns. A file is read once and kept, with an
// index of its sections and keys, until it is written or changes on disk (another program's
// write), so a look-up does not read the file again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Text of a key, trimmed of blanks (and of one pair of enclosing quotes), at most 1023 bytes.
std::string profile_get(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        const std::string& def = "");
// Integer of a key: optional sign and decimal digits (or 0x hex), reading stops at the first other
// character; a key that is absent gives `def`, one without digits gives 0.
long profile_get_int(const std::filesystem::path& file, const std::string& section, const std::string& key, long def);
// True when the key is present in the section.
bool profile_has(const std::filesystem::path& file, const std::string& section, const std::string& key);
// A section, key or value the file can hold as it is: no line break or other control character,
// which would end its line and start another (a section header or a key of its own).
bool profile_text_ok(std::string_view text);
// Writes key=value; a std::nullopt value deletes the key. Returns false when the file could not
// be written, and without touching the file when the section, key or value fails
// profile_text_ok.
bool profile_write(const std::filesystem::path& file, const std::string& section, const std::string& key,
                   const std::optional<std::string>& value);
bool profile_delete_key(const std::filesystem::path& file, const std::string& section, const std::string& key);
bool profile_delete_section(const std::filesystem::path& file, const std::string& section);
// The keys of a section in file order.
std::vector<std::string> profile_keys(const std::filesystem::path& file, const std::string& section);
// The same as one text: every key followed by a NUL byte, as the platform hands a key list over.
std::string profile_keys_raw(const std::filesystem::path& file, const std::string& section);

}   // namespace platform
