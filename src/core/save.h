// The save commands of the waypoint list and of the track, and the backup copies of the own
// files. The commands decide whether the file dialog is needed, prepare the backup and run the
// file job through the job runner ("W_C" / "T_C" with the dialog's option letters); the job
// writes the file atomically and leaves "OK" in the job label when the whole list (or the whole
// track) went into it.
#pragma once

#include "core/hooks.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class AtomicFile;
enum class SaveFail;
}   // namespace platform

namespace core {

inline std::string wp_fmt;       // format word of the waypoint file ("Waypoints" for the own one)
inline std::string track_file;   // path of the current track's file
inline std::string track_fmt;    // format word of the track file
// The path handed to the file dialog and returned by it (empty after Cancel; a folder and
// several names joined by "|" when the dialog returned several files, SelfilChoice::several);
// the file the job writes.
inline std::string selfil_name;

// The files a path of the file dialog stands for; every place that takes such a path apart
// (the dialog's typed name, its recent list, the save of several files) asks here. A path is one
// file whatever characters its names hold ("|" included), unless it is several names joined by
// "|": where it is no file as a whole and its parts, joined back where a name holds "|", name
// several existing files (the first a path, the others names in its folder or whole paths); or,
// where that fails, when the system's dialog returned several files (`several_chosen`) or the
// path's folder is missing: then each part is a name.
std::vector<std::string> selfil_files(const std::string& path, bool several_chosen = false);

// A recent file of [Main] ("Last_W0" .. "Last_K7"): the path, "|" and the format text. The
// format follows the last "|", so that a "|" in a file or folder name stays in the path.
struct RecentEntry {
    std::string path, format;
};
RecentEntry recent_entry(std::string_view entry);

// The file dialog and the file name labels are hooks in core/hooks.h (hooks.selfil_show,
// hooks.wayp_filnam, hooks.track_filnam).

// Saves the waypoint list with its routes: mode 1 under a new name (the dialog always), 0 where
// it came from (the dialog only when there is no file yet). True when the whole list was written
// to one file, or to every file of a several-files save; false after Cancel, a failed backup, a
// write that did not complete (the old file is then as it was) or a save of a part of the list.
bool Wayp_Datei_Speichern(int mode);
// The same for the track ("T_C"); the marked section alone is a part of the track.
bool track_datei_speichern(int mode);

// Clears the way for writing `path`; true when the write may go on. The old file stays in place
// until the job replaces it whole. With backup_on, an own ".wp" or ".t" file is copied to the
// backup name (path & "b", "B" after an upper-case extension): the copy is written whole now and
// put in place by the job's commit, after the new file is whole on the disk and before it
// replaces the old one (platform::backup_prepare); a failed or cancelled write changes nothing.
// A backup that cannot be made stops the save here, with its reason, before anything changed.
bool file_backup(const std::string& path);

// A file written beside another (the partner of a pair, a backup copy) is named from it: `ext`
// spelled as `model` (the other file's extension) is, letter by letter in upper or lower case.
std::string spelt_like(std::string ext, std::string_view model);
// `path`, unless no file of that name is there and files of its folder differ from it only in the
// case of its last `tail` characters (the other spelling of an extension; of the whole name when
// `tail` is not less than its length): the first of them by name. So a save writes the file beside
// the list's file that is there, and never makes a new one beside other spellings of its name
// (file names are case-sensitive); the save's questions name the file it would replace.
std::string companion_on_disk(const std::string& path, size_t tail);

// Files read only in part (a read that stopped at damage, a block too new, a full table, a cancel,
// or a block the user declined): saving over one would replace what was not read, so a save to it
// asks first (text 8601). A read marks its file at the start as whole and, when it stops short, as
// read in part; a completed save to a file marks it as whole again.
void file_read_partly(const std::string& path);
void file_read_whole(const std::string& path);
bool file_is_partial(const std::string& path);

// What a file holds as far as the program knows it: the kinds of records a read took from it or
// found in it, and, once a save has replaced it, what that save wrote. A save that would write
// into a file less than it holds (routes into a format without routes, the track alone into a
// file that also held waypoints) asks first (text 9361), as does a save that would replace a
// file that the list (or the track) was not read from and the user did not name in the file
// dialog (text 9360: a file written beside the chosen one). No to the chosen file acts as No to
// a file read in part (text 8601); No to a file beside it leaves that file out of the save.
enum : unsigned { held_waypoints = 1, held_routes = 2, held_track = 4 };
// A read found these kinds in `path` (added to what is known of it).
void file_holds(const std::string& path, unsigned kinds);
// A read that took records from `path` into the list: a replacing read makes it the list's one
// file read; an added file joins the files of the list.
void list_file_taken(const std::string& path, bool replacing);

// The file a read job is taking in (empty outside one; the read jobs set it for their run).
inline std::string file_reading;
// A box that tells of something the read does not take from its file (lines skipped, route
// points without their waypoint, routes removed or cut short, a full table, a read stopped at
// damage): shown, and the file being read, if any, marked read in part, so that no plain save
// replaces it without asking. Every such box of the readers and of the tables' checks they run
// goes through here. Returns the box's answer.
int read_loss_box(const std::string& text, int style);

// What the last read job took from its file: true when it took records (waypoints, routes or
// track points), false when the file could not be read, was refused or gave nothing before the
// read ended. The read jobs set it at their end.
inline bool read_took = false;

// The file dialog's recent files of a kind ("W", "T": [Main] "Last_W0".."Last_W7"), put back as
// they were unless the command that showed the dialog used the file chosen: a save placed it, a
// read took records from it. A file that was not saved or read is not proposed as a last file.
class RecentKeep {
public:
    explicit RecentKeep(const char* kind);
    RecentKeep(const RecentKeep&) = delete;
    RecentKeep& operator=(const RecentKeep&) = delete;
    ~RecentKeep();
    bool used = false;

private:
    std::string key(int i) const;
    const char* kind_;
    std::array<std::string, 8> was_;
};

// The list's (or the track's) file name and format word as they were before an open command
// chose another file: the command makes one right before its read job; once the job is over,
// a read that took nothing from the chosen file puts both back (and runs `back` for the name's
// label), so that a save never writes the chosen file in the format of a read that failed.
class OpenedFileKeep {
public:
    OpenedFileKeep(std::string& file, std::string& fmt, std::string file_was, std::string fmt_was,
                   std::function<void()> back);
    OpenedFileKeep(const OpenedFileKeep&) = delete;
    OpenedFileKeep& operator=(const OpenedFileKeep&) = delete;
    ~OpenedFileKeep();

private:
    std::string &file_, &fmt_;
    std::string file_was_, fmt_was_;
    std::function<void()> back_;
};

// The ends of a file write job. The job window's report line (the progress window, which stays
// after the job) tells what came of it: the counts only once the file is in place, else why not.
// write_placed: the file is in place; `counts` (text 2580 or 2490) goes to the report line and
// write_file_placed is set, whether the save counts as complete ("OK") or not. `left_out` says
// what of the list the file does not hold and why (empty when it holds all): it follows the
// counts in the report line and is kept in write_left_out.
void write_placed(const std::string& counts, const std::string& left_out = "");
// write_cancelled: the user stopped the save before the file was replaced; text 2500.
void write_cancelled();
// What is told after a file write `f` to `path` failed, naming the file: it is read-only (text
// 8600), its backup could not be put in place (1520 with the reason, 9707), it is no regular file
// (9368, 9700, 9701), or it could not be written (text 2505 with the reason where the system gave
// one: a read-only folder, no space left, a name too long); either way it is unchanged.
std::string write_failed_text(const platform::AtomicFile& f, const std::string& path);
// The critical box with write_failed_text; the same text goes to the report line.
void write_failed_box(const platform::AtomicFile& f, const std::string& path);
// The reason line of a failed save ("Reason: the folder is read-only."), empty where none is known.
std::string save_fail_reason(platform::SaveFail why);

// Set by write_placed; the save commands clear it before each write job. A file in place keeps
// the backup made for it also where the job leaves no "OK" (a save of a part of the list to the
// own file, which does not count as the list saved).
inline bool write_file_placed = false;
inline std::string write_left_out;   // what the last placed file lacks (write_placed)
// What the file of the last waypoint save lacks when that save wrote a file but does not count
// as the list saved; empty otherwise.
inline std::string save_left_out;

// A "not saved" text (1050) with the reason when the save wrote a file that lacks part of the list.
std::string not_saved_text(int number);

// Back to the start: no files, no pending backup, hooks empty.
void save_reset();

}   // namespace core
