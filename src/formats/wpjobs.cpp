#include "formats/wpjobs.h"

#include "core/progress.h"
#include "core/save.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/tokenizer.h"
#include "core/timezones.h"
#include "formats/format_table.h"
#include "formats/listwin.h"
#include "formats/selfil.h"
#include "formats/wpfile.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace formats {

namespace {

// Time of the last progress update (the job window's clock, so that tests can drive it).
double g_progress_last = -1e18;

std::map<std::string, WpReadBranch>& read_branches()
{
    static std::map<std::string, WpReadBranch> m;
    return m;
}

std::map<std::string, WpWriteBranch>& write_branches()
{
    static std::map<std::string, WpWriteBranch> m;
    return m;
}

// Runs the branch of the format word in wp_fmt: the own binary file, a registered branch, or the
// report that the format is not there yet. False for a word that names no format (text 2480).
template <class Job>
bool run_branch(Job& job, void (*own)(Job&), const std::map<std::string, std::function<void(Job&)>>& branches,
                const char* code)
{
    const std::string word = core::wp_fmt;
    auto it = branches.find(word);
    if (word == "Waypoints") {
        own(job);
    } else if (it != branches.end()) {
        it->second(job);
    } else if (format_known(word, code)) {
        read_stop_note();   // nothing read, and said
        platform::msgbox(core::lang_text(2485, word), platform::vbCritical);
    } else {
        read_stop_note();
        platform::msgbox(core::lang_text(2480, job_path_text(core::selfil_name)), platform::vbCritical);
        return false;
    }
    return true;
}

bool due()
{
    double now = platform::mono_seconds();
    if (now - g_progress_last < 1.0) return false;
    g_progress_last = now;
    return true;
}

// The key a route token stands for, as rou_add pads it (6 characters, or 10 for "@" keys).
std::string key_of_token(const std::string& token)
{
    std::string t = vb::trim(token);
    return t.size() <= 6 ? core::pad_right(t, 6) : t.size() < 10 ? core::pad_right(t, 10) : t;
}

}   // namespace

// ---- helpers of every file job -----------------------------------------------------------------

std::string job_path_text(const std::string& p) { return platform::utf8_to_1252(p); }

void job_bar(double share) { core::job_window().bar(share); }

void job_report(const std::exception& e, const char* proc)
{
    auto* ve = dynamic_cast<const vb::Error*>(&e);
    if (ve && ve->number() == 32755) return;
    platform::report_error(e, proc);
}

bool job_file_missing(const std::exception& e, const std::string& path)
{
    auto* ve = dynamic_cast<const vb::Error*>(&e);
    if (!ve || ve->number() != vb::errFileNotFound) return false;
    std::error_code ec;
    const std::filesystem::path p(path);
    const bool there = std::filesystem::exists(p, ec);
    const std::string folder = job_path_text(p.parent_path().string());
    if (there) read_stop_note();   // the file that cannot be read: nothing taken, and said
    platform::msgbox(core::lang_text(there ? 8840 : 1010, job_path_text(p.filename().string()), folder),
                     platform::vbCritical);
    return true;
}

namespace {
unsigned long g_read_stops = 0;
}

int read_stop_box(const std::string& text, int style)
{
    ++g_read_stops;
    return core::read_loss_box(text, style);
}

void read_stop_note() { ++g_read_stops; }

unsigned long read_stops() { return g_read_stops; }

void job_file_untaken(const std::string& path, int nothing_text, unsigned long stops)
{
    std::error_code ec;
    if (core::read_took || !std::filesystem::exists(std::filesystem::path(path), ec)) return;
    core::file_read_partly(path);
    // a read that took nothing says so, after a notice (a datum, a format) or a line skipped as
    // well; only a box that said the read ended there has told it already
    if (read_stops() == stops)
        platform::msgbox(core::lang_text(nothing_text, job_path_text(path)), platform::vbExclamation);
}

bool route_kept()
{
    return core::rou_anz >= 0 && core::rou_anz < int(core::rou.size()) && !core::rou[core::rou_anz].keys.empty();
}

