#include "core/datum_file.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/numparse.h"
#include "core/tokenizer.h"
#include "geo/datum.h"
#include "geo/possible.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <optional>
#include <unordered_set>
#include <vector>

namespace core {

namespace {

const std::string kWgsName = "WGS 84";

std::vector<std::string> file_lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t e = bytes.find('\n', i);
        std::string line = bytes.substr(i, e == std::string::npos ? std::string::npos : e - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (e == std::string::npos) break;
        i = e + 1;
    }
    return lines;
}

// The ranges the fields of the file may take: those of the earth's ellipsoids and of the
// transverse Mercator grids in use, well beyond each (real semi-major axes lie within 6376 to
// 6379 km and 6371 km for a sphere, flattenings below 1/290, scale factors within 0.9996 to
// 1.0003, false origins within 61,000 km), and far inside what the conversions and the map can
// hold (a false easting near 2^31 overflows the map's grid lines).
constexpr double kAxisMin = 6350000, kAxisMax = 6400000;
constexpr double kFlatteningMax = 0.01;
constexpr double kScaleMin = 0.9, kScaleMax = 1.1;
constexpr double kFalseOriginMax = 100000000;

// The number a field holds; nullopt for a text that is no number (an empty field, "x587") or a
// number beyond a double. Blanks and tabs around the number are passed over, as the number
// reader passes over them.
std::optional<double> field_number(const std::string& text)
{
    const size_t from = text.find_first_not_of(" \t"), to = text.find_last_not_of(" \t");
    const std::string number = from == std::string::npos ? std::string() : text.substr(from, to - from + 1);
    if (!is_numeric(number)) return std::nullopt;
    try {
        return vb::val(number);
    } catch (const vb::Error&) {
        return std::nullopt;
    }
}

// The first field of the file that the tables cannot take as it stands, told with its line and
// field; empty when there is none. Every field of every line is checked here:
// - line 1: each datum named for a built-in format is a datum of the file;
// - a datum line: da, df and the shifts are numbers; da and df give an earth ellipsoid; each
//   shift fits the table's 16 bits (a cut line, whose missing fields would be shifts of 0, is
//   told at its first missing field);
// - a user grid: its datum is in the file; its numbers form a projection (central meridian
//   within 180 degrees, latitude of origin within 90, scale factor near 1) with false origins in
//   range;
// - a further name ("="): its datum is in the file.
// An empty line is an unnamed datum with all values 0, as the file format has it. A datum name
// may stand on several lines: every look-up by name takes the last of them (a corrected copy
// appended to the file), and the last all-zero line is WGS 84.
std::string datum_file_fault(const std::string& bytes)
{
    const std::vector<std::string> lines = file_lines(bytes);
    std::unordered_set<std::string> exact;   // datum names as the look-ups compare them
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#' || line[0] == '=') continue;
        std::string rest = line;
        exact.insert(str_token(rest, ','));
    }
    const auto at = [](size_t line, const std::string& field) { return lang_text(9454, long(line), field); };
    const auto not_number = [](size_t line, const std::string& field, const std::string& text) {
        return lang_text(9411, long(line), field, text);
    };
    const auto outside = [&](size_t line, const std::string& field, const std::string& text, double lo, double hi) {
        return at(line, field) + " " + lang_text(9455, text, lo, hi);
    };
    const auto unknown = [&](size_t line, const std::string& name) {
        return exact.count(name) ? std::string() : lang_text(9453, long(line), lang_text(9452), name);
    };

