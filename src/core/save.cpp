#include "core/save.h"

#include "core/progress.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/waypoints.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <optional>
#include <memory>
#include <map>
#include <set>

namespace core {

namespace {

std::set<std::string> partial_files;

// The same file whatever way the path names it.
std::string file_id(const std::string& path)
{
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    return ec ? path : p.string();
}

bool has(const std::string& opts, const char* letters) { return vb::instr(opts, letters) > 0; }

// A path as text for the user.
std::string shown(const std::string& path) { return platform::utf8_to_1252(path); }

bool ends_in_folder(const std::string& p) { return !p.empty() && p.back() == '/'; }

// The folder of the last file of a kind ([Main] "Last_W0" / "Last_T0": path, "|", format text)
// as the dialog's starting point; the format text goes to `fmt`.
void last_file_folder(const char* key, std::string& fmt)
{
    const RecentEntry last = recent_entry(ini_get("Main", key));
    std::string dir = file_dir(last.path);
    selfil_name = ends_in_folder(dir) ? dir : dir + "/";
    fmt = last.format;
}

bool is_file(const std::string& p)
{
    std::error_code ec;
    return !p.empty() && std::filesystem::is_regular_file(std::filesystem::path(p), ec);
}

SelfilChoice selfil_show(int caption, const std::string& job)
{
    if (hooks.selfil_show) return hooks.selfil_show(caption, job);
    selfil_name.clear();
    return {};
}

// After the write job: a backup still waiting (the new file was not put in place) goes; the old
// file and its old backup are as they were. One that the job's commit put in place stays.
void backup_finish() { platform::backup_drop(); }

// Puts the file to write into selfil_name: the current file, or the dialog's choice when a new
// name is asked for (mode 1) or there is no file yet; false after Cancel. `opts` gets the
// dialog's letters, or `plain_opts` without the dialog; `fmt` the chosen format word.
bool target_choose(const std::string& current, int mode, const char* last_key, int caption, const std::string& job,
                   const std::string& plain_opts, std::string& fmt, std::string& opts, bool* asked = nullptr,
                   bool* several = nullptr)
{
    selfil_name = current;
    if (asked) *asked = false;
    // One path (a "|" may stand in a name) unless the dialog returned several files.
    if (several) *several = false;
    if (!(mode == 1 || selfil_name.empty() || ends_in_folder(selfil_name))) {
        opts = plain_opts;
        return true;
    }
    if (asked) *asked = true;
    if (selfil_name.empty()) last_file_folder(last_key, fmt);
    SelfilChoice ch = selfil_show(caption, job);
    if (selfil_name.empty()) return false;
    fmt = token_n(ch.format_text, ' ', 2);
    opts = ch.options;
    if (several) *several = ch.several;
    return true;
}

// ---- what the files hold ----------------------------------------------------------------------

std::map<std::string, unsigned> held;   // by file_id: what a file is known to hold
// The files the list was read from and saved to, as long as the list's file is `list_anchor`.
std::string list_anchor;
std::set<std::string> list_files;

bool file_there(const std::string& p)
{
    std::error_code ec;
    return !p.empty() && std::filesystem::exists(std::filesystem::path(p), ec);
}

// The files the save job writes for selfil_name (the chosen file first).
std::vector<WriteTarget> write_targets(const std::string& job, const std::string& fmt, const std::string& opts)
{
    if (hooks.write_targets) return hooks.write_targets(job, fmt, selfil_name, opts);
    return {{selfil_name, "", job == "T_C" ? unsigned(held_track) : unsigned(held_waypoints | held_routes)}};
}

// The kinds as the question names them.
std::string kinds_text(unsigned kinds)
{
    std::string t;
    const std::pair<unsigned, int> names[] = {{held_waypoints, 9365}, {held_routes, 9362}, {held_track, 9364}};
    for (const auto& [kind, text] : names)
        if (kinds & kind) t += (t.empty() ? "" : ", ") + lang_text(text);
    return t;
}

bool asked_no(const std::string& text)
{
    return platform::msgbox(text, platform::vbYesNo | platform::vbExclamation | platform::vbDefaultButton2) !=
           platform::vbYes;
}

// Takes the option letters of a file written beside the chosen one out of `opts` (with the "M"
// that follows a letter): the job then leaves that file as it is.
void letters_drop(std::string& opts, const std::string& letters)
{
    for (char c : letters)
        for (size_t at; (at = opts.find(c)) != std::string::npos;)
            opts.erase(at, at + 1 < opts.size() && opts[at + 1] == 'M' ? 2 : 1);
}

// A name the save would write (the chosen one, or one written beside it) that no save may replace
// is said as such before any question, backup or write: a folder (text 9368), a pipe, a device or
// a socket, or a link to one (9700), a link to nothing (9701), a name longer than the folder
// allows (9709). Nothing is opened to find out, so nothing waits on a pipe or a device.
bool targets_are_files(const std::string& job, const std::string& fmt, const std::string& opts)
{
    using platform::SaveFail;
    for (const WriteTarget& t : write_targets(job, fmt, opts)) {
        int text = 0;
        switch (platform::save_target_check(std::filesystem::path(t.path))) {
        case SaveFail::Folder: text = 9368; break;
        case SaveFail::NotRegular: text = 9700; break;
        case SaveFail::DanglingLink: text = 9701; break;
        case SaveFail::NameTooLong: text = 9709; break;
        default: continue;
        }
        platform::msgbox(lang_text(text, shown(t.path)), platform::vbCritical);
        return false;
    }
    return true;
}

// The questions before a save replaces its files (selfil_name in `fmt` with `opts`): a file read
// in part (8601), a file beside the chosen one that was not read (9360), a file that holds more
// than the save writes into it (9361). False when the chosen file is to stay as it is; No for a
// file beside it drops its letters from `opts`. `current` is the list's (or track's) file,
// `named` whether the user chose selfil_name in the file dialog.
bool replace_questions(const std::string& job, const std::string& current, bool named, std::string& fmt,
                       std::string& opts)
{
    const bool partial = file_is_partial(selfil_name);
    if (partial && asked_no(lang_text(8601, shown(file_name(selfil_name))))) return false;
    const std::string chosen = file_id(selfil_name);
    const bool list_set = job == "W_C" && !list_anchor.empty() && list_anchor == current;
    for (const WriteTarget& t : write_targets(job, fmt, opts)) {
        if (!file_there(t.path)) continue;
        const std::string id = file_id(t.path);
        const bool known = id == file_id(current) || (named && id == chosen) || (list_set && list_files.count(id));
        const auto h = held.find(id);
        // (the user has just said that the rest of a file read in part may go)
        const unsigned lost = h == held.end() || (partial && id == chosen) ? 0 : h->second & ~t.kinds;
        std::string text;
        if (!known) text = lang_text(9360, shown(file_name(t.path)));
        else if (lost) text = lang_text(9361, shown(file_name(t.path)), kinds_text(lost), fmt);
        if (text.empty() || !asked_no(text)) continue;
        if (t.letters.empty()) return false;
        letters_drop(opts, t.letters);
    }
    // a save left with nothing to write keeps every file
    return job != "W_C" || opts.find_first_of("WR") != std::string::npos;
}

// A save that would replace a file (selfil_name, not appended to or matched) that loses by it:
// the questions above, No as their default. Yes goes on; No after a plain save asks for another
// name as Save As does (and asks again should that lose too), No after the file dialog saves
// nothing. True when the save may go on with selfil_name, `opts` and `fmt`.
bool partial_replace_ok(bool asked, const std::string& current, const char* last_key, int caption,
                        const std::string& job, const char* keep_letters, std::string& fmt, std::string& opts,
                        bool* several = nullptr)
{
    for (;;) {
        if (!targets_are_files(job, fmt, opts)) return false;
        bool keeps = false;   // an append or a match keeps what the file holds
        for (const char* c = keep_letters; *c; ++c) keeps = keeps || opts.find(*c) != std::string::npos;
        if ((several && *several) || keeps) return true;
        std::string left = opts;
        if (replace_questions(job, current, asked, fmt, left)) {
            opts = left;
            return true;
        }
        if (asked) return false;
        if (!target_choose(current, 1, last_key, caption, job, "", fmt, opts, &asked, several)) return false;
    }
}

// A save placed the files `written`: they hold what it wrote. Those of a save to the list's file
// are the list's files from now on.
void written_files(const std::vector<WriteTarget>& written, bool list_save)
{
    for (const WriteTarget& t : written) held[file_id(t.path)] = t.kinds;
    if (!list_save) return;
    if (list_anchor != wayp_file) list_files.clear();
    list_anchor = wayp_file;
    for (const WriteTarget& t : written) list_files.insert(file_id(t.path));
}

// What a write job came to: "OK" (the save is complete), and whether its file is in place.
struct Written {
    bool ok = false, placed = false;
};

// Runs the write job for selfil_name. A file in place keeps its backup, "OK" or not.
Written write_job(const std::string& code)
{
    write_file_placed = false;
    write_left_out.clear();
    Written w;
    w.ok = core::job_run(code) == "OK";
    w.placed = w.ok || write_file_placed;
    backup_finish();
    if (w.placed) file_read_whole(selfil_name);   // the file now holds what the program wrote
    return w;
}

// The format word belongs to the list's (or the track's) file: a save that does not make the file
// it chose the list's file (cancelled, failed, a part of the list, a block added, several files)
// puts the word back, so that the next plain save writes the list's file in its own format.
struct FormatWordKeep {
    std::string& fmt;
    const std::string was;
    bool adopted = false;
    explicit FormatWordKeep(std::string& f) : fmt(f), was(f) {}
    FormatWordKeep(const FormatWordKeep&) = delete;
    FormatWordKeep& operator=(const FormatWordKeep&) = delete;
    ~FormatWordKeep()
    {
        if (!adopted) fmt = was;
    }
};

}   // namespace

namespace {

// The existing files that the "|"-separated parts [from, end) name, in order: each a run of parts
// joined by "|" (a name may hold "|"), the first one a path, the others names in its folder or
// whole paths. Longer names are tried first. Empty when the parts form no such list.
std::vector<std::string> existing_files(const std::vector<std::string>& parts, size_t from, const std::string& dir)
{
    if (from == parts.size()) return {};
    std::string name;
    std::vector<std::string> candidates;
    for (size_t k = from; k < parts.size(); ++k) {
        name += (k > from ? "|" : "") + parts[k];
        candidates.push_back(name);
    }
    for (size_t n = candidates.size(); n-- > 0;) {
        const std::string file = dir.empty() ? candidates[n] : file_join(dir, candidates[n]);
        if (candidates[n].empty() || !is_file(file)) continue;
        const size_t next = from + n + 1;
        if (next == parts.size()) return {file};
        std::vector<std::string> rest = existing_files(parts, next, dir.empty() ? file_dir(file) : dir);
        if (rest.empty()) continue;
        rest.insert(rest.begin(), file);
        return rest;
    }
    return {};
}

}   // namespace

std::vector<std::string> selfil_files(const std::string& path, bool several_chosen)
{
    if (path.find('|') == std::string::npos || (!several_chosen && is_file(path))) return {path};
    std::vector<std::string> parts;
    for (size_t a = 0;;) {
        const size_t e = path.find('|', a);
        parts.push_back(path.substr(a, e == std::string::npos ? std::string::npos : e - a));
        if (e == std::string::npos) break;
        a = e + 1;
    }
    // several existing files (the system's dialog marks existing files)
    if (std::vector<std::string> files = existing_files(parts, 0, ""); files.size() > 1) return files;
    std::error_code ec;
    if (!several_chosen && std::filesystem::is_directory(std::filesystem::path(file_dir(path)), ec)) return {path};
    // names of new files: each part one name
    std::vector<std::string> files;
    const std::string dir = file_dir(parts[0]);
    for (const std::string& p : parts)
        if (!p.empty()) files.push_back(files.empty() ? p : file_join(dir, p));
    return files;
}

RecentEntry recent_entry(std::string_view entry)
{
    const size_t bar = entry.rfind('|');
    if (bar == std::string_view::npos) return {std::string(entry), {}};
    return {std::string(entry.substr(0, bar)), std::string(entry.substr(bar + 1))};
}

std::string spelt_like(std::string ext, std::string_view model)
{
    for (size_t i = 0; i < ext.size() && i < model.size(); ++i) {
        const unsigned char m = static_cast<unsigned char>(model[i]);
        if (std::isupper(m)) ext[i] = char(std::toupper(static_cast<unsigned char>(ext[i])));
        else if (std::islower(m)) ext[i] = char(std::tolower(static_cast<unsigned char>(ext[i])));
    }
    return ext;
}

std::string companion_on_disk(const std::string& path, size_t tail)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p(path);
    if (fs::exists(p, ec)) return path;
    const std::string name = p.filename().string();
    const size_t t = std::min(tail, name.size());
    const std::string stem = name.substr(0, name.size() - t), low = vb::lcase(name.substr(name.size() - t));
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    // of several spellings the first by name, the same one each time the save looks
    std::string found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (n.size() != name.size() || n.compare(0, stem.size(), stem) != 0) continue;
        if (vb::lcase(n.substr(stem.size())) != low) continue;
        if (found.empty() || n < found) found = n;
    }
    if (found.empty()) return path;
    return p.has_parent_path() ? (p.parent_path() / found).string() : found;
}