bool WpReadJob::insert(core::wp_in_rec& rec, int mode)
{
    try {
        core::wayp_einfueg(rec, mode);
        return true;
    } catch (const core::WaypTableFull&) {
        // the table's last index is taken: the insertion changed nothing
    }
    --wp_count;
    table_full = true;
    list_order.end();
    // the box says how many were taken: none is told there too
    read_stop_box(core::lang_text(core::count_text(core::file_wp_taken_full_texts, wp_count), core::wayp_max + 1, wp_count), platform::vbCritical);
    return false;
}

// ---- the main list -----------------------------------------------------------------------------

namespace {

// The list lines: those of the main window, or the table in its own order when there is none.
int lines_count() { return core::main_list.count ? core::main_list_count() : core::wayp_anz + 1; }
int line_item(int line) { return core::main_list.item ? core::main_list_item(line) : line; }

void count_show()
{
    if (core::hooks.wp_count_show) core::hooks.wp_count_show();
}

}   // namespace

// ---- reading frame -----------------------------------------------------------------------------

void JobPointer::busy(bool on)
{
    if (on == on_) return;
    on_ = on;
    platform::set_wait_cursor(on);
}

void WpReadJob::progress_now(long long pos)
{
    g_progress_last = platform::mono_seconds();
    core::wayp_box.settle();
    if (file_len > 0) job_bar(double(pos) / double(file_len));
    if (wp_count > 1)
        core::job_window().status(
            core::lang_text(core::count_text(core::wp_rou_read_texts, wp_count, rou_count), wp_count, rou_count));
    platform::do_events();
}

bool WpReadJob::progress(long long pos)
{
    if (!due()) return false;
    if (file_len > 0) job_bar(double(pos) / double(file_len));
    if (wp_count > 1)
        core::job_window().status(
            core::lang_text(core::count_text(core::wp_rou_read_texts, wp_count, rou_count), wp_count, rou_count));
    platform::do_events();
    if (!core::op_abort) return false;
    core::read_loss_box(core::lang_text(2420), platform::vbCritical);
    return true;
}

void WpReadJob::branch_end(int end_mode)
{
    list_order.end();
    core::JobWindow& p = core::job_window();
    p.report(core::lang_text(core::count_text(core::wp_rou_read_texts, wp_count, rou_count), wp_count, rou_count));
    pointer.busy(false);
    core::wp_in_rec rec;
    core::wayp_einfueg(rec, end_mode);
    if (!rec.comment.empty()) {
        p.report_lines(2);
        p.report2(rec.comment);
    }
    ListWindow& lw = list_window();
    lw.line_current_set(0);
    if (core::wayp_anz >= 0) core::wayp_akt = line_item(0);
    core::wp_select_busy = false;
}

// The common end of every branch that ended normally.
void wp_read_common_end()
{
    ListWindow& lw = list_window();
    core::route_table_check();
    count_show();
    if (lw.sort_text() != core::lang_text(1450) && core::hooks.wayp_sort) {
        core::JobWindow& op = core::job_window();
        std::string keep = op.status_text();
        core::hooks.wayp_sort();
        op.status(keep);
    }
    core::route_list_map_fill();
    core::wp_select_busy = false;
}

void D_W_Lesen()
{
    WpReadJob job;
    struct Closing {
        ~Closing()
        {
            core::wp_select_busy = false;
            core::file_reading.clear();
        }
    } closing;
    const bool replacing = bool(wp_replace_pending);
    const unsigned long stops = read_stops();
    try {
        core::file_read_whole(core::selfil_name);
        core::file_reading = core::selfil_name;
        job.had_list = core::wayp_anz >= 0 && !wp_replace_pending;
        if (core::wayp_anz < 0) core::wayp_changed = false;
        ListWindow& lw = list_window();
        job.saved_datum = lw.datum_index();
        job.saved_posform = lw.posform_index();
        if (!run_branch(job, wp_binary_read, read_branches(), "W_O")) wp_read_common_end();
    } catch (const std::exception& e) {
        core::wayp_insert_reset();
        if (!job_file_missing(e, core::selfil_name)) {
            core::file_read_partly(core::selfil_name);
            job_report(e, "D_W_Lesen");
        }
    }
    // A file added to a filled list makes a list that no file holds yet: it counts as changed,
    // so that the questions before exit and open ask before it is lost.
    if (job.had_list && (job.wp_count > 0 || job.rou_count > 0)) core::wayp_changed = true;
    // What the open command consults before the list takes the file's name and format: a read
    // that failed, was refused or gave nothing leaves them as they were.
    core::read_took = job.wp_count > 0 || job.rou_count > 0 || (replacing && !wp_replace_pending);
    if (core::read_took) {
        core::file_holds(core::selfil_name, (job.wp_count > 0 ? unsigned(core::held_waypoints) : 0u) |
                                                (job.rou_count > 0 ? unsigned(core::held_routes) : 0u));
        core::list_file_taken(core::selfil_name, replacing);
    }
    job_file_untaken(core::selfil_name, 9366, stops);
}

