#include "formats/foreign.h"

#include "formats/grammar.h"

#include "core/progress.h"
#include "core/count_text.h"
#include "core/lang.h"
#include "core/tokenizer.h"
#include "core/types.h"
#include "core/wayp_box.h"
#include "formats/listwin.h"
#include "core/globals.h"
#include "core/save.h"
#include "core/hooks.h"
#include "core/wayp_insert.h"
#include "geo/datum.h"
#include "core/track.h"
#include "geo/possible.h"
#include "geo/postext.h"
#include "geo/textpos.h"
#include "geo/select.h"
#include "geo/sphere.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <cstdlib>
#include <type_traits>
#include <map>

namespace formats {

void posform_choose(int i)
{
    ListWindow& lw = list_window();
    lw.posform_select(i);
    geo::posform_sel = lw.posform_index();
    geo::datum_sel = lw.datum_index();
}

void datum_choose(int i)
{
    ListWindow& lw = list_window();
    lw.datum_select(i);
    geo::datum_sel = lw.datum_index();
}

FormatKeeper::FormatKeeper(int posform, int datum) : posform_(posform), datum_(datum), zone_(list_window().zone_index())
{
}

FormatKeeper::~FormatKeeper() { restore(); }

void FormatKeeper::restore()
{
    if (posform_ >= 0) posform_choose(posform_);
    if (datum_ >= 0) datum_choose(datum_);
    // The format's selection refilled the zone box with its first choice: the user's comes back.
    if (posform_ >= 0 && zone_ >= 0 && list_window().posform_index() == posform_) list_window().zone_select(zone_);
    posform_ = datum_ = zone_ = -1;
}

void FormatKeeper::use_format(int posform)
{
    const int d = datum_ >= 0 ? datum_ : list_window().datum_index();
    posform_choose(posform);
    if (d >= 0) datum_choose(d);
}

void datum_lesen(const std::string& file_datum, const std::string& wgs_name)
{
    ListWindow& lw = list_window();
    const int wgs = geo::datum_wgs;
    if (!wgs_name.empty() && file_datum.find(wgs_name) != std::string::npos) {
        datum_choose(wgs);
        return;
    }
    // The longest name of the list that the text holds: several names begin with another one
    // ("Cape" and "Cape Canaveral", a name with " NIMA" or " DMA" after it), and the shorter is
    // another datum. The exact name is the longest it can hold; of two names of that length the
    // first counts, and of a name on several lines of the datum file the last, as every look-up
    // by name takes it.
    int best = -1;
    std::string best_item;
    for (int i = 0; i < lw.datum_count(); ++i) {
        const std::string item = lw.datum_item(i);
        if ((item.size() > best_item.size() || (best >= 0 && item == best_item)) &&
            file_datum.find(item) != std::string::npos) {
            best = i;
            best_item = item;
        }
    }
    if (best >= 0) {
        datum_choose(best);
        return;
    }
    // Names the table has only in regional variants, and other spellings, through its aliases.
    if (const int a = geo::datum_alias_index(file_datum); a >= 0 && a < lw.datum_count()) {
        datum_choose(a);
        return;
    }
    if (lw.datum_index() != wgs) {
        int a = platform::msgbox(core::lang_text(3000, lw.datum_text()), platform::vbYesNo | platform::vbExclamation);
        if (a == platform::vbYes) datum_choose(wgs);
    } else {
        platform::msgbox(core::lang_text(2990), platform::vbExclamation);
    }
}

std::string datum_schreiben(const std::string& wgs_name)
{
    ListWindow& lw = list_window();
    const int wgs = geo::datum_wgs;
    if (lw.datum_index() != wgs) {
        int a = platform::msgbox(core::lang_text(3010, lw.datum_text()), platform::vbYesNo | platform::vbExclamation);
        if (a == platform::vbYes) datum_choose(wgs);
    }
    if (!wgs_name.empty() && lw.datum_index() == wgs) return wgs_name;
    return lw.datum_text();
}

bool text_file_write(const std::string& path, const std::string& text)
{
    platform::AtomicFile f(path);
    if (!f.write(text) || !f.commit()) {
        core::write_failed_box(f, path);
        return false;
    }
    return true;
}

std::string path_msg(const std::string& path) { return platform::utf8_to_1252(path); }

void deg_fields(const core::pos_rec& p, std::string& lat, std::string& lon)
{
    std::string zone, east, north;
    geo::pos_to_grid_text(p, zone, east, north, 0);
    east = geo::dec_point(east);
    north = geo::dec_point(north);
    auto field = [](const std::string& t, bool neg, size_t from) {
        std::string body = t.size() > from ? t.substr(from) : std::string();
        if (!body.empty()) body.back() = ',';
        return (neg ? " -" : " ") + body;
    };
    lon = field(east, !east.empty() && east[0] == 'W', 1);
    lat = field(north, !north.empty() && north[0] == 'S', 2);
}

void read_stop_text(int text)
{
    core::file_read_partly(core::selfil_name);
    core::wayp_insert_reset();
    core::wayp_box.settle();
    read_stop_box(core::lang_text(text, path_msg(core::selfil_name)), platform::vbCritical);
    if (core::hooks.wp_count_show) core::hooks.wp_count_show();
}

void time_parts(int32_t t, int& y, int& mo, int& d, int& h, int& mi, int& s)
{
    vb::date_split(double(t) / 86400.0 + core::time_base, y, mo, d, h, mi, s);
}

namespace {

// The well-formed UTF-8 sequence at p (n bytes there): its length and code point; 0 when the bytes
// are no such sequence (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF),
// -1 when they begin one that the n bytes cut.
int utf8_sequence(const unsigned char* p, size_t n, char32_t& cp)
{
    const unsigned char b = p[0];
    int len = 1;
    char32_t least = 0;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xDF) len = 2, cp = b & 0x1F, least = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) len = 3, cp = b & 0x0F, least = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) len = 4, cp = b & 0x07, least = 0x10000;
    else return 0;
    for (int i = 1; i < len; ++i) {
        if (size_t(i) >= n) return -1;
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// The characters of the bytes that follow `open` (the bytes of a character the last ones cut):
// fn(its length, its code point) for each, a length of 0 for a byte that begins none (its code
// point the byte); fn returns false to stop. A character these bytes cut is left in `open`.
template <class F>
void utf8_walk(std::string& open, std::string_view bytes, F&& fn)
{
    std::string joined;
    if (!open.empty()) {
        joined = open + std::string(bytes);
        bytes = joined;
        open.clear();
    }
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        const int len = utf8_sequence(p + i, bytes.size() - i, cp);
        if (len < 0) {
            open.assign(bytes.substr(i));
            return;
        }
        if (!fn(len, len == 0 ? char32_t(p[i]) : cp)) return;
        i += size_t(std::max(len, 1));
    }
}

}   // namespace

