// The waypoint file jobs of the job runner: "W_O" reads a waypoint and route file into the list
// (D_W_Lesen), "W_C" writes the list into one (D_W_Schreiben). Both take the path from
// core::selfil_name and the format word from core::wp_fmt, as the file dialog and the open and
// save commands leave them. Each format has its branch; the own binary file (".wp", format word
// "Waypoints") is built here, the other formats register their branches when they exist.
#pragma once

#include "core/wayp_box.h"
#include "core/waypoints.h"

#include <exception>
#include <functional>
#include <string>

namespace formats {

// Registers D_W_Lesen and D_W_Schreiben with the job runner under "W_O" and "W_C".
void wp_jobs_register();

void D_W_Lesen();
void D_W_Schreiben(const std::string& options);

// ---- helpers of every file job (waypoints and track) -------------------------------------------

// The path as message texts carry it (paths are native, texts Windows-1252).
std::string job_path_text(const std::string& p);
// The job window's progress bar at `share` (0..1) of its width.
void job_bar(double share);
// Reports a run-time error of a job ("<text> in <proc>"), except the cancelled system file dialog.
void job_report(const std::exception& e, const char* proc);
// A read job's file that cannot be opened (a name typed in the file dialog that names no file):
// the message names the file and its folder (text 1010, or 8840 for a file that is there but
// cannot be read) in place of the error's; true when `e` was that.
bool job_file_missing(const std::exception& e, const std::string& path);
// A box that says the read ends here and takes no more of its file (a file not of the format or
// damaged, of a newer version, of a format not available, a file that cannot be read, a full
// table): shown
// through core::read_loss_box and counted (read_stops), so that a read that took nothing does not
// say so a second time. Returns the box's answer.
int read_stop_box(const std::string& text, int style);
// Counts a box shown otherwise that says the read ends (a format the program cannot read, a
// file that cannot be opened), or a read the user ended by a question's Cancel, as told.
void read_stop_note();
// How many such ends were told so far.
unsigned long read_stops();
// The end of a read job that took nothing from its file (core::read_took false: refused, failed,
// cancelled before the first record): the file, when it is there, counts as read in part, so
// that no plain save replaces it without asking, and text `nothing_text` tells that nothing was
// taken from the file, whatever notices came before, unless a box since the job began (`stops`,
// read_stops() then) has already said that the read ended there.
void job_file_untaken(const std::string& path, int nothing_text, unsigned long stops);

// ---- the frame the branches share ------------------------------------------------------------

// The hourglass pointer of a job: on and off as the job's steps say, off at the latest when the
// job ends (whatever other holders of the pointer do meanwhile).
class JobPointer {
public:
    JobPointer() = default;
    JobPointer(const JobPointer&) = delete;
    JobPointer& operator=(const JobPointer&) = delete;
    ~JobPointer() { busy(false); }
    void busy(bool on);
private:
    bool on_ = false;
};

// State of one reading job, handed to its branch.
struct WpReadJob {
    bool had_list = false;   // the list held waypoints when the job began (an append)
    int saved_datum = -1;    // datum and position format box indexes at the start
    int saved_posform = -1;
    int wp_count = 0;         // records inserted
    int rou_count = 0;        // routes read
    long long file_len = 0;   // for the progress bar
    JobPointer pointer;
    // The main list's lines are appended while the job reads and put in order once: at the
    // branch's end, before a question and when the read stops.
    core::WaypListBox::Batch list_order{core::wayp_box};
    // After each record: at most once a second the bar (by the byte position), text 2530 and
    // pending events; true when the user cancelled (text 2420 has been shown).
    bool progress(long long pos);
    // Shows the bar and the counts and puts the list in order at once (before a question).
    void progress_now(long long pos);
    // The end of a branch: text 2530 in the progress window, the insertion batch closed with
    // `end_mode` (1 own files, 2 foreign formats) and its summary shown, line 0 current.
    void branch_end(int end_mode);
    // Inserts one record counted in wp_count (wayp_einfueg with `mode`). False when the table is
    // full: the record is not counted, the message says how many of the file's waypoints were
    // taken (text 9303), the file counts as read in part, and the branch ends its read there.
    bool insert(core::wp_in_rec& rec, int mode);
    bool table_full = false;
};

// State of one writing job.
struct WpWriteJob {
    std::string options;   // the option letters after "W_C"
    int saved_datum = -1;
    int saved_posform = -1;
    int wp_count = 0;
    int rou_count = 0;
    bool aborted = false;
    // Set by a branch that had to leave records out of the file (points its format cannot hold):
    // the message shown once the file is in place; the job then leaves no "OK", as the file does
    // not hold the whole list.
    std::string shortfall;
    JobPointer pointer;
    // Whether the waypoint on list line `line` (table index k) is to be written.
    bool wp_chosen(int line, int k) const;
    // Whether route i is to be written (options "R", and "RM" for the dialog's choice).
    bool route_chosen(int i) const;
    // After list line `line` of `last`: at most once a second (and at the last line) the bar,
    // text 2570 and pending events; true when the user cancelled (text 2500 has been shown).
    bool progress(int line, int last);
    // The whole list went into the file: every waypoint and every route it holds. Only such a
    // save counts as the list saved ("OK" in the job label); the marked waypoints only, the
    // chosen routes only, or a format that holds no routes leave the list unsaved, so that the
    // questions before exit, a new list and open still ask.
    bool complete() const;
    // What of the list is not in the file `path`, and why (text 9430 and a line per kind: marked
    // waypoints only, chosen routes only, a format that holds no routes); empty when the file
    // holds the whole list, or when the save added a block to a file (said by the save command).
    std::string left_out(const std::string& path) const;
    bool routes_taken = false;             // the format's writer went through the chosen routes
    std::vector<std::string> route_keys;   // keys of the chosen routes, sorted, unique
};

// A replacing read (the open command without adding): the command puts here what empties the
// list, and the read runs it when the file gives its first record, so that a read that stops
// before (a damaged or foreign file, a cancelled question) leaves the old list as it was, with
// its changed mark. The command clears it after the job; still set then, nothing was replaced.
inline std::function<void()> wp_replace_pending;
// Empties the list now for a replacing read: the job goes on as a read into an empty list.
void wp_replace_now(WpReadJob& job);
// True when the route core::rou_add has just appended (the table's last) holds a point: a route
// none of whose points the list holds is no route taken (the table's check removes it).
bool route_kept();

// The common end of the reading job after a branch that ended normally: the route table
// tidied, the counts shown, the list sorted again (unless unsorted), the map's route list.
// A branch calls it after branch_end(); a branch that stops early (wrong header) does not.
void wp_read_common_end();

using WpReadBranch = std::function<void(WpReadJob&)>;
using WpWriteBranch = std::function<void(WpWriteJob&)>;
// A format branch for the format word; replaces an earlier one.
void wp_read_branch_set(const std::string& word, WpReadBranch fn);
void wp_write_branch_set(const std::string& word, WpWriteBranch fn);

// Back to the state at program start.
void wpjobs_reset();

// The own binary branches.
void wp_binary_read(WpReadJob& job);
void wp_binary_write(WpWriteJob& job);

}   // namespace formats