void wp_replace_now(WpReadJob& job)
{
    std::function<void()> replace = std::move(wp_replace_pending);
    wp_replace_pending = nullptr;
    if (replace) replace();
    job.had_list = false;
    core::wayp_changed = false;
}

// ---- the own binary file, reading --------------------------------------------------------------

namespace {

// Ends a read that stopped at a damaged place: what was inserted stays; no summary, no re-sort.
// The insertion's batch is forgotten, so that its counts do not run into the next one's summary.
void read_stop(WpReadJob& job, const std::string& text)
{
    core::file_read_partly(core::selfil_name);
    core::wayp_insert_reset();
    job.list_order.end();
    read_stop_box(text, platform::vbCritical);
    count_show();
}

// The file is damaged here: what was kept before it, counted.
std::string damaged_text(const WpReadJob& job, const std::string& name)
{
    return core::lang_text(core::count_text(core::read_stop_kept_texts, job.wp_count, job.rou_count), name, job.wp_count,
                           job.rou_count);
}

}   // namespace

void wp_binary_read(WpReadJob& job)
{
    ListWindow& lw = list_window();
    const std::string name = job_path_text(core::selfil_name);
    std::optional<std::string> data = platform::read_file(core::selfil_name);
    if (!data) vb::raise(vb::errFileNotFound);
    const std::string& bytes = *data;
    WpReader rd(bytes);
    WpHeader h;
    switch (rd.read_header(h)) {
    case WpHeaderResult::Ok: break;
    case WpHeaderResult::Foreign: read_stop(job, core::lang_text(2520, name)); return;
    case WpHeaderResult::TooNew: read_stop(job, core::lang_text(2390, name)); return;
    case WpHeaderResult::Damaged: read_stop(job, core::lang_text(2430, name)); return;
    }

    // position format and datum of the file: by index in older files, by name from 203 on
    if (h.version < wp_version) {
        int p = h.posform_index, d = h.datum_index;
        if (p >= 4) ++p;
        if (p >= 9 && h.version < 114) ++p;
        if (p >= 10 && h.version < 200) ++p;
        if (p >= 0 && p < lw.posform_count()) lw.posform_select(p);
        if (d >= 0 && d < lw.datum_count()) lw.datum_select(d);
    } else {
        for (int i = 0; i < lw.posform_count(); ++i)
            if (lw.posform_item(i) == h.posform_name) {
                lw.posform_select(i);
                break;
            }
        for (int i = 0; i < lw.datum_count(); ++i)
            if (lw.datum_item(i) == h.datum_name) {
                lw.datum_select(i);
                break;
            }
    }
    // what the head says about the list is taken at the first record, so that a file that
    // gives none leaves the list as it was
    bool list_started = false;
    auto list_start = [&] {
        if (list_started) return;
        list_started = true;
        if (wp_replace_pending) wp_replace_now(job);
        if (!h.has_zone || !core::zone_offset_ok(h.zone)) {
            // a zone whose offset no zone has is refused: the list takes the home zone
            if (h.has_zone) platform::msgbox(core::lang_text(9601, h.zone, core::zone_text), platform::vbExclamation);
            core::zone_list = core::zone_text;
        } else {
            core::zone_list = h.zone;
            if (h.sort_index >= 0 && h.sort_index < lw.sort_count() && !job.had_list) lw.sort_select(h.sort_index);
        }
        lw.zone_caption_set(core::lang_text(1370, core::zone_list));
        if (!job.had_list) {
            core::refp.name = h.refp_name;
            core::refp.pos = core::pos_rec{h.refp_lat, h.refp_lon};
            if (core::hooks.refp_box_set) core::hooks.refp_box_set(core::refp.name.str());
        }
        core::massstab = h.massstab;
        std::string title = job.had_list ? title_join(lw.title(), h.title) : h.title;
        if (vb::trim(title).empty()) title = core::lang_text(1330);
        lw.set_title(title);
    };
    if (!wp_replace_pending) list_start();

    job.pointer.busy(true);
    core::wp_select_busy = true;
    core::job_window().status("");
    job.file_len = (long long)bytes.size();

    std::map<std::string, std::string> renamed;   // old key -> new key, the first rename wins
    for (bool reading = true; reading;) {
        WpWaypoint w;
        WpRoute r;
        switch (rd.next(w, r)) {
        case WpItem::Waypoint: {
            list_start();
            ++job.wp_count;
            core::wp_in_rec rec;
            rec.name = w.name;
            rec.comment = w.comment;
            rec.pos = core::pos_rec{w.lat, w.lon};
            rec.time = w.time;
            rec.prox = w.prox;
            rec.symb_disp = w.symb_disp;
            rec.alt = w.alt;
            const std::string old_key = core::wayp_key(rec.name.str(), w.comment);
            if (!job.insert(rec, job.had_list ? -2 : 0)) {
                reading = false;
                break;
            }
            // stored under another name (and the comment the user gave): routes follow it
            std::string new_key = core::wayp_key(rec.name.str(), rec.comment);
            if (rec.name.str() != w.name && new_key != old_key) renamed.emplace(old_key, new_key);
            break;
        }
        case WpItem::Route: {
            // a route is taken only with a point: one without keys, or one that comes before
            // any waypoint of a replacing read (the new list holds none of its points), is not
            if (r.keys.empty() || wp_replace_pending) {
                if (!r.keys.empty())
                    core::read_loss_box(core::lang_text(1640, vb::trim(r.name),
                                                        vb::trim(vb::replace(r.keys, "$", " "))),
                                        platform::vbCritical);
                core::file_read_partly(core::selfil_name);
                break;
            }
            list_start();
            ++job.rou_count;
            core::rou_rec rr;
            rr.name = r.name;
            rr.colour = r.colour;
            rr.speeds = r.speeds;
            rr.corrections = r.corrections;
            rr.instructions = r.instructions;
            if (renamed.empty()) {
                rr.keys = r.keys;
            } else {
                // whole keys: a 10-character "@" key is renamed as a whole, never as a part
                for (core::Tokens t(r.keys, '$'); !t.empty();) {
                    const std::string token(t.next());
                    if (token.empty()) break;
                    auto f = renamed.find(key_of_token(token));
                    rr.keys += (f != renamed.end() ? f->second : token) + "$";
                }
            }
            core::rou_add(rr);
            if (!route_kept()) --job.rou_count;   // none of its points is in the list
            break;
        }
        case WpItem::Append:
        case WpItem::Update: {
            bool update = bytes[rd.pos() - 1] == 'U';
            job.progress_now((long long)rd.pos());
            int answer = platform::msgbox(core::lang_text(update ? 2550 : 2540),
                                          platform::vbYesNo | platform::vbQuestion);
            if (answer == platform::vbNo) {
                core::file_read_partly(core::selfil_name);   // the declined blocks stay unread
                reading = false;
                break;
            }
            WpHeaderResult v = rd.read_block_version();
            if (v != WpHeaderResult::Ok) {
                read_stop(job, v == WpHeaderResult::TooNew ? core::lang_text(2390, name) : damaged_text(job, name));
                return;
            }
            core::wp_in_rec rec;
            core::wayp_einfueg(rec, update ? -20 : -10);
            job.had_list = true;
            core::wayp_changed = true;
            break;
        }
        case WpItem::End: reading = false; break;
        case WpItem::BadTag: read_stop(job, core::lang_text(2430, name)); return;
        case WpItem::Damaged: read_stop(job, damaged_text(job, name)); return;
        }
        if (reading && job.progress((long long)rd.pos())) {
            core::file_read_partly(core::selfil_name);   // cancelled
            reading = false;
        }
    }
    job.branch_end(1);
    wp_read_common_end();
}