bool file_backup(const std::string& path)
{
    platform::backup_drop();
    std::error_code ec;
    std::filesystem::path p(path);
    if (path.empty() || !std::filesystem::exists(p, ec)) return true;
    std::string lower = vb::lcase(path);
    bool own = vb::right(lower, 3) == ".wp" || vb::right(lower, 2) == ".t";
    // Anything else is replaced whole by the job's atomic write: nothing to do before it.
    if (!own || !backup_on) return true;
    const std::string backup_name = companion_on_disk(path + spelt_like("b", vb::right(path, 1)), 1);
    std::filesystem::path backup(backup_name);
    // Everything the backup needs is checked before the save changes anything: a backup that
    // cannot be made (its name too long, a folder, pipe or device in its place, a read-only copy,
    // a folder the program may not write) stops the save with the reason, the old file untouched.
    platform::SaveFail why = platform::save_target_check(backup);
    std::unique_ptr<platform::AtomicFile> b;
    // the copy is as closed to others as the file it keeps: its mode, owner and group
    if (why == platform::SaveFail::None) {
        b = std::make_unique<platform::AtomicFile>(backup, p);
        why = b->failure();
    }
    if (why == platform::SaveFail::FolderReadOnly) {   // the folder's, not the copy's
        platform::msgbox(lang_text(2505, shown(path)) + crlf + save_fail_reason(why), platform::vbCritical);
        return false;
    }
    const auto bytes = why == platform::SaveFail::None ? platform::read_file(p) : std::nullopt;
    if (!bytes || !b->write(*bytes)) {
        if (b && why == platform::SaveFail::None) why = b->failure();
        const std::string reason = save_fail_reason(why);
        platform::msgbox(lang_text(1520, shown(backup_name)) + (reason.empty() ? "" : crlf + reason),
                         platform::vbCritical);
        return false;
    }
    platform::backup_prepare(p, std::move(b));
    return true;
}

