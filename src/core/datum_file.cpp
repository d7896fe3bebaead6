#include "core/datum_file.h"

#include "core/globals.h"
#include "core/lang.h"
#include "geo/datum.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <algorithm>
#include <filesystem>

namespace core {

void datum_file_read()
{
    const std::filesystem::path dir = std::filesystem::current_path();
    const auto file = platform::find_file_ci(dir, "Datum.ini");
    if (!file) {
        platform::msgbox(core::lang_text(1010, "Datum.ini", dir.string()), platform::vbCritical);
        platform::end_program();
    }
    const std::string bytes = platform::read_file(*file).value_or(std::string());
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
