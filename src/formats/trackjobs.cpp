#include "formats/trackjobs.h"

#include "core/progress.h"
#include "core/globals.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/save.h"
#include "formats/format_table.h"
#include "formats/listwin.h"
#include "core/track.h"
#include "geo/possible.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <limits>
#include <map>

namespace formats {

namespace {

double g_progress_last = -1e18;
std::string g_titel;   // the title while no panel is there

std::map<std::string, TrackReadBranch>& read_branches()
{
    static std::map<std::string, TrackReadBranch> m;
    return m;
}

std::map<std::string, TrackWriteBranch>& write_branches()
{
    static std::map<std::string, TrackWriteBranch> m;
    return m;
}

// Runs the branch of core::track_fmt; false for a word that names no format (text 2480 shown).
template <class Job>
bool run_branch(Job& job, void (*own)(Job&), const std::map<std::string, std::function<void(Job&)>>& branches)
{
    const std::string word = core::track_fmt;
    auto it = branches.find(word);
    if (word == "Track") {
        own(job);
    } else if (it != branches.end()) {
        it->second(job);
    } else if (format_known(word, "T_O") || format_known(word, "T_C")) {
        read_stop_note();   // nothing read, and said
        platform::msgbox(core::lang_text(2485, word), platform::vbCritical);
    } else {
        read_stop_note();
        platform::msgbox(core::lang_text(2480, job_path_text(core::selfil_name)), platform::vbCritical);
        return false;
    }
    return true;
}

bool has(const std::string& s, char c) { return s.find(c) != std::string::npos; }

}   // namespace

// ---- title -------------------------------------------------------------------------------------

std::string track_titel() { return hooks.track_titel_get ? hooks.track_titel_get() : g_titel; }

void track_titel_set(const std::string& t)
{
    g_titel = t;
    if (hooks.track_titel_set) hooks.track_titel_set(t);
}

// ---- reading -----------------------------------------------------------------------------------

bool TrackReadJob::progress(long long pos, int n)
{
    count = n;
    double now = platform::mono_seconds();
    if (now - g_progress_last < 1.0) return false;
    g_progress_last = now;
    if (file_len > 0) job_bar(double(pos) / double(file_len));
    if (count > 1) core::job_window().status(core::lang_text(core::count_text(core::track_read_texts, count), count));
    platform::do_events();
    return core::op_abort;
}

void TrackReadJob::branch_end()
{
    core::job_window().report(core::lang_text(core::count_text(core::track_read_texts, count), count));
    pointer.busy(false);
}

bool track_append(const TrackPoint& p)
{
    if (core::track_full()) return false;
    const int i = core::track_anz + 1;
    // room for the whole table at once: the points are not moved again as the read goes on
    if (core::track_pts.capacity() < size_t(core::track_max_index) + 1)
        core::track_pts.reserve(size_t(core::track_max_index) + 1);
    if (core::track_pts.size() == size_t(i)) {
        core::track_pts.emplace_back();
    } else {
        core::track_pts.resize(size_t(i + 1));
        core::track_pts[size_t(i)] = core::track_rec{};
    }
    core::track_rec& r = core::track_pts[size_t(i)];
    r.pos = core::pos_rec{p.lat, p.lon};
    r.time = p.time;
    r.pause = p.pause;
    r.section_col = p.section_col;
    r.text = p.text;
    r.alt = p.alt;
    core::track_anz = i;
    return true;
}

void track_read_closing(int mode, bool pause_first)
{
    if (pause_first && core::track_anz >= 0) core::track_pts[0].pause = true;
    core::track_resize(core::track_anz);   // the point scroll bar follows the table
    core::track_replaced();                // read or received points: the undo copy is stale
    core::track_sel_from = 0;
    core::track_sel_to = 0;
    if (hooks.track_read_done) hooks.track_read_done(mode);
}

void track_binary_read(TrackReadJob& job)
{
    const std::string name = job_path_text(core::selfil_name);
    std::optional<std::string> data = platform::read_file(core::selfil_name);
    if (!data) vb::raise(vb::errFileNotFound);
    const std::string& bytes = *data;

    job.file_len = (long long)bytes.size();
    job.pointer.busy(true);
    core::job_window().status("");
    // a replacing read takes the whole table once the file gives its first point
    TrackRead r = track_read(bytes, core::track_max_index - (track_replace_pending ? -1 : core::track_anz),
                             [&](size_t pos, int n) { return job.progress((long long)pos, n); });
    if (r.status != TrackStatus::End) core::file_read_partly(core::selfil_name);
    if (!r.head_ok) {
        job.pointer.busy(false);
        job.reached_end = false;
        if (r.status == TrackStatus::Foreign) read_stop_box(core::lang_text(2380, name), platform::vbCritical);
        else if (r.status == TrackStatus::TooNew) read_stop_box(core::lang_text(2390, name), platform::vbExclamation);
        else read_stop_box(core::lang_text(2430, name), platform::vbCritical);
        return;
    }
    // a file without points leaves the track as it was, its title too (replaced or added to)
    if (!r.points.empty()) {
        track_replace_now(job);
        std::string title = job.had_track ? title_join(track_titel(), r.title) : r.title;
        if (vb::trim(title).empty()) title = core::lang_text(1330);
        track_titel_set(title);
    }

    for (const TrackPoint& p : r.points)
        if (!track_append(p)) {
            core::file_read_partly(core::selfil_name);
            break;
        }
    job.count = int(r.points.size());
    job.pointer.busy(false);
    switch (r.status) {
    case TrackStatus::Full: read_stop_box(core::lang_text(2400), platform::vbCritical); break;
    case TrackStatus::Cancelled: core::read_loss_box(core::lang_text(2420), platform::vbCritical); break;
    case TrackStatus::Damaged: read_stop_box(core::lang_text(2430, name), platform::vbCritical); break;
    case TrackStatus::TooNew: read_stop_box(core::lang_text(2390, name), platform::vbExclamation); break;
    default: break;
    }
    job.branch_end();
}

void track_replace_now(TrackReadJob& job)
{
    if (!track_replace_pending) return;   // no replacing read, or replaced already
    std::function<void()> replace = std::move(track_replace_pending);
    track_replace_pending = nullptr;
    replace();
    job.had_track = false;
}

void D_T_Lesen_click()
{
    TrackReadJob job;
    const bool replacing = bool(track_replace_pending);
    const unsigned long stops = read_stops();
    try {
        core::file_read_whole(core::selfil_name);
        core::file_reading = core::selfil_name;
        job.had_track = core::track_anz >= 0 && !replacing;
        ListWindow& lw = list_window();
        job.saved_datum = lw.datum_index();
        job.saved_posform = lw.posform_index();
        if (core::track_anz < 0) core::track_resize(-1);
        run_branch(job, track_binary_read, read_branches());
    } catch (const std::exception& e) {
        job.reached_end = false;
        if (!job_file_missing(e, core::selfil_name)) {
            core::file_read_partly(core::selfil_name);
            job_report(e, "D_T_Lesen_click");
        }
    }
    core::file_reading.clear();
    job.pointer.busy(false);
    core::read_took = job.count > 0 || (replacing && !track_replace_pending);
    if (job.count > 0) core::file_holds(core::selfil_name, core::held_track);
    job_file_untaken(core::selfil_name, 9367, stops);
    // a replacing read that took nothing has left the track as it was: nothing to close
    if (!(replacing && track_replace_pending)) track_read_closing(0, job.reached_end);
}

// ---- writing -----------------------------------------------------------------------------------

bool TrackWriteJob::progress(int i)
{
    double now = platform::mono_seconds();
    if (now - g_progress_last < 1.0 && i != to) return false;
    g_progress_last = now;
    if (to > from) job_bar(double(count) / double(to - from));
    if (i > 1) core::job_window().status(core::lang_text(core::count_text(core::track_written_texts, count), count));
    platform::do_events();
    if (!core::op_abort) return false;
    core::job_window().status("");   // nothing of the count reaches the file
    platform::msgbox(core::lang_text(2500), platform::vbCritical);
    aborted = true;
    return true;
}

bool TrackWriteJob::whole() const { return from <= 0 && to >= core::track_anz && !aborted && !core::op_abort; }

bool TrackWriteJob::finish(const std::string& bytes)
{
    pointer.busy(false);
    if (aborted || core::op_abort) {   // a cancelled save leaves the old file as it was
        core::write_cancelled();
        return false;
    }
    platform::AtomicFile f(core::selfil_name);
    if (!f.write(bytes) || !f.commit()) {
        core::write_failed_box(f, core::selfil_name);
        return false;
    }
    core::write_placed(core::lang_text(core::count_text(core::track_written_texts, count), count));
    if (!shortfall.empty()) {
        platform::msgbox(shortfall, platform::vbExclamation);
        return true;
    }
    if (whole()) core::job_window().set_result("OK");
    return true;
}

bool TrackWriteJob::finish(TextOut& out)
{
    pointer.busy(false);
    if (aborted || core::op_abort) {   // the temporary file goes with `out`
        core::write_cancelled();
        return false;
    }
    if (!out.keep()) return false;
    core::write_placed(core::lang_text(core::count_text(core::track_written_texts, count), count));
    if (!shortfall.empty()) {
        platform::msgbox(shortfall, platform::vbExclamation);
        return true;
    }
    if (whole()) core::job_window().set_result("OK");
    return true;
}

void track_binary_write(TrackWriteJob& job)
{
    // An appended block goes to the end of the file as it is; any other save starts the file
    // anew (the save command has already kept the old file as a backup where wanted).
    std::string out;
    if (has(job.options, 'A')) {
        if (auto old = platform::read_file(core::selfil_name)) out = std::move(*old);
    }
    const size_t old_size = out.size();
    out += out.empty() ? track_head_bytes(track_titel()) : track_block_bytes();
    core::job_window().status("");
    job.pointer.busy(true);
    // A point whose position is no place would make the reader refuse the file from there on: it
    // is left out and counted, and a pause or section start it carried passes to the next point
    // written, so the segments stay apart.
    bool pause_due = false;
    int16_t section_due = 0;
    for (int i = job.from; i <= job.to; ++i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        if (!geo::pos_possible(r.pos)) {
            ++job.unwritable;
            pause_due = pause_due || r.pause;
            if (section_due == 0) section_due = r.section_col;
            if (job.progress(i)) break;
            continue;
        }
        ++job.count;
        TrackPoint p;
        p.lat = r.pos.lat;
        p.lon = r.pos.lon;
        p.time = r.time;
        p.pause = r.pause || pause_due;
        p.section_col = r.section_col != 0 ? r.section_col : section_due;
        p.text = r.text;
        p.alt = r.alt;
        pause_due = false;
        section_due = 0;
        out += track_point_bytes(p);
        if (job.progress(i)) break;
    }
    // A block goes only behind a file that reads to its end in a layout that takes blocks (one
    // an older program wrote reads no block letters): the whole file must read back with every
    // point of the file and of the block, or nothing is written.
    if (old_size > 0 && !job.aborted && !core::op_abort) {
        const int room = std::numeric_limits<int>::max();
        const TrackRead before = track_read(std::string_view(out).substr(0, old_size), room);
        const TrackRead after = track_read(out, room);
        if (before.status != TrackStatus::End || after.status != TrackStatus::End ||
            after.points.size() != before.points.size() + size_t(job.count)) {
            job.pointer.busy(false);
            platform::msgbox(core::lang_text(9160, job_path_text(core::selfil_name)), platform::vbCritical);
            return;
        }
    }
    if (job.unwritable > 0) job.shortfall = core::lang_text(core::count_text(core::tp_beyond_pole_texts, job.unwritable), job.unwritable, job_path_text(core::selfil_name));
    // a file that lacks points does not hold the track: it stays changed
    if (job.finish(out) && job.whole() && job.unwritable == 0) core::track_changed = false;
}

void D_T_Schreiben(const std::string& options)
{
    TrackWriteJob job;
    job.options = options;
    try {
        ListWindow& lw = list_window();
        job.saved_datum = lw.datum_index();
        job.saved_posform = lw.posform_index();
        // the range within the table, whatever the marked section holds
        int last = std::min(core::track_anz, int(core::track_pts.size()) - 1);
        if (has(options, 'B')) {
            job.from = std::max(core::track_sel_from, 0);
            job.to = std::min(core::track_sel_to, last);
        } else {
            job.from = 0;
            job.to = last;
        }
        run_branch(job, track_binary_write, write_branches());
    } catch (const std::exception& e) {
        job_report(e, "D_T_Schreiben");
    }
    job.pointer.busy(false);
}

// ---- registration ------------------------------------------------------------------------------

void track_read_branch_set(const std::string& word, TrackReadBranch fn) { read_branches()[word] = std::move(fn); }
void track_write_branch_set(const std::string& word, TrackWriteBranch fn) { write_branches()[word] = std::move(fn); }

void track_jobs_register()
{
    core::job_register("T_O", [](const std::string&) { D_T_Lesen_click(); });
    core::job_register("T_C", [](const std::string& opts) { D_T_Schreiben(opts); });
}

void trackjobs_reset()
{
    g_progress_last = -1e18;
    track_replace_pending = nullptr;
    g_titel.clear();
    hooks = Hooks{};
}

}   // namespace formats
