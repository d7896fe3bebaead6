// The track file jobs of the job runner: "T_O" reads a track file into the track point table
// (D_T_Lesen_click, the points are appended), "T_C" writes the table or its marked section
// (D_T_Schreiben, option "B" = marked section only, "A" = append a block to the file). Both take
// the path from core::selfil_name and the format word from core::track_fmt. The own binary file
// (".t", format word "Track") is built here; other formats register their branches.
//
// The map panel is reached through the hooks below; without them the jobs work on the tables
// alone (the title is then kept here).
#pragma once

#include "formats/trackfile.h"
#include "formats/wpjobs.h"

#include "formats/textout.h"

#include <functional>
#include <string>

namespace formats {

void track_jobs_register();

void D_T_Lesen_click();
void D_T_Schreiben(const std::string& options);

// ---- the map panel ---------------------------------------------------------------------------

// The file formats' calls to the map panel above them, one member each; trackjobs_reset()
// empties them with the rest of the track jobs' state.
struct Hooks {
    // The panel's track title field (`track_titel`): read by the writers, set by the readers
    // (which also make it visible).
    std::function<std::string()> track_titel_get;
    std::function<void(const std::string&)> track_titel_set;
    // The panel after a track was read (mode 0 from a file, 1 from the receiver), once the table
    // and the marked section (0 .. 0) are final: the track display box checked when the table
    // holds points, else cleared; the point scroll bar's maximum = core::track_anz; landscape box
    // grey when the automatic orientation box is checked; sheet button 1 and the all-sheets box
    // hidden; with the map window open the point marker removed and the marked section shown
    // (mark_bereich with `mode`); after a file read also track edit mode ended (edit frame
    // hidden, hand drawing off, Edit Track popup menus hidden).
    std::function<void(int mode)> track_read_done;
};
inline Hooks hooks;

// The track title: the panel's field, or without the panel the text the track jobs keep.
std::string track_titel();
void track_titel_set(const std::string& t);

// ---- the frame the branches share ------------------------------------------------------------

struct TrackReadJob {
    bool had_track = false;   // the table held points when the job began (an append)
    int saved_datum = -1;     // datum and position format box indexes at the start
    int saved_posform = -1;
    int count = 0;   // points read
    long long file_len = 0;
    bool reached_end = true;   // false after a wrong head or version: no pause on point 0
    JobPointer pointer;
    // After each point: at most once a second the bar (by the byte position), text 2410 and
    // pending events; true when the user cancelled (the caller shows text 2420).
    bool progress(long long pos, int n);
    // End of a branch: text 2410 with the count in the progress window, normal pointer.
    void branch_end();
};

struct TrackWriteJob {
    std::string options;   // the option letters after "T_C"
    int saved_datum = -1;
    int saved_posform = -1;
    int from = 0, to = -1;   // the range written
    int count = 0;
    int unwritable = 0;   // points the branch could not write (counted by it, left out of the file)
    bool aborted = false;
    // Set by a branch that left points out: the message shown once the file is in place; the job
    // then leaves no "OK".
    std::string shortfall;
    JobPointer pointer;
    // After point i: at most once a second and at the last point the bar, text 2490 and pending
    // events; true when the user cancelled (text 2500 has been shown).
    bool progress(int i);
    // The range is the whole track: only a save of every point counts as the track saved; the
    // marked section alone leaves it unsaved, so that the questions before exit and before the
    // track is replaced still ask.
    bool whole() const;
    // Writes `bytes` to the chosen file atomically; once it is in place text 2490 in the report
    // line and, for the whole track, "OK" in the job label; a failed write shows text 2505 and
    // leaves the old file. A cancelled job writes nothing, reports text 2500 and leaves no "OK";
    // with a shortfall the file is written, the shortfall shown and no "OK" left. True when the
    // file was written.
    bool finish(const std::string& bytes);
    // The same for a text handed to its file piece by piece as it was made.
    bool finish(TextOut& out);
};

// A replacing read (the open command without adding): the command puts here what empties the
// track, and the read runs it when the file gives its first point, so that a read that stops
// before (a foreign or damaged file, a cancelled question) leaves the track as it was, with its
// changed mark. The command clears it after the job; still set then, nothing was replaced.
inline std::function<void()> track_replace_pending;
// Empties the track now for a replacing read: the job goes on as a read into an empty track.
void track_replace_now(TrackReadJob& job);

using TrackReadBranch = std::function<void(TrackReadJob&)>;
using TrackWriteBranch = std::function<void(TrackWriteJob&)>;
void track_read_branch_set(const std::string& word, TrackReadBranch fn);
void track_write_branch_set(const std::string& word, TrackWriteBranch fn);

// Appends a point to the table (its drawing cache cleared); false when the table is full.
bool track_append(const TrackPoint& p);
// The closing steps of a read (also used by the receiver's track download with mode 1 for the
// panel): pause on point 0 (when `pause_first`), the marked section 0 .. 0, the panel hook.
void track_read_closing(int mode, bool pause_first);

// The own binary branches.
void track_binary_read(TrackReadJob& job);
void track_binary_write(TrackWriteJob& job);

// Back to the state at program start: branches of other formats kept, hooks and title cleared.
void trackjobs_reset();

}   // namespace formats