    if (!lines.empty()) {
        std::string first = lines[0];
        for (int k = 0; k < 11 && !first.empty(); ++k) {
            const size_t comma = first.find(',');
            const std::string name = first.substr(0, comma);
            first = comma == std::string::npos ? std::string() : first.substr(comma + 1);
            if (name.empty()) continue;   // a format without a datum of its own
            if (std::string f = unknown(1, name); !f.empty()) return f;
        }
    }

    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t number_of_line = i + 1;
        const std::string& line = lines[i];
        if (line.empty()) continue;
        if (line[0] == '=') {
            std::string rest = line.substr(1);
            if (vb::trim(str_token(rest, ',')).empty()) continue;   // no name: nothing to look up
            if (std::string f = unknown(number_of_line, vb::trim(rest)); !f.empty()) return f;
            continue;
        }
        std::string rest = line;
        if (line[0] == '#') {
            rest.erase(0, 1);
            str_token(rest, ',');   // the grid's name
            if (std::string f = unknown(number_of_line, str_token(rest, ',')); !f.empty()) return f;
            for (int field = 0; field < 5; ++field) {
                const std::string text = vb::trim(str_token(rest, ','));
                const std::string label = lang_text(9414 + field);
                const std::optional<double> v = field_number(text);
                if (!v) return not_number(number_of_line, label, text);
                const bool projection = field == 0   ? geo::lon_deg_possible(*v)
                                        : field == 1 ? geo::lat_deg_possible(*v)
                                        : field == 2 ? *v > 0
                                                     : true;
                if (!projection) return lang_text(9412, long(number_of_line), label, text);
                if (field == 2 && !(*v >= kScaleMin && *v <= kScaleMax))
                    return outside(number_of_line, label, text, kScaleMin, kScaleMax);
                if (field >= 3 && !(std::abs(*v) <= kFalseOriginMax))
                    return outside(number_of_line, label, text, -kFalseOriginMax, kFalseOriginMax);
            }
            continue;
        }
        str_token(rest, ',');   // the datum's name
        const char* const field_names[] = {"da", "df", "dx", "dy", "dz"};
        double v[5] = {};
        std::string text[5];
        for (int field = 0; field < 5; ++field) {
            text[field] = vb::trim(str_token(rest, ','));
            const std::string label = lang_text(field < 2 ? 9451 : 9450, field_names[field]);
            const std::optional<double> n = field_number(text[field]);
            if (!n) return not_number(number_of_line, label, text[field]);
            v[field] = *n;
        }
        // The ellipsoid: da alone gives the axis, df (after its scaling) the flattening.
        float a = 0, f = 0;
        bool held = true;
        try {
            geo::datum_ellipsoid(v[0], v[1], a, f);
        } catch (const vb::Error&) {
            held = false;
        }
        const int bad = !held                               ? (std::abs(v[0]) > FLT_MAX ? 0 : 1)
                        : !(a >= kAxisMin && a <= kAxisMax) ? 0
                        : !(f >= 0 && f <= kFlatteningMax)  ? 1
                                                            : -1;
        if (bad >= 0)
            return at(number_of_line, lang_text(9451, field_names[bad])) + " " +
                   lang_text(9456, text[bad], held ? vb::format(a, "0") : std::string("?"),
                             held ? vb::format(f, "0.0000000") : std::string("?"));
        for (int field = 2; field < 5; ++field)
            if (!(v[field] > -32768.5 && v[field] < 32767.5))
                return outside(number_of_line, lang_text(9450, field_names[field]), text[field], -32768, 32767);
    }
    return {};
}

// A line of the file other than the first with all its fields: a datum has six (name, da, df,
// dx, dy, dz), a user grid ("#") seven, a further name ("=") two.
bool line_complete(const std::string& line)
{
    const auto commas = std::count(line.begin(), line.end(), ',');
    if (!line.empty() && line[0] == '#') return commas >= 6;
    if (!line.empty() && line[0] == '=') return commas >= 1;
    return commas >= 5;
}

// Whether the bytes read as the datum file can serve: text (no control bytes but tab, CR and
// LF), its last line not cut within its fields, and the datum WGS 84 (the datum of that name,
// with shifts all 0) among those read. Without WGS 84 no position can be shown or read; a file
// emptied, cut short or overwritten with other bytes gives none or made-up datums. The formats
// name WGS 84 by that name (line 1, the foreign files): another all-zero line (an empty line is
// an unnamed datum of that kind) does not stand for it.
bool datum_file_usable(const std::string& bytes)
{
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n') return false;
    }
    if (!bytes.empty() && bytes.back() != '\n') {
        const size_t nl = bytes.rfind('\n');
        if (nl != std::string::npos && !line_complete(bytes.substr(nl + 1))) return false;
    }
    if (geo::datum_wgs < 0 || size_t(geo::datum_wgs) >= geo::datum.size()) return false;
    const geo::datum_rec& zero = geo::datum[size_t(geo::datum_wgs)];
    return std::any_of(geo::datum.begin(), geo::datum.end(), [&](const geo::datum_rec& d) {
        return vb::ucase(vb::trim(d.name)) == kWgsName && d.a == zero.a && d.f == zero.f && d.dx == 0 && d.dy == 0 &&
               d.dz == 0;
    });
}

// The file's text in the program's code page: a file saved as UTF-8 with its byte-order mark
// (as editors offer it) is taken as UTF-8, any other as the code page's bytes.
std::string datum_file_text(const std::string& bytes)
{
    static const std::string bom = "\xEF\xBB\xBF";
    if (bytes.compare(0, bom.size(), bom) != 0) return bytes;
    return platform::utf8_to_1252(std::string_view(bytes).substr(bom.size()));
}

}   // namespace

void datum_file_read()
{
    // Without its datums the program cannot convert a single position: a missing or unreadable
    // file ends it, with a failure code.
    const std::filesystem::path dir = std::filesystem::current_path();
    const std::string folder = platform::utf8_to_1252(dir.string());
    const auto file = platform::find_file_ci(dir, "Datum.ini");
    if (!file) {
        platform::msgbox(core::lang_text(1010, "Datum.ini", folder), platform::vbCritical);
        platform::end_program(1);
    }
    const std::optional<std::string> read = platform::read_file(*file);
    if (!read) {
        platform::msgbox(core::lang_text(8840, "Datum.ini", folder), platform::vbCritical);
        platform::end_program(1);
    }
    const std::string bytes = datum_file_text(*read);
    geo::datum_table_parse(bytes);
    if (!datum_file_usable(bytes)) {
        platform::msgbox(core::lang_text(9302, "Datum.ini", folder), platform::vbCritical);
        platform::end_program(1);
    }
    if (const std::string fault = datum_file_fault(bytes); !fault.empty()) {
        platform::msgbox(core::lang_text(9410, "Datum.ini", folder) + core::crlf + fault, platform::vbCritical);
        platform::end_program(1);
    }
}

}   // namespace core
