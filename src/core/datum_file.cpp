#include "core/datum_file.h"

#include "core/globals.h"
#include "core/lang.h"
#include "geo/datum.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <filesystem>

namespace core {

namespace {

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
// LF), its last line not cut within its fields, and the datum WGS 84 (a named datum whose shifts
// are all 0) among those read. Without WGS 84 no position can be shown or read; a file emptied,
// cut short or overwritten with other bytes gives none or made-up datums.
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
        return !vb::trim(d.name).empty() && d.a == zero.a && d.f == zero.f && d.dx == 0 && d.dy == 0 && d.dz == 0;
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