bool Wayp_Datei_Speichern(int mode)
{
    bool result = false;
    RecentKeep recent("W");
    FormatWordKeep format(wp_fmt);
    save_left_out.clear();
    try {
        if (rou_win_open && hooks.route_edit_close) hooks.route_edit_close();
        std::string opts;
        bool asked = false, several = false;
        if (!target_choose(wayp_file, mode, "Last_W0", 1950, "W_C", "WR", wp_fmt, opts, &asked, &several)) return false;
        if (!partial_replace_ok(asked, wayp_file, "Last_W0", 1950, "W_C", "UA", wp_fmt, opts, &several)) return false;
        // An append or a match works on the file as it is.
        if (!has(opts, "U") && !has(opts, "A") && !file_backup(selfil_name)) return false;

        if (!several) {
            // Only a save of the whole list counts as the list saved; a part of it (marked
            // waypoints, chosen routes, routes a format cannot hold, a block added to the own
            // file) is written but leaves the list unsaved.
            const std::vector<WriteTarget> targets = write_targets("W_C", wp_fmt, opts);
            const Written w = write_job("W_C" + opts);
            recent.used = w.placed;
            result = w.ok;
            if (w.placed && !w.ok) save_left_out = write_left_out;
            bool added = has(opts, "A") || has(opts, "U");
            if (w.placed && added) platform::msgbox(lang_text(1990, shown(selfil_name)), platform::vbExclamation);
            bool keep_name = (!wayp_file.empty() && has(opts, "WM")) || !has(opts, "W") || added;
            if (result && !keep_name) {
                wayp_file = selfil_name;
                format.adopted = true;
                if (hooks.wayp_filnam) hooks.wayp_filnam(shown(file_name(wayp_file)));
            }
            if (w.placed && !added) {
                const bool list_file = std::any_of(targets.begin(), targets.end(), [](const WriteTarget& t) {
                    return file_id(t.path) == file_id(wayp_file);
                });
                written_files(targets, list_file);
            }
            return result;
        }

        // Several files: each one confirmed, the list's own file passed over.
        int count = 0;
        bool all_ok = true, all_placed = true, cancelled = false;
        for (const std::string& file : selfil_files(selfil_name, true)) {
            const std::string name = file_name(file);
            selfil_name = file;
            if (selfil_name == wayp_file) {
                platform::msgbox(lang_text(1960, shown(name)), platform::vbCritical);
                continue;
            }
            if (platform::msgbox(lang_text(1970, shown(name)), platform::vbOKCancel | platform::vbQuestion) !=
                platform::vbOK) {
                cancelled = true;
                break;
            }
            const Written w = write_job("W_C" + opts);
            all_ok = all_ok && w.ok;
            all_placed = all_placed && w.placed;
            recent.used = recent.used || w.placed;
            ++count;
        }
        result = count > 0 && all_ok && !cancelled;
        if (count > 0 && all_placed) platform::msgbox(lang_text(1980), platform::vbExclamation);
    } catch (const std::exception& e) {
        backup_finish();
        platform::report_error_plain(e, "Wayp_Datei_Speichern");
    }
    return result;
}