void Utf8Text::check_line_done()
{
    if (multi_ && !bad_) utf8_line_ = true;
    multi_ = bad_ = false;
}

void Utf8Text::check(std::string_view bytes)
{
    utf8_walk(open_, bytes, [this](int len, char32_t cp) {
        if (len == 1 && (cp == '\r' || cp == '\n')) check_line_done();
        else if (len == 0) bad_ = true;
        else if (len > 1) multi_ = true;
        return true;
    });
}

void Utf8Text::check_end()
{
    // a character cut by the file's end is no UTF-8
    if (!open_.empty()) bad_ = true;
    open_.clear();
    check_line_done();
}

void Utf8Text::line_done(std::string& out)
{
    std::string text;
    bool bad = false;
    std::string open;
    int unfit_here = 0;
    utf8_walk(open, line_, [&](int len, char32_t cp) {
        if (len == 0) return !(bad = true);
        const int b = platform::w1252_byte(uint32_t(cp));
        if (b < 0) ++unfit_here;
        text += b < 0 ? '?' : char(b);
        return true;
    });
    if (bad || !open.empty()) {
        // no UTF-8: the line as it stands, its bytes Windows-1252
        odd_lines.push_back(line_no_);
        text = line_;
    } else if (unfit_here > 0) {
        if (unfit == 0) unfit_line = line_no_;
        unfit += unfit_here;
    }
    // (the bytes handed on before are ASCII: one character each in either reading)
    out.append(text, std::min(given_, text.size()));
    line_.clear();
    given_ = 0;
}

void Utf8Text::convert(std::string_view bytes, std::string& out)
{
    for (const char c : bytes) {
        if (c == '\r' || c == '\n') {
            const bool second = c == '\n' && cr_;   // the LF of a CR LF
            if (!second) line_done(out);
            out += c;
            if (!second) ++line_no_;
        } else {
            line_ += c;
        }
        cr_ = c == '\r';
    }
}

void Utf8Text::finish(std::string& out)
{
    if (!line_.empty()) line_done(out);
}

namespace {

// The byte order mark some editors put before a UTF-8 text: no part of the file's first line.
const std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The characters of the file being read that the program's character set does not have (read
// as "?"), and the lines of a UTF-8 file that are no UTF-8 (read as Windows-1252): told once the
// read is done (report_unusable).
struct UnfitCharacters {
    int count = 0, line = 0;
    std::vector<int> odd_lines;
} unfit_characters;

void unfit_note(const Utf8Text& u)
{
    unfit_characters = {u.unfit, u.unfit_line, u.odd_lines};
}

}   // namespace

std::string job_file_bytes(long long& file_len)
{
    unfit_characters = {};
    std::optional<std::string> data = platform::read_file(core::selfil_name);
    if (!data) vb::raise(vb::errFileNotFound);
    // (a mark twice over, as a tool that adds one to a file that has one leaves it, too)
    while (data->starts_with(kUtf8Mark)) data->erase(0, kUtf8Mark.size());
    file_len = (long long)data->size();
    Utf8Text u;
    u.check(*data);
    u.check_end();
    if (u.has_utf8_line()) {
        std::string text;
        text.reserve(data->size());
        u.convert(*data, text);
        u.finish(text);
        unfit_note(u);
        return text;
    }
    return std::move(*data);
}