// ---- writing frame -----------------------------------------------------------------------------

namespace {

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}   // namespace

bool WpWriteJob::route_chosen(int i) const
{
    if (!has(options, "R")) return false;
    if (!has(options, "RM")) return true;
    return i < selfil_routes_count() && selfil_route_selected(i);
}

bool WpWriteJob::wp_chosen(int line, int k) const
{
    if (has(options, "W") && !has(options, "WM")) return true;
    if (has(options, "WM") && core::main_list_marked(line)) return true;
    if (has(options, "R") && k >= 0 && k <= core::wayp_anz)
        return std::binary_search(route_keys.begin(), route_keys.end(), core::wayp_name(k));
    return false;
}

bool WpWriteJob::complete() const
{
    return !aborted && !core::op_abort && wp_count >= core::wayp_anz + 1 && rou_count >= core::rou_anz + 1;
}

std::string WpWriteJob::left_out(const std::string& path) const
{
    if (aborted || core::op_abort || has(options, "A") || has(options, "U")) return {};
    std::string lines;
    const int wp_all = core::wayp_anz + 1, rou_all = core::rou_anz + 1;
    if (wp_count < wp_all && (has(options, "WM") || !has(options, "W")))
        lines += core::crlf + core::lang_text(has(options, "WM") ? 9431 : 9432, wp_all - wp_count, wp_all);
    if (rou_count < rou_all) {
        if (has(options, "R") && !routes_taken) lines += core::crlf + core::lang_text(9433, rou_all, core::wp_fmt);
        else if (has(options, "RM")) lines += core::crlf + core::lang_text(9434, rou_all - rou_count, rou_all);
        else if (!has(options, "R")) lines += core::crlf + core::lang_text(9435, rou_all);
    }
    if (lines.empty()) return {};
    return core::lang_text(9430, platform::utf8_to_1252(core::file_name(path))) + lines;
}