bool track_datei_speichern(int mode)
{
    bool result = false;
    RecentKeep recent("T");
    FormatWordKeep format(track_fmt);
    try {
        std::string opts;
        bool asked = false;
        if (!target_choose(track_file, mode, "Last_T0", 1810, "T_C", "", track_fmt, opts, &asked)) return false;
        if (!partial_replace_ok(asked, track_file, "Last_T0", 1810, "T_C", "A", track_fmt, opts)) return false;
        if (!has(opts, "A") && !file_backup(selfil_name)) return false;
        const std::vector<WriteTarget> targets = write_targets("T_C", track_fmt, opts);
        const Written w = write_job("T_C" + opts);
        recent.used = w.placed;
        if (w.placed && !has(opts, "A")) written_files(targets, false);
        result = w.ok;
        if (result && !(!track_file.empty() && (has(opts, "B") || has(opts, "A")))) {
            track_file = selfil_name;
            format.adopted = true;
            if (hooks.track_filnam) hooks.track_filnam(lang_text(1820, shown(file_name(track_file))));
        }
    } catch (const std::exception& e) {
        backup_finish();
        platform::report_error_plain(e, "track_datei_speichern");
    }
    return result;
}

void file_read_partly(const std::string& path)
{
    if (!path.empty()) partial_files.insert(file_id(path));
}