LineCursor job_file_lines(long long& file_len)
{
    unfit_characters = {};
    auto in = std::make_shared<std::ifstream>(std::filesystem::path(core::selfil_name), std::ios::binary);
    if (!*in) vb::raise(vb::errFileNotFound);
    std::error_code ec;
    const auto size = std::filesystem::file_size(core::selfil_name, ec);
    file_len = ec ? 0 : (long long)size;
    char mark[3] = {};
    std::streamoff start = 0;
    while (in->read(mark, 3) && std::string_view(mark, 3) == kUtf8Mark) start += 3;
    in->clear();
    in->seekg(start);
    // Whether the file has UTF-8 lines is decided at its first byte above ASCII (before it, both
    // read alike): the file is checked from there on to its first UTF-8 line (or its end), so
    // that a long file of ASCII is still read only as far as its lines are taken.
    struct Reading {
        std::shared_ptr<std::ifstream> in;
        std::string path;
        std::streamoff start = 0;   // after the byte order marks
        int decided = 0;   // 0 not yet, 1 UTF-8 lines, 2 none
        Utf8Text u;
        std::string raw, text;   // the bytes read, their text not yet handed on
        bool end = false;
        // Hands on up to n bytes of the converted text, converting more lines as needed.
        size_t give(char* p, size_t n)
        {
            while (text.empty() && !end) {
                raw.resize(n);
                in->read(raw.data(), std::streamsize(n));
                if (in->bad()) vb::raise(vb::errFileNotFound);
                const size_t got = size_t(in->gcount());
                if (got == 0) {
                    end = true;
                    u.finish(text);
                } else {
                    u.convert(std::string_view(raw.data(), got), text);
                }
            }
            unfit_note(u);
            const size_t k = std::min(n, text.size());
            std::copy(text.begin(), text.begin() + long(k), p);
            text.erase(0, k);
            return k;
        }
    };
    auto r = std::make_shared<Reading>();
    r->in = in;
    r->path = core::selfil_name;
    r->start = start;
    return LineCursor([r](char* p, size_t n) -> size_t {
        if (r->decided == 1) return r->give(p, n);
        const std::streamoff at = r->in->tellg();
        r->in->read(p, std::streamsize(n));
        if (r->in->bad()) vb::raise(vb::errFileNotFound);
        const size_t got = size_t(r->in->gcount());
        if (r->decided == 0 && std::any_of(p, p + got, [](char c) { return (unsigned char)c >= 0x80; })) {
            Utf8Text check;
            std::ifstream all(std::filesystem::path(r->path), std::ios::binary);
            all.seekg(at);
            std::string block(size_t(1) << 16, '\0');
            while (!check.has_utf8_line() && (all.read(block.data(), std::streamsize(block.size())), all.gcount() > 0))
                check.check(std::string_view(block.data(), size_t(all.gcount())));
            check.check_end();
            r->decided = check.has_utf8_line() ? 1 : 2;
            if (r->decided == 1) {
                // the text before `at` is ASCII and handed on: its lines are counted, and the
                // line it ends inside gives only its rest
                std::ifstream before(std::filesystem::path(r->path), std::ios::binary);
                before.seekg(r->start);
                std::string head(size_t(at - r->start), '\0');
                before.read(head.data(), std::streamsize(head.size()));
                std::string same;
                r->u.convert(head, same);
                r->u.taken_as_is();
                r->in->clear();
                r->in->seekg(at);
                return r->give(p, n);
            }
        }
        return got;
    });
}

std::string first_line(std::string_view bytes)
{
    const size_t e = bytes.find_first_of("\r\n");
    return std::string(bytes.substr(0, e));
}

namespace {

// Whether a degree text (before a map offset's TAB) is one of the degree notations, whole
// (field::degrees): minutes and seconds under 60, no character outside the places its form gives
// it ("N47.5+235" or "47.-2345" would read as degrees and other minutes).
bool degree_text_whole(const std::string& text, std::string_view letters)
{
    return field::degrees(std::string_view(text).substr(0, text.find('\t')), letters).has_value();
}

}   // namespace

bool pos_from_texts(const PosTexts& t, core::pos_rec& out)
{
    // A control byte (a NUL, say) inside a number ends its reading there, which would give a
    // position the file does not hold: such texts are damaged. A TAB parts a map offset.
    if (control_byte_in(t.zone) || control_byte_in(t.east) || control_byte_in(t.north)) return false;
    const int f = geo::posform_sel;
    const bool degrees = f >= 0 && f <= 2;
    // a zone where the degree formats have none is a field more (a comma inside a number: BNA's
    // "00,8.54321,47.12345" would read "8.54321" as the longitude)
    if (degrees && t.zone != "org" &&
        (!t.zone.empty() || !(degree_text_whole(t.east, "EW") && degree_text_whole(t.north, "NS"))))
        return false;
    // Degree texts without a map offset (after a tab) or "org" are read once, straight to the
    // position; the others are checked first, then go the general way.
    const bool direct = degrees && t.zone != "org" && t.east.find('\t') == std::string::npos &&
                        t.north.find('\t') == std::string::npos;
    if (degrees && !direct) {
        bool bad = false;
        geo::deg_value(t.east, "EW", bad);
        geo::deg_value(t.north, "NS", bad);
        if (bad) return false;
    }
    core::pos_rec p = out;
    try {
        if (!(direct ? geo::deg_texts_to_pos(t.east, t.north, p) : geo::grid_text_to_pos(t.zone, t.east, t.north, p)))
            return false;
    } catch (const vb::Error&) {
        return false;
    }
    // a grid position beyond a pole is no place either
    if (!geo::pos_possible(p)) return false;
    out = p;
    return true;
}