bool WpWriteJob::progress(int line, int last)
{
    double now = platform::mono_seconds();
    if (now - g_progress_last < 1.0 && line != last) return false;
    g_progress_last = now;
    if (core::wayp_anz > 0) job_bar(double(line) / double(core::wayp_anz));
    if (wp_count > 1) core::job_window().status(core::lang_text(core::count_text(core::wp_written_texts, wp_count), wp_count));
    platform::do_events();
    if (!core::op_abort) return false;
    core::job_window().status("");   // nothing of the count reaches the file
    platform::msgbox(core::lang_text(2500), platform::vbCritical);
    aborted = true;
    return true;
}

void D_W_Schreiben(const std::string& options)
{
    WpWriteJob job;
    job.options = options;
    try {
        ListWindow& lw = list_window();
        job.saved_datum = lw.datum_index();
        job.saved_posform = lw.posform_index();
        if (has(options, "R")) {
            for (int i = 0; i <= core::rou_anz && i < int(core::rou.size()); ++i) {
                if (!job.route_chosen(i)) continue;
                for (core::Tokens t(core::rou[i].keys, '$'); !t.empty();) {
                    const std::string_view key = t.next();
                    if (key.empty()) break;
                    job.route_keys.emplace_back(key);
                }
            }
            std::sort(job.route_keys.begin(), job.route_keys.end());
            job.route_keys.erase(std::unique(job.route_keys.begin(), job.route_keys.end()), job.route_keys.end());
        }
        run_branch(job, wp_binary_write, write_branches(), "W_C");
    } catch (const std::exception& e) {
        job_report(e, "D_W_Schreiben");
    }
}

// ---- the own binary file, writing ----------------------------------------------------------------

