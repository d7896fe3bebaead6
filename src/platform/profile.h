// Settings-file access with the semantics of the classic private-profile functions:
// sections and keys without regard to case, a missing key gives the default, writing no value
// deletes the key, every other line (comments, odd lines) is kept, CR LF line ends.
// Every write reaches the disk before the call returns. A file is read once and kept, with an
// index of its sections and keys, until it is written or changes on disk (another program's
// write), so a look-up does not read the file again. Writes to one file are taken one at a time
// between running programs: each holds the lock on the file beside it ("<file>.lock", an flock,
// which the system drops when its holder ends: platform::FileLock) while it reads the file as it
// is on disk, changes it and puts it back, so that two instances writing at once lose neither
// write; a lock file left by a program that ended without removing it stops no write.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class SaveFail;

// The program's settings file: "roamkit.ini" in the program folder unless one was set (the
// start-up sets it; tests and probes use their own). Every key of the program is read from and
// written to this one file.
std::filesystem::path settings_file();
void set_settings_file(const std::filesystem::path& file);   // empty: the program folder's

// Text of a key, trimmed of blanks (and of one pair of enclosing quotes), at most 1023 bytes.
std::string profile_get(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        const std::string& def = "");
// Integer of a key: optional sign and decimal digits (or 0x hex), reading stops at the first other
// character; a key that is absent gives `def`, one without digits gives 0.
long profile_get_int(const std::filesystem::path& file, const std::string& section, const std::string& key, long def);
// A section or key name as the file compares names: without the blanks and tabs at its ends and
// without regard to case. Names that fold alike name one section (one profile) or one key.
std::string profile_name_fold(std::string_view name);
// True when the key is present in the section.
bool profile_has(const std::filesystem::path& file, const std::string& section, const std::string& key);
// A section, key or value the file can hold as it is: no line break or other control character,
// which would end its line and start another (a section header or a key of its own).
bool profile_text_ok(std::string_view text);
// A section or key name the file finds again as written: profile_text_ok; a key also is not
// blank, holds no "=" and begins with no "[" or ";" (it would end at the "=", or read as a
// section header or a comment).
bool profile_section_ok(std::string_view section);
bool profile_key_ok(std::string_view key);
// A value that reads back as it was written: profile_text_ok and at most 1023 bytes without the
// blanks at its ends (a reader takes the blanks at both ends off: the file's numbers stand with a
// blank in front). A value the reader would change otherwise (one in a pair of quotes, which
// the reader takes off) is written in double quotes, so that it reads back as it was.
bool profile_value_ok(std::string_view value);
// Writes key=value; a std::nullopt value deletes the key. Returns false when the file could not
// be written (or its lock not taken), and without touching the file when the section, key or
// value fails the checks above.
bool profile_write(const std::filesystem::path& file, const std::string& section, const std::string& key,
                   const std::optional<std::string>& value);
// Gives keys of the section new names in one write, each line keeping its place and its value as
// the file holds it: `renamed` maps a key's folded name (profile_name_fold) to its new name. Every
// line of such a key is renamed, a key given twice as well, so the first line still hides the
// others; an empty new name deletes the key's lines. False when the file could not be written
// (then it is unchanged), or a new name fails profile_key_ok (nothing is written).
bool profile_rename_keys(const std::filesystem::path& file, const std::string& section,
                         const std::map<std::string, std::string>& renamed);
bool profile_delete_key(const std::filesystem::path& file, const std::string& section, const std::string& key);
bool profile_delete_section(const std::filesystem::path& file, const std::string& section);
// Why the last write, rename or delete above that returned false could not change the file (its
// lock could not be taken, the file is read-only, the disk is full...; save_fail_of gives the
// system's error its reason); SaveFail::None after one that succeeded.
SaveFail profile_write_failure();
// The keys of a section in file order.
std::vector<std::string> profile_keys(const std::filesystem::path& file, const std::string& section);
// The same as one text: every key followed by a NUL byte, as the platform hands a key list over.
std::string profile_keys_raw(const std::filesystem::path& file, const std::string& section);

}   // namespace platform