bool pos_texts_hold(const core::pos_rec& p, const PosTexts& t)
{
    if (t.east.empty() || t.north.empty()) return false;
    // a degree text names every place of the earth (to a metre): only grid texts are read back
    if (geo::posform_sel >= 0 && geo::posform_sel <= 2) return true;
    if (geo::pos_text_fault(t.zone, t.east, t.north) != geo::PosTextFault::none) return false;
    core::pos_rec back = p;
    return pos_from_texts(t, back) && geo::within_5m(p, back);
}

void report_unusable(std::vector<LineDiag> bad)
{
    if (!unfit_characters.odd_lines.empty()) {
        std::vector<LineDiag> odd;
        for (const int l : unfit_characters.odd_lines) odd.push_back({l, "no UTF-8"});
        const int n = int(odd.size());
        core::read_loss_box(core::lang_text(core::count_text(core::utf8_lines_texts, long(n)), path_msg(core::selfil_name), n,
                                            line_numbers_text(odd)),
                            platform::vbExclamation);
        unfit_characters.odd_lines.clear();
    }
    if (unfit_characters.count > 0) {
        const int n = unfit_characters.count;
        core::read_loss_box(core::lang_text(core::count_text(core::unknown_chars_texts, long(n)), path_msg(core::selfil_name), n,
                                            unfit_characters.line),
                            platform::vbExclamation);
        unfit_characters = {};
    }
    if (bad.empty()) return;
    std::stable_sort(bad.begin(), bad.end(), [](const LineDiag& a, const LineDiag& b) { return a.line < b.line; });
    core::read_loss_box(core::lang_text(core::count_text(core::bad_lines_texts, long(bad.size())), int(bad.size()),
                                        path_msg(core::selfil_name), line_numbers_text(bad)),
                        platform::vbExclamation);
}

void file_kinds_note(std::string_view bytes, unsigned (*kind_of)(std::string_view key), bool whole_line)
{
    unsigned kinds = 0;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        const std::string_view line = bytes.substr(at, end - at);
        kinds |= kind_of(whole_line ? line.substr(0, line.find('\r')) : line.substr(0, line.find_first_of(" \t\r")));
        at = end + 1;
    }
    core::file_holds(core::selfil_name, kinds);
}

int32_t file_time(int32_t t) { return t < 0 ? int32_t((-int64_t(t)) / 86400 * 86400) : t; }