void wp_binary_write(WpWriteJob& job)
{
    ListWindow& lw = list_window();
    const std::string& path = core::selfil_name;
    // An appended block goes to the end of the file as it is; any other save starts the file
    // anew (the save command has already kept the old file as a backup where wanted).
    std::string out;
    bool append = has(job.options, "A") || has(job.options, "U");
    if (append) {
        if (auto old = platform::read_file(path)) out = std::move(*old);
    }
    if (out.empty()) {
        WpHeader h;
        h.datum_name = lw.datum_text();
        h.posform_name = lw.posform_text();
        h.zone = core::zone_list;
        std::string key = lw.sort_text();
        bool data_key = key == core::lang_text(1080) || key == core::lang_text(1090) || key == core::lang_text(1100);
        h.sort_index = int16_t(data_key ? 0 : std::max(lw.sort_index(), 0));
        h.refp_name = core::refp.name.str();
        h.refp_lat = core::refp.pos.lat;
        h.refp_lon = core::refp.pos.lon;
        h.massstab = int32_t(core::massstab);
        h.title = lw.title();
        out = wp_header_bytes(h);
    } else {
        out += wp_block_start_bytes(has(job.options, "U") ? 'U' : 'A');
    }

    job.pointer.busy(true);
    core::job_window().status("");
    const int lines = lines_count();
    for (int i = 0; i < lines; ++i) {
        int k = line_item(i);
        if (k >= 0 && k <= core::wayp_anz && job.wp_chosen(i, k)) {
            ++job.wp_count;
            const core::wayp_rec& src = core::wayp[k];
            WpWaypoint w;
            w.name = src.name();
            w.comment = src.comment();
            w.lat = src.pos().lat;
            w.lon = src.pos().lon;
            w.time = src.time;
            w.prox = src.prox;
            w.symb_disp = int16_t(src.disp_mode * 256 + src.symb);
            w.alt = src.alt;
            out += wp_waypoint_bytes(w);
        }
        if (job.progress(i, lines - 1)) break;
    }
    if (has(job.options, "R") && !has(job.options, "U")) {
        job.routes_taken = true;
        for (int i = 0; i <= core::rou_anz && i < int(core::rou.size()) && !core::op_abort; ++i) {
            if (!job.route_chosen(i)) continue;
            ++job.rou_count;
            const core::rou_rec& src = core::rou[size_t(i)];
            WpRoute r;
            r.name = src.name.str();
            r.keys = src.keys;
            r.colour = src.colour;
            r.speeds = src.speeds;
            r.corrections = src.corrections;
            r.instructions = src.instructions;
            out += wp_route_bytes(r);
        }
    }

    job.pointer.busy(false);
    if (job.aborted || core::op_abort) {   // a cancelled save leaves the old file as it was
        core::write_cancelled();
        return;
    }
    platform::AtomicFile f(path);
    if (!f.write(out) || !f.commit()) {
        core::write_failed_box(f, path);
        return;
    }
    core::write_placed(core::lang_text(core::count_text(core::wp_rou_written_texts, job.wp_count, job.rou_count),
                                       job.wp_count, job.rou_count),
                       job.left_out(path));
    // "OK" tells the save command that the list is saved: only a save of everything, waypoints
    // and routes in a file of their own, is; marked waypoints only, no routes, or a block added
    // to a file leave it unsaved, and the questions before exit and open still ask
    if (job.options == "WR") {
        core::job_window().set_result("OK");
        core::wayp_changed = false;
    }
}

// ---- registration ------------------------------------------------------------------------------

void wp_read_branch_set(const std::string& word, WpReadBranch fn) { read_branches()[word] = std::move(fn); }
void wp_write_branch_set(const std::string& word, WpWriteBranch fn) { write_branches()[word] = std::move(fn); }

void wp_jobs_register()
{
    core::job_register("W_O", [](const std::string&) { D_W_Lesen(); });
    core::job_register("W_C", [](const std::string& opts) { D_W_Schreiben(opts); });
}

void wpjobs_reset()
{
    g_progress_last = -1e18;
    wp_replace_pending = nullptr;
}

}   // namespace formats