void file_read_whole(const std::string& path) { partial_files.erase(file_id(path)); }

bool file_is_partial(const std::string& path) { return !path.empty() && partial_files.count(file_id(path)) > 0; }

void file_holds(const std::string& path, unsigned kinds)
{
    if (!path.empty() && kinds) held[file_id(path)] |= kinds;
}

void list_file_taken(const std::string& path, bool replacing)
{
    if (replacing || list_anchor != wayp_file) {
        list_files.clear();
        list_anchor = wayp_file;
    }
    list_files.insert(file_id(path));
}

int read_loss_box(const std::string& text, int style)
{
    file_read_partly(file_reading);
    return platform::msgbox(text, style);
}

RecentKeep::RecentKeep(const char* kind) : kind_(kind)
{
    for (int i = 0; i < 8; ++i) was_[size_t(i)] = ini_get("Main", key(i));
}

RecentKeep::~RecentKeep()
{
    if (used) return;
    try {
        for (int i = 0; i < 8; ++i) {
            const std::string& w = was_[size_t(i)];
            if (ini_get("Main", key(i)) != w) ini_put("Main", key(i), w.empty() ? std::nullopt : std::optional(w));
        }
    } catch (const std::exception&) {
        // the recent list is a convenience: a failure here changes nothing else
    }
}

