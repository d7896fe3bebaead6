#include "formats/tracktext.h"

#include "core/progress.h"
#include "core/lang.h"
#include "core/save.h"
#include "core/tokenizer.h"
#include "formats/foreign.h"
#include "formats/listwin.h"
#include "formats/selfil.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/textpos.h"
#include "core/track.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

namespace formats {

namespace {

// The position formats whose lines carry a zone field.
bool has_zone(int f) { return f == 3 || f == 6 || f == 7 || f == 8; }

// A title over 12 blanks: cut to 12 and padded to 12.
std::string col12(const std::string& s)
{
    std::string t = s.substr(0, 12);
    t.resize(12, ' ');
    return t;
}
// A coordinate padded to 12; a longer one is kept whole, so that no part of the position is lost.
std::string coord12(const std::string& s) { return s.size() >= 12 ? s : s + std::string(12 - s.size(), ' '); }

// A number as a print statement writes it: a blank (or "-") before and a blank after.
std::string print_num(long long v) { return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v) + " "; }

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace

// ---- writing -----------------------------------------------------------------------------------

void track_text_write(TrackWriteJob& job)
{
    ListWindow& lw = list_window();
    const int trenn = selfil_trenn_index();
    const std::string sep = trenn == 1 ? ";" : trenn == 2 ? "," : "\t";
    const int f = lw.posform_index();
    geo::posform_sel = f;
    geo::datum_sel = lw.datum_index();
    const std::string crlf = "\r\n";

    std::string out = "Track " + lw.posform_text() + " " + lw.datum_text() + crlf;
    std::string titles;
    if (has_zone(f)) titles += "Zone " + sep;
    titles += col12(core::lang_text(f <= 2 ? 940 : 960)) + sep;
    titles += col12(core::lang_text(f <= 2 ? 930 : 950)) + sep;
    titles += " Time     " + sep + " Flag" + sep + "Descr." + sep + "Alt";
    out += titles + crlf;

    core::job_window().status("TXT file");
    platform::do_events();
    job.pointer.busy(true);
    for (int i = job.from; i <= job.to; ++i) {
        ++job.count;
        const core::track_rec& r = core::track_pts[size_t(i)];
        std::string zone, first, second;
        geo::pos_to_grid_text(r.pos, zone, first, second, 0);
        std::string line;
        if (has_zone(f)) line += zone + sep;
        if (f <= 2) line += coord12(second) + sep + coord12(first) + sep;
        else line += coord12(first) + sep + coord12(second) + sep;
        line += print_num(r.time) + sep;
        line += print_num(2LL * r.section_col + (r.pause ? 1 : 0)) + sep;
        line += r.text;
        if (r.alt != -32768) line += sep + std::to_string(r.alt);
        out += line + crlf;
        if (job.progress(i)) break;
    }
    job.finish(out);
}

// ---- reading -----------------------------------------------------------------------------------

void track_text_read(TrackReadJob& job)
{
    ListWindow& lw = list_window();
    const std::string name = platform::utf8_to_1252(core::selfil_name);
    std::optional<std::string> data = platform::read_file(core::selfil_name);
    if (!data) vb::raise(vb::errFileNotFound);
    const std::string& bytes = *data;

    // the lines: CR LF, LF or CR end a line
    std::vector<std::pair<std::string, size_t>> lines;   // text and byte position after it
    for (size_t i = 0; i < bytes.size();) {
        size_t j = bytes.find_first_of("\r\n", i);
        if (j == std::string::npos) j = bytes.size();
        std::string t = bytes.substr(i, j - i);
        if (j < bytes.size() && bytes[j] == '\r' && j + 1 < bytes.size() && bytes[j + 1] == '\n') ++j;
        i = j + 1;
        lines.emplace_back(std::move(t), std::min(i, bytes.size()));
    }
    const std::string line1 = lines.empty() ? "" : lines[0].first;
    if (line1.rfind("Track", 0) != 0) {
        platform::msgbox(core::lang_text(2430, name), platform::vbCritical);
        return;
    }

    // the position format named in the title line; the datum stays as it was until the file's
    // datum is looked up
    const int keep_datum = lw.datum_index();
    bool found = false;
    for (int i = 0; i < lw.posform_count(); ++i) {
        const std::string item = lw.posform_item(i);
        size_t deg = item.find('\xB0');
        std::string before = item.substr(0, deg);
        std::string after = deg == std::string::npos ? "" : item.substr(deg + 1);
        if (contains(line1, before) && (after.empty() || contains(line1, after))) {
            posform_choose(i);
            if (keep_datum >= 0) datum_choose(keep_datum);
            found = true;
            break;
        }
    }
    if (!found && platform::msgbox(core::lang_text(2440), platform::vbOKCancel | platform::vbExclamation) ==
                      platform::vbCancel)
        return;
    datum_lesen(line1, "");
    geo::posform_sel = lw.posform_index();
    geo::datum_sel = lw.datum_index();

    job.pointer.busy(true);
    const int f = lw.posform_index();
    job.file_len = (long long)bytes.size();
    core::job_window().status("");
    // the column title line: the grids' own title (960) is skipped as well, so that a grid list
    // written in any language reads back without a point made of its titles
    const std::string t930 = core::lang_text(930), t2300 = core::lang_text(2300), t960 = core::lang_text(960);
    char sep = 0;
    bool first_point = true;
    for (size_t k = 1; k < lines.size(); ++k) {
        const std::string& line = lines[k].first;
        if (contains(line, t930) || contains(line, t2300) || contains(line, t960)) continue;
        if (!sep) {
            if (contains(line, "\t")) sep = '\t';
            else if (contains(line, ";")) sep = ';';
            else if (contains(line, ",")) sep = ',';
            else continue;
        }
        if (line.empty()) continue;
        if (core::track_full()) {
            platform::msgbox(core::lang_text(2400), platform::vbCritical);
            break;
        }
        // the fields first, so that a value out of range leaves no half point behind
        std::string rest = line;
        std::string zone = has_zone(f) ? core::str_token(rest, sep) : "";
        std::string c1 = vb::ucase(core::str_token(rest, sep));
        std::string c2 = vb::ucase(core::str_token(rest, sep));
        const int32_t time = vb::clng(vb::val(core::str_token(rest, sep)));
        const int16_t flag = vb::cint(vb::val(core::str_token(rest, sep)));
        const std::string text = vb::trim(core::str_token(rest, sep));
        const std::string alt = vb::trim(rest);
        TrackPoint p;
        p.time = time;
        p.pause = (flag & 1) == 1 || first_point;
        p.section_col = int16_t(flag / 2);
        if (p.section_col == 0 && first_point) p.section_col = 1;
        p.text = text;
        p.alt = alt.empty() ? int16_t(-32768) : vb::cint(vb::val(alt));
        if (f <= 2 && !contains(c2, "N") && !contains(c2, "S")) std::swap(c1, c2);
        core::pos_rec pos{};
        geo::grid_text_to_pos(zone, c1, c2, pos);
        p.lat = pos.lat;
        p.lon = pos.lon;
        track_append(p);
        first_point = false;
        if (job.progress((long long)lines[k].second, job.count + 1)) {
            platform::msgbox(core::lang_text(2420), platform::vbCritical);
            break;
        }
    }
    job.branch_end();
}

}  // namespace formats