namespace {

// The key a route token stands for, as rou_add pads it.
std::string key_of(const std::string& t)
{
    std::string s = vb::trim(t);
    return s.size() <= 6 ? core::pad_right(s, 6) : s.size() < 10 ? core::pad_right(s, 10) : s;
}

// A replacing read empties the list when the file gives its first record.
void list_start(WpReadJob& job)
{
    if (wp_replace_pending) wp_replace_now(job);
}

void read_records_begin(WpReadJob& job)
{
    core::job_window().status("");
    job.pointer.busy(true);
    core::wp_select_busy = true;
}

// False when the table is full (the job has said so): the read ends.
bool read_insert(WpReadJob& job, core::wp_in_rec& rec)
{
    list_start(job);
    ++job.wp_count;
    return job.insert(rec, job.had_list ? -3 : -1);
}

// The route a reader collects: handed to rou_add (and counted) when it holds points. A route
// keeps at most max_wp_rou points; the routes cut to that are remembered with the number of
// points the file gave them.
struct RouteCollector {
    WpReadJob& job;
    core::rou_rec route;
    int offered = 0, kept = 0;   // points the file gave the route, and those it holds
    std::vector<std::pair<std::string, int>> cut;
    explicit RouteCollector(WpReadJob& j) : job(j) { route.name = ""; }
    void give()
    {
        if (route.keys.empty()) return;
        if (wp_replace_pending) {
            // before any waypoint of a replacing read: the new list would hold none of its
            // points, so the route takes nothing and the list it would replace stays
            core::read_loss_box(core::lang_text(1640, vb::trim(route.name.str()),
                                                vb::trim(vb::replace(route.keys, "$", " "))),
                                platform::vbCritical);
            route.keys.clear();
            offered = kept = 0;
            return;
        }
        // named as the route table shows it ("_" a blank, a route without a name without one)
        if (offered > kept) cut.emplace_back(vb::trim(vb::replace(route.name.str(), "_", " ")), offered);
        core::rou_add(route);
        // a route none of whose points the list holds is no route taken (the table's check
        // removes it)
        if (route_kept()) ++job.rou_count;
        offered = kept = 0;
    }
    void start(const std::string& name)
    {
        route = core::rou_rec{};
        route.name = name;
        offered = kept = 0;
    }
    // the trimmed name (a key of the table as it stands: `exact`) and "$", up to max_wp_rou keys
    void add_key(const std::string& name, bool exact = false)
    {
        ++offered;
        if (kept >= core::max_wp_rou) return;
        route.keys += (exact ? name : vb::trim(name)) + "$";
        ++kept;
    }
    // Once at the end of the read: the first route cut short by name with its number of points
    // (text 9300), and how many more were (text 9301).
    void report_cut() const
    {
        if (cut.empty()) return;
        std::string text = core::lang_text(9300, cut.front().first, cut.front().second, core::max_wp_rou);
        if (cut.size() > 1) text += core::crlf + core::lang_text(core::count_text(core::more_routes_cut_texts, cut.size() - 1), int(cut.size() - 1));
        core::read_loss_box(text, platform::vbExclamation);
    }
};

// A record's time from its date text; false when the text cannot be read at all, or holds a
// control byte (a NUL, say), which would end the reading of a number in it and give a time the
// file does not hold.
template <class Step>
bool time_of(const std::function<int32_t(const Step&)>& fn, const Step& it, int32_t& out)
{
    if (control_byte_in(it.when)) return false;
    try {
        out = fn(it);
        return true;
    } catch (const vb::Error&) {
        return false;
    }
}

// A route point given by its position (BNA): the waypoint at exactly that place, else a new
// waypoint named after the route.
std::string route_point_name(WpReadJob& job, RouteCollector& route, const core::pos_rec& p)
{
    list_start(job);   // a replacing read looks for the point in the new list only
    for (int i = 0; i <= core::wayp_anz; ++i)
        if (core::wayp[i].pos().lat == p.lat && core::wayp[i].pos().lon == p.lon) return core::wayp_name(i);
    std::string name = vb::trim(vb::left(route.route.name.str(), 6));
    core::wayp_name_unique(name, "", -1);
    core::wp_in_rec rec;
    rec.name = name;
    rec.pos = p;
    rec.time = 0;
    rec.prox = 0;
    rec.symb_disp = 0;
    rec.alt = -32768;
    if (!read_insert(job, rec)) return "";
    return rec.name.str();
}

}   // namespace

namespace {

// The steps of a waypoint read, one after the other, into the tables.
class WpApplier {
public:
    // `points`: about how many waypoints the read brings (room is made for them at once)
    WpApplier(WpReadJob& job, const WpApplySteps& steps, size_t points) : job_(job), steps_(steps), route_(job)
    {
        read_records_begin(job);
        // the table grows by at most the file's points (and never past its 32,768 entries)
        core::wayp.reserve(int(std::min<size_t>(size_t(core::wayp.size()) + points, 32768)));
    }

    // False when the read ends here (a stop, a refused head or point, a cancel).
    bool step(WpStep& it)
    {
        bool go_on = true;
        switch (it.kind) {
        case WpStep::Datum:
        case WpStep::Format: go_on = !steps_.head || steps_.head(it); break;
        case WpStep::Stop: stop_text_ = it.number; return false;
        case WpStep::RouteStart:
            // a control byte in a route's name (a NUL first makes it a route without a name) is
            // damage in its line: told, the route still taken
            if (control_byte_in(it.text)) bad_.push_back({it.line, "route name holds a control byte"});
            route_.start(it.text);
            break;
        case WpStep::RouteEnd: route_.give(); break;   // a route without a point taken is none
        case WpStep::RouteKey: {
            auto f = renamed_.find(key_of(it.text));
            const std::string& key = f != renamed_.end() ? f->second : it.text;
            // a name that begins with a blank keeps it
            route_.add_key(key, !key.empty() && key[0] == ' ');
            break;
        }
        case WpStep::RoutePos: {
            core::pos_rec p;
            if (!pos_from_texts(it.pos, p)) {
                bad_.push_back({it.line, "position"});
                break;
            }
            const std::string name = route_point_name(job_, route_, p);
            if (job_.table_full) {
                go_on = false;
                break;
            }
            route_.add_key(name, true);
            break;
        }
        case WpStep::Point: {
            if (steps_.point && !steps_.point(it)) {
                go_on = false;
                break;
            }
            core::wp_in_rec& rec = it.rec;
            if (!it.when.empty() && steps_.time && !time_of(steps_.time, it, rec.time)) {
                bad_.push_back({it.line, "date"});
                break;
            }
            if (!pos_from_texts(it.pos, rec.pos)) {
                bad_.push_back({it.line, "position"});
                break;
            }
            const std::string old_key = core::wayp_key(rec.name.str(), rec.comment);
            const std::string passed = rec.name.str();
            if (!read_insert(job_, rec)) {
                go_on = false;
                break;
            }
            // stored under another name: route keys that name it follow
            const std::string new_key = core::wayp_key(rec.name.str(), rec.comment);
            if (rec.name.str() != passed && new_key != old_key) renamed_.emplace(old_key, new_key);
            // the key with the "@" part of the comment: the route runs through this one of
            // waypoints of one name
            if (it.in_route) route_.add_key(core::wayp_key(rec.name.str(), rec.comment), true);
            break;
        }
        }
        if (!go_on || job_.progress(it.end)) {
            ended_early_ = true;
            return false;
        }
        return true;
    }