std::string RecentKeep::key(int i) const { return std::string("Last_") + kind_ + std::to_string(i); }

OpenedFileKeep::OpenedFileKeep(std::string& file, std::string& fmt, std::string file_was, std::string fmt_was,
                               std::function<void()> back)
    : file_(file), fmt_(fmt), file_was_(std::move(file_was)), fmt_was_(std::move(fmt_was)), back_(std::move(back))
{
    read_took = false;
}

OpenedFileKeep::~OpenedFileKeep()
{
    if (read_took) return;
    file_ = file_was_;
    fmt_ = fmt_was_;
    if (back_) back_();
}

void write_placed(const std::string& counts, const std::string& left_out)
{
    job_window().report(left_out.empty() ? counts : counts + crlf + left_out);
    write_left_out = left_out;
    write_file_placed = true;
}

std::string not_saved_text(int number)
{
    return save_left_out.empty() ? lang_text(number) : lang_text(number) + crlf + save_left_out;
}

// The job window's status line counts what was made ready to write; a file that is not in place
// holds none of it, so the count goes before the reason is told.
void write_cancelled()
{
    job_window().status("");
    job_window().report(lang_text(2500));
}

std::string save_fail_reason(platform::SaveFail why)
{
    using platform::SaveFail;
    switch (why) {
    case SaveFail::FolderReadOnly: return lang_text(9702);
    case SaveFail::NoSpace: return lang_text(9703);
    case SaveFail::NameTooLong: return lang_text(9704);
    case SaveFail::NotRegular:
    case SaveFail::Folder:
    case SaveFail::DanglingLink: return lang_text(9705);
    case SaveFail::ReadOnly: return lang_text(9706);
    default: return "";
    }
}

std::string write_failed_text(const platform::AtomicFile& f, const std::string& path)
{
    using platform::SaveFail;
    std::string text;
    if (f.failure() == SaveFail::ReadOnly) {
        text = lang_text(8600, shown(path));
    } else if (f.failure() == SaveFail::Backup) {
        // the new file was whole, but the old one could not be kept: it stays, nothing replaced
        const std::string reason = save_fail_reason(f.backup_failure());
        text = lang_text(1520, shown(f.backup_path().string())) + (reason.empty() ? "" : crlf + reason) + crlf +
               lang_text(9707, shown(path));
    } else if (f.failure() == SaveFail::NotRegular || f.failure() == SaveFail::Folder ||
               f.failure() == SaveFail::DanglingLink) {
        text = lang_text(f.failure() == SaveFail::NotRegular ? 9700
                         : f.failure() == SaveFail::Folder   ? 9368
                                                             : 9701,
                         shown(path));
    } else {
        const std::string reason = save_fail_reason(f.failure());
        text = lang_text(2505, shown(path)) + (reason.empty() ? "" : crlf + reason);
    }
    return text;
}

void write_failed_box(const platform::AtomicFile& f, const std::string& path)
{
    const std::string text = write_failed_text(f, path);
    job_window().status("");
    job_window().report(text);
    platform::msgbox(text, platform::vbCritical);
}

void save_reset()
{
    platform::backup_drop();
    partial_files.clear();
    held.clear();
    list_files.clear();
    list_anchor.clear();
    write_file_placed = false;
    write_left_out.clear();
    save_left_out.clear();
    file_reading.clear();
    read_took = false;
    wp_fmt.clear();
    track_file.clear();
    track_fmt.clear();
    selfil_name.clear();
    hooks.selfil_show = nullptr;
    hooks.wayp_filnam = nullptr;
    hooks.track_filnam = nullptr;
}

}   // namespace core
