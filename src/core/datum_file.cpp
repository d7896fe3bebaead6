#include "core/datum_file.h"

#include "core/globals.h"
#include "core/lang.h"
#include "geo/datum.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <algorithm>
#include <filesystem>

namespace core {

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
    if (geo::datum_wgs == -1) platform::msgbox(core::lang_text(1020), platform::vbCritical);
}

}   // namespace core
