#include "core/datum_file.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/numparse.h"
#include "core/tokenizer.h"
#include "geo/datum.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <unordered_map>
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

// The first line that the tables would take but that cannot serve, told with its line and
// field: a user grid whose numbers cannot form a projection (a field that is no number, a
// central meridian beyond 180 degrees, a latitude of origin beyond 90 degrees, a scale factor
// not above 0: every position of such a grid would be written at its origin or not at all), and
// a datum name on two lines (a file's datum name would find only one of them). Empty when there
// is none. Lines the reader skips (`skipped`) are not in the tables and not checked.
std::string datum_file_fault(const std::string& bytes, const std::vector<geo::SkippedLine>& skipped)
{
    const std::vector<std::string> lines = file_lines(bytes);
    std::unordered_map<std::string, size_t> names;   // datum name -> its line number
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t number_of_line = i + 1;
        if (std::any_of(skipped.begin(), skipped.end(),
                        [&](const geo::SkippedLine& l) { return size_t(l.line) == number_of_line; }))
            continue;
        const std::string& line = lines[i];
        if (!line.empty() && line[0] == '=') continue;
        std::string rest = line;
        if (!line.empty() && line[0] == '#') {
            rest.erase(0, 1);
            str_token(rest, ',');   // the grid's name
            str_token(rest, ',');   // its datum
            for (int field = 0; field < 5; ++field) {
                const std::string text = vb::trim(str_token(rest, ','));
                double v = 0;
                bool number = is_numeric(text);
                if (number) {
                    try {
                        v = vb::val(text);
                    } catch (const vb::Error&) {
                        number = false;
                    }
                }
                if (!number) return lang_text(9411, long(number_of_line), lang_text(9414 + field), text);
                const bool fits = field == 0   ? std::abs(v) <= 180
                                  : field == 1 ? std::abs(v) <= 90
                                  : field == 2 ? v > 0
                                               : true;
                if (!fits) return lang_text(9412, long(number_of_line), lang_text(9414 + field), text);
            }
            continue;
        }
        const std::string name = vb::trim(str_token(rest, ','));
        if (name.empty()) continue;   // an empty line: an unnamed datum
        auto [it, fresh] = names.try_emplace(name, number_of_line);
        if (!fresh) return lang_text(9413, long(it->second), long(number_of_line), name);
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
    const std::string& bytes = *read;
    std::vector<geo::SkippedLine> skipped;
    geo::datum_table_parse(bytes, &skipped);
    if (!datum_file_usable(bytes)) {
        platform::msgbox(core::lang_text(9302, "Datum.ini", folder), platform::vbCritical);
        platform::end_program(1);
    }
    if (const std::string fault = datum_file_fault(bytes, skipped); !fault.empty()) {
        platform::msgbox(core::lang_text(9410, "Datum.ini", folder) + core::crlf + fault, platform::vbCritical);
        platform::end_program(1);
    }
    if (!skipped.empty()) {
        std::string text;
        const size_t shown = std::min<size_t>(skipped.size(), 20);
        for (size_t i = 0; i < shown; ++i) {
            if (i) text += core::crlf;
            text += core::lang_text(1021, skipped[i].line) + core::crlf + "  " + skipped[i].text;
        }
        if (shown < skipped.size()) text += core::crlf + "...";
        platform::msgbox(text, platform::vbExclamation);
    }
}

}   // namespace core