    // `closes_last_route`: the format hands its last route over at the end of the file, which a
    // read that ended early has not reached.
    // `cut`: the file ends inside a route (told once the read is done, unless it ended before).
    void finish(std::vector<LineDiag> decoder_bad, bool closes_last_route, const std::optional<RouteCut>& cut)
    {
        decoder_bad.insert(decoder_bad.end(), bad_.begin(), bad_.end());
        const bool cut_told = cut && !ended_early_ && !stop_text_;
        // What the list holds now is less than the file: a save over it would lose the rest.
        if (ended_early_ || !decoder_bad.empty() || cut_told) core::file_read_partly(core::selfil_name);
        if (stop_text_) {
            read_stop_text(stop_text_);
            report_unusable(std::move(decoder_bad));
            route_.report_cut();
            return;
        }
        if (ended_early_ && closes_last_route) route_.give();
        job_.branch_end(steps_.end_mode);
        if (steps_.keep) steps_.keep->restore();
        wp_read_common_end();
        report_unusable(std::move(decoder_bad));
        route_.report_cut();
        if (cut_told)
            core::read_loss_box(core::lang_text(core::count_text(core::route_cut_after_texts, cut->points), path_msg(core::selfil_name), cut->name, cut->points),
                                platform::vbExclamation);
    }

private:
    WpReadJob& job_;
    const WpApplySteps& steps_;
    RouteCollector route_;
    std::map<std::string, std::string> renamed_;   // old key -> new key, the first rename wins
    std::vector<LineDiag> bad_;
    int stop_text_ = 0;   // the read stopped with this message
    bool ended_early_ = false;
};

}   // namespace

void wp_apply(WpReadJob& job, WpDecoded& d, const WpApplySteps& steps)
{
    const size_t points = size_t(
        std::count_if(d.items.begin(), d.items.end(), [](const WpStep& it) { return it.kind == WpStep::Point; }));
    WpApplier a(job, steps, points);
    for (WpStep& it : d.items)
        if (!a.step(it)) break;
    a.finish(std::move(d.bad),
             !d.items.empty() && d.items.back().kind == WpStep::RouteEnd && d.items.back().number == 0, d.cut_route);
}

void wp_apply_decoding(WpReadJob& job, const WpApplySteps& steps, size_t points,
                       const std::function<WpDecoded(WpSink)>& decode)
{
    WpApplier a(job, steps, points);
    WpDecoded d = decode([&a](WpStep& it) { return a.step(it); });
    a.finish(std::move(d.bad), d.closes_last_route, d.cut_route);
}

WpDecoded wp_decode_head(const std::function<WpDecoded(WpSink)>& decode)
{
    WpDecoded head = decode([](WpStep&) { return false; });
    head.bad.clear();
    return head;
}

namespace {

// The points of a track read, one step after the other, into the table.
class TrackApplier {
public:
    TrackApplier(TrackReadJob& job, const TrackDecoded& head, const TrackApplySteps& steps)
        : job_(job), first_pause_(head.first_pause), gap_rule_(head.gap_rule), title_(head.title), steps_(steps)
    {
        core::job_window().status("");
        job.pointer.busy(true);
        // the track keeps its title until the file gives a point (replacing or added to)
    }
    std::vector<LineDiag> bad;

    // False when the read ends here (a full table, a stop, a cancel).
    bool step(TrackStep& it)
    {
        if (it.kind == TrackStep::Datum || it.kind == TrackStep::Format)
            return !steps_.head || steps_.head(it) || ended_early();
        if (it.kind == TrackStep::Stop) {
            ended_early_ = true;
            read_stop_box(core::lang_text(it.number, path_msg(core::selfil_name)), platform::vbCritical);
            return false;
        }
        if (steps_.point && !steps_.point(it)) return ended_early();
        TrackPoint p;
        p.time = it.time;
        if (!it.when.empty() && steps_.time && !time_of(steps_.time, it, p.time)) {
            bad.push_back({it.line, "date"});
            return true;
        }
        core::pos_rec pos;
        if (!pos_from_texts(it.pos, pos)) {
            bad.push_back({it.line, "position"});
            return true;
        }
        p.lat = pos.lat;
        p.lon = pos.lon;
        if (track_replace_pending) track_replace_now(job_);   // the file's first point: the track it replaces goes now
        title_take();
        p.pause = it.pause || (first_ && first_pause_) || (gap_rule_ && track_gap_break(p.time));
        p.section_col = it.section_col ? it.section_col : first_ ? int16_t(1) : int16_t(0);
        p.text = std::move(it.text);
        p.alt = it.alt;
        if (!track_add(job_, p)) return ended_early();
        first_ = false;
        if (track_progress(job_, it.end)) return ended_early();
        return true;
    }

