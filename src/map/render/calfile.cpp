#include "map/render/calfile.h"

#include "core/save.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "map/render/calcodec.h"
#include "map/render/mapstate.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <filesystem>
#include <set>
#include <stdexcept>

namespace map {

namespace fs = std::filesystem;

std::string file_found(const std::string& path)
{
    std::error_code ec;
    const fs::path p(path);
    if (fs::is_regular_file(p, ec)) return path;
    if (!p.has_parent_path()) return {};
    auto ci = platform::find_file_ci(p.parent_path(), p.filename().string());
    return ci && fs::is_regular_file(*ci, ec) ? ci->string() : std::string();
}

namespace {

bool best_map_ticked() { return core::map_opts.zeigen_k_best == 1; }

void titles_show(const std::string& title, const std::string& label)
{
    karte_titel = title;
    karte_titel2 = label;
    if (hook_titles_shown) hook_titles_shown();
}

// What a line of the text form holds, for the messages: 0 when the line is no known one.
int line_content_text(long line)
{
    static constexpr int texts[] = {9660, 9661, 9662, 9663, 9664, 9665, 9666, 9667};   // lines 2..9
    return line >= 2 && line <= 9 ? texts[line - 2] : 0;
}

// What is wrong with a damaged file, naming it, in the user's language: the line (text form,
// with what the line holds) or byte (binary form) where reading failed, and whether the file
// ends before it, a number there is too large, or a value there cannot be used.
std::string fault_text(const CalFile& f, const std::string& name)
{
    const std::string at = std::to_string(f.fault_at);
    if (f.binary) {
        if (f.fault_error == vb::errInputPastEnd) return core::lang_text(9655, name, at);
        return core::lang_text(4783, at, name);
    }
    if (f.fault_error == cal_fault_extra_line) return core::lang_text(9670, at, name);
    const int content = line_content_text(f.fault_at);
    if (content == 0) return core::lang_text(4782, at, name);
    const std::string what = core::lang_text(content);
    if (f.fault_error == vb::errInputPastEnd) return core::lang_text(9652, at, name, what);
    if (f.fault_error != 0) return core::lang_text(9653, at, what, name);
    return core::lang_text(9654, at, what, name);
}

// What was said about which calibration file in this session ("path\ntext"). The search for
// the best map reads every calibration file of the folder at each drawing, and a drawing
// follows every pan, zoom and live position: a file's fault is told once, not at each of them.
std::set<std::string> told;

void tell(const std::string& path, const std::string& text, int style, const std::string& title = {})
{
    if (!told.insert(path + '\n' + text).second) return;
    platform::msgbox(text, style, title);
}

}   // namespace

void cal_told_forget(const std::string& path)
{
    const std::string prefix = path + '\n';
    for (auto it = told.lower_bound(prefix); it != told.end() && it->compare(0, prefix.size(), prefix) == 0;)
        it = told.erase(it);
}

void cal_told_reset() { told.clear(); }

void cal_tell_once(const std::string& path, const std::string& text)
{
    tell(path, text, platform::vbCritical, core::lang_text(4780));
}

void cal_read(std::string name, int m)
{
    try {
        if (name.empty()) {
            if (karte_dir.empty()) {
                karte_dir = core::ini_get("Main", "Last_K0");
                if (karte_dir.empty()) {
                    cal_file.clear();
                    return;
                }
                karte_dir = core::recent_entry(karte_dir).path;
                cal_file = core::file_strip_ext(karte_dir) + ".cal";
            }
            name = cal_file;
        }
        karte_rec& K = karte_at(m);
        cal_state = 0;
        const std::string base = core::file_strip_ext(name);
        int pictures = 0;
        for (const char* ext : {".bmp", ".gif", ".jpg"})
            if (!file_found(base + ext).empty()) ++pictures;
        if (pictures >= 2) tell(name, core::lang_text(4781, core::file_name(base)), platform::vbOKOnly);
        cal_state = 1;
        for (cal_pkt_rec& p : cal_pkt) p.wp_name = std::string(6, ' ');

        const std::string path = file_found(name);
        if (path.empty()) {
            // A map without a calibration has no title yet: the title box stays empty for one
            // to be typed, and the label shows the picture alone.
            titles_show(std::string(), best_map_ticked() ? core::file_dir(karte_dir) : core::file_name(karte_dir));
            K.edge = {};
            return;
        }
        const auto bytes = platform::read_file(path);
        if (!bytes) vb::raise(vb::errPathFileAccess);
        const CalFile f = cal_decode(*bytes);
        switch (f.status) {
        case CalStatus::NotCal: tell(name, core::lang_text(4800, name), platform::vbCritical); return;
        case CalStatus::TooNew: tell(name, core::lang_text(2390, name), platform::vbExclamation); return;
        case CalStatus::Damaged: tell(name, fault_text(f, name), platform::vbCritical, core::lang_text(4780)); return;
        case CalStatus::Ok: break;
        }
        const std::string title = cal_title_line(f.title);
        const std::string file = core::file_name(core::file_strip_ext(name));
        titles_show(title, best_map_ticked() ? core::file_dir(karte_dir)
                           : title.empty()   ? file
                                             : file + core::crlf + title);
        K.pic_w = f.pic_w;
        K.pic_h = f.pic_h;
        for (size_t i = 0; i < 2; ++i) {
            cal_pkt[i].px = f.pts[i].px;
            cal_pkt[i].py = f.pts[i].py;
            cal_pkt[i].pos = {f.pts[i].lat, f.pts[i].lon};
            cal_pkt[i].wp_name = f.pts[i].wp_name;
        }
        cal_state = 3;
        map_stretch = f.stretch;
        scan_dpi = f.dpi;
        K.edge = f.edge;
    } catch (const vb::Error& e) {
        // a file that is there but cannot be read (its rights, a folder of that name)
        const std::string text = e.number() == vb::errPathFileAccess ? core::lang_text(9656, name)
                                                                     : core::lang_text(9803, e.what(), name);
        tell(name, text, platform::vbCritical, core::lang_text(4780));
    } catch (const std::exception& e) {
        tell(name, core::lang_text(9803, e.what(), name), platform::vbCritical, core::lang_text(4780));
    }
}

void cal_write(const std::string& path)
{
    CalFile f;
    // The placeholder of a map without a title is no title: the file keeps the line empty, and
    // reading it shows the placeholder again.
    f.title = karte_titel == core::lang_text(1330) ? std::string() : karte_titel;
    const karte_rec& K = karte_at(0);
    f.pic_w = K.pic_w;
    f.pic_h = K.pic_h;
    for (size_t i = 0; i < 2; ++i)
        f.pts[i] = CalPoint{cal_pkt[i].px, cal_pkt[i].py, cal_pkt[i].pos.lat, cal_pkt[i].pos.lon, cal_pkt[i].wp_name};
    f.stretch = map_stretch;
    f.dpi = scan_dpi;
    f.edge = K.edge;
    // What the reader would refuse never replaces the file that is there.
    const std::string bytes = cal_encode(f);
    const CalFile back = cal_decode(bytes);
    if (back.status != CalStatus::Ok) throw std::runtime_error(fault_text(back, path));
    // A target no save may replace (a folder, a pipe, a device, a read-only file) is refused by
    // the AtomicFile before anything is written; any failure is told as every save tells it, the
    // file named with its reason.
    platform::AtomicFile out{fs::path(path)};
    if (!out.ok() || !out.write(bytes) || !out.commit())
        throw vb::Error(vb::errPathFileAccess, core::write_failed_text(out, path));
    cal_told_forget(path);
}

}   // namespace map
