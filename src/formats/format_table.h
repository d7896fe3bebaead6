// The file formats in one table: each row gives a format's word, where its entries stand in the
// file dialog's list, the entry texts for the four file jobs and the branches that read and
// write it. The file dialog builds its format lists from it, formats_register registers its
// branches, and the jobs tell a known word from an unknown one by it.
#pragma once

#include "core/hooks.h"
#include "formats/trackjobs.h"
#include "formats/wpjobs.h"

#include <string>
#include <vector>

namespace formats {

// Where a format's entries stand in the file dialog's list: the own binary file first, its
// backup file (only with backups on), the own text list, then the foreign formats in the order
// of the user's slots 1 to 8 ([Main] "File_order"), last the format shown only with [Main]
// "user_form" = "corpscon".
enum class FormatPlace { Own, Backup, OwnText, Slot, UserForm };

struct FileFormat {
    const char* word;   // the format word: the entry text's second word
    FormatPlace place;
    int slot;   // Slot: 1 to 8
    // the entry texts of the jobs "W_O", "W_C", "T_O", "T_C"; nullptr where there is none
    const char* wp_open;
    const char* wp_save;
    const char* track_open;
    const char* track_save;
    // the branches; none for the own binary files, which the jobs read and write themselves
    void (*wp_read)(WpReadJob&);
    void (*wp_write)(WpWriteJob&);
    void (*track_read)(TrackReadJob&);
    void (*track_write)(TrackWriteJob&);
    // The waypoint writer writes the list's routes too.
    bool wp_routes = false;
};

const std::vector<FileFormat>& file_formats();

// The entry text of a row for a job code ("W_O", "W_C", "T_O", "T_C"); nullptr for none.
const char* format_entry(const FileFormat& f, const std::string& job);
// Whether the word names a format that the job reads or writes.
bool format_known(const std::string& word, const std::string& job);
// The files a save job ("W_C", "T_C") writes in the format `word` for the chosen path and the
// option letters, with what each will hold (core::hooks.write_targets).
std::vector<core::WriteTarget> write_targets(const std::string& job, const std::string& word, const std::string& path,
                                             const std::string& opts);

}   // namespace formats