    // `d`: the decoding, with the points its head announced and the point lines that followed.
    void finish(std::vector<LineDiag> decoder_bad, const TrackDecoded& d)
    {
        decoder_bad.insert(decoder_bad.end(), bad.begin(), bad.end());
        // fewer point lines than the head announced: the file was cut short (told unless the read
        // ended before its end, or lines were damaged: two run together are one line, and a line
        // cut short is told as damaged)
        const bool cut = !ended_early_ && !d.stopped && d.announced > d.found && decoder_bad.empty();
        // A track with less than the file holds (stopped, full, cancelled, lines skipped, cut): a
        // save over the file would lose the rest.
        if (ended_early_ || !decoder_bad.empty() || cut) core::file_read_partly(core::selfil_name);
        job_.branch_end();
        report_unusable(std::move(decoder_bad));
        if (cut)
            core::read_loss_box(core::lang_text(2528, path_msg(core::selfil_name), d.announced, d.found),
                                platform::vbExclamation);
    }

private:
    TrackReadJob& job_;
    bool first_pause_, gap_rule_;
    std::optional<std::string> title_;
    const TrackApplySteps& steps_;
    void title_take()
    {
        if (title_) track_titel_set(*title_);
        title_.reset();
    }
    bool first_ = true;
    bool ended_early_ = false;
    bool ended_early()
    {
        ended_early_ = true;
        return false;
    }
};

}   // namespace

void track_apply(TrackReadJob& job, TrackDecoded& d, const TrackApplySteps& steps)
{
    TrackApplier a(job, d, steps);
    for (TrackStep& it : d.items)
        if (!a.step(it)) break;
    a.finish(std::move(d.bad), d);
}

void track_apply_decoding(TrackReadJob& job, const TrackDecoded& head, const TrackApplySteps& steps,
                          const std::function<TrackDecoded(TrackSink)>& decode)
{
    TrackApplier a(job, head, steps);
    TrackDecoded d = decode([&a](TrackStep& it) { return a.step(it); });
    a.finish(std::move(d.bad), d);
}

TrackDecoded track_head(const std::function<TrackDecoded(TrackSink)>& decode)
{
    TrackDecoded head = decode([](TrackStep&) { return false; });
    head.bad.clear();
    return head;
}

namespace {

// The file decoded, decimal degrees in the job's datum, the datum question, the steps applied.
template <class Job, class Decoded, class Steps, class Time>
void no_datum_read(Job& job, Decoded (*decode)(std::string_view), Time time,
                   void (*apply)(Job&, Decoded&, const Steps&))
{
    const std::string bytes = job_file_bytes(job.file_len);
    Decoded d = decode(bytes);
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    keep.use_format(0);
    datum_lesen("-", "");
    Steps steps;
    if constexpr (std::is_same_v<Steps, WpApplySteps>) steps.keep = &keep;
    steps.time = std::move(time);
    apply(job, d, steps);
}

}   // namespace

void no_datum_wp_read(WpReadJob& job, WpDecoded (*decode)(std::string_view), std::function<int32_t(const WpStep&)> time)
{
    no_datum_read(job, decode, std::move(time), wp_apply);
}

void no_datum_track_read(TrackReadJob& job, TrackDecoded (*decode)(std::string_view),
                         std::function<int32_t(const TrackStep&)> time)
{
    no_datum_read(job, decode, std::move(time), track_apply);
}

void no_datum_write_start(FormatKeeper& keep)
{
    keep.use_format(0);
    datum_schreiben("");   // may offer WGS 84; the file carries no datum
}

void write_begin(WpWriteJob& job, const char* kind)
{
    job.pointer.busy(true);
    core::job_window().status(kind);
    platform::do_events();
}

void for_chosen_waypoints(WpWriteJob& job, const std::function<void(int k)>& fn)
{
    const int lines = core::main_list.count ? core::main_list_count() : core::wayp_anz + 1;
    for (int i = 0; i < lines; ++i) {
        int k = core::main_list.item ? core::main_list_item(i) : i;
        if (k >= 0 && k <= core::wayp_anz && job.wp_chosen(i, k)) {
            ++job.wp_count;
            fn(k);
        }
        if (job.progress(i, lines - 1)) break;
    }
}

void for_chosen_routes(WpWriteJob& job, const std::function<void(int r)>& fn)
{
    if (job.aborted || job.options.find('R') == std::string::npos) return;
    job.routes_taken = true;
    for (int r = 0; r <= core::rou_anz && r < int(core::rou.size()) && !core::op_abort; ++r) {
        if (!job.route_chosen(r)) continue;
        ++job.rou_count;
        fn(r);
    }
}

std::vector<int> route_points(const core::rou_rec& r)
{
    std::vector<int> points;
    for (core::Tokens t(r.keys, '$'); !t.empty();) {
        const std::string_view key = t.next();
        if (key.empty()) continue;
        int k = core::wayp_find(key, -1, core::wayp_anz);
        if (k >= 0) points.push_back(k);
    }
    return points;
}

std::string held_text(std::string_view text, std::string_view bad, char sub, bool& changed)
{
    std::string r = one_line(text);
    for (char& c : r) {
        if (bad.find(c) == std::string_view::npos) continue;
        c = sub;
        changed = true;
    }
    return r;
}

void shortfall_add(std::string& shortfall, const std::string& text)
{
    if (!shortfall.empty()) shortfall += core::crlf;
    shortfall += text;
}

void shortfall_changed(std::string& shortfall, int n, const std::string& format)
{
    if (n > 0) shortfall_add(shortfall, core::lang_text(core::count_text(core::wp_chars_changed_texts, n), n, format, path_msg(core::selfil_name)));
}

void shortfall_route_points(std::string& shortfall, int n, const std::string& format)
{
    if (n > 0) shortfall_add(shortfall, core::lang_text(core::count_text(core::rp_not_tied_texts, n), n, format, path_msg(core::selfil_name)));
}

void NameRepeats::add(std::string key, int k)
{
    changed_ = changed_ || key != core::wayp_name(k);
    keys_.push_back(std::move(key));
    ks_.push_back(k);
}

void NameRepeats::count()
{
    if (counted_) return;
    counted_ = true;
    if (!changed_) return;
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (written_[keys_[i]]++ > 0) ++repeats_;
        else first_[keys_[i]] = ks_[i];
    }
}

bool NameRepeats::shared(const std::string& key, int k)
{
    count();
    const auto f = written_.find(key);
    return f != written_.end() && first_[key] != k;
}

void NameRepeats::report(std::string& shortfall, const std::string& format)
{
    count();
    if (repeats_ > 0) shortfall_add(shortfall, core::lang_text(core::count_text(core::wp_name_repeated_texts, repeats_), repeats_, format, path_msg(core::selfil_name)));
}

void RouteCopies::add(const std::string& name, std::vector<std::string> keys, int shared)
{
    const int points = int(keys.size());
    // the route table names a route whose name is blank once its "_" are blanks, or holds "<" or
    // ">", by its number alone
    const std::string blanked = vb::replace(name, "_", " ");
    const bool nameless = vb::trim(blanked).empty() || blanked.find_first_of("<>") != std::string::npos;
    // (a route without points is none the reader keeps, and no copy)
    if (points == 0) {
        shared_ += shared;
        return;
    }
    const auto [at, first] = routes_.emplace(std::move(keys), First{nameless, shared == points});
    if (first) {
        shared_ += shared;
    } else if (shared == 0 && nameless && at->second.nameless && at->second.none_back) {
        at->second.none_back = false;   // this one is what the read keeps; a later copy is lost
    } else {
        copied_ += points;
    }
}

void RouteCopies::report(std::string& shortfall, const std::string& format)
{
    shortfall_route_points(shortfall, shared_, format);
    if (copied_ > 0) shortfall_add(shortfall, core::lang_text(core::count_text(core::rp_route_copy_texts, copied_), copied_, format, path_msg(core::selfil_name)));
}

void write_finish(WpWriteJob& job, const std::string& path, const std::string& text)
{
    job.pointer.busy(false);
    // a cancelled save leaves the old file as it was (the save command has not removed it)
    if (job.aborted || core::op_abort) {
        core::write_cancelled();
        return;
    }
    if (!text_file_write(path, text)) return;
    core::write_placed(core::lang_text(core::count_text(core::wp_rou_written_texts, job.wp_count, job.rou_count),
                                       job.wp_count, job.rou_count),
                       job.shortfall.empty() ? job.left_out(path) : job.shortfall);
    // a file that lacks records of the list is no save of the list
    if (!job.shortfall.empty()) {
        platform::msgbox(job.shortfall, platform::vbExclamation);
        return;
    }
    if (job.complete()) core::job_window().set_result("OK");
}

bool track_add(TrackReadJob& job, const TrackPoint& p)
{
    if (!track_append(p)) {
        read_stop_box(core::lang_text(2400), platform::vbCritical);   // no further points taken
        return false;
    }
    ++job.count;
    return true;
}

bool track_gap_break(int32_t time)
{
    return core::track_anz < 0 || int64_t(time) - int64_t(core::track_pts[size_t(core::track_anz)].time) > 300;
}

bool track_progress(TrackReadJob& job, long long pos)
{
    if (!job.progress(pos, job.count)) return false;
    core::read_loss_box(core::lang_text(2420), platform::vbCritical);
    return true;
}

void track_write_points(TrackWriteJob& job, const char* kind, const std::function<void(int i)>& fn)
{
    core::job_window().status(kind);
    platform::do_events();
    job.pointer.busy(true);
    for (int i = job.from; i <= job.to; ++i) {
        ++job.count;
        fn(i);
        if (job.progress(i)) break;
    }
}

}   // namespace formats
