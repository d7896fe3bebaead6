// geo_probe: the program's own position conversions on the command line, for cross-checks
// against independent tools.
//   geo_probe --format N [--datum NAME] [--zone K] [--km]
//       reads lines "lat lon" (decimal degrees, WGS 84) and prints "zone<TAB>east<TAB>north"
//   geo_probe --format N [--datum NAME] [--zone K] --inverse
//       reads lines "zone<TAB>east<TAB>north" and prints "lat lon" (WGS 84, 8 decimals); an
//       empty line when the texts name no position
// The datum file is the program folder's "Datum.ini" (ROAMKIT_HOME or this executable's folder).
#include "../support/c_numbers.h"
#include "core/globals.h"
#include "core/datum_file.h"
#include "core/pos.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/postext.h"
#include "geo/select.h"
#include "geo/textpos.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Boxes go to standard error; a beep is noted there too.
class ConsoleDialogs : public platform::Dialogs {
public:
    int msgbox(const std::string& text, int, const std::string&) override
    {
        std::cerr << "geo_probe: " << text << "\n";
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override { std::cerr << "geo_probe: beep\n"; }
    int show_modal(QWidget*) override { return platform::ModalRejected; }
    [[noreturn]] void end_program(int code) override { std::exit(code ? code : 1); }
};

int32_t to_semi(double deg)
{
    double s = std::nearbyint(deg / 180.0 * 2147483648.0);
    if (s >= 2147483648.0) s -= 4294967296.0;
    return static_cast<int32_t>(s);
}

int usage()
{
    std::cerr << "usage: geo_probe --format N [--datum NAME] [--zone K] [--km] [--inverse]\n";
    return 2;
}

}   // namespace

int main(int argc, char** argv)
{
    ConsoleDialogs dialogs;
    platform::set_dialogs(&dialogs);
    int format = -1, zone = 0;
    bool inverse = false, km = false;
    std::string datum_name;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--format" && i + 1 < argc) format = std::atoi(argv[++i]);
        else if (a == "--datum" && i + 1 < argc) datum_name = argv[++i];
        else if (a == "--zone" && i + 1 < argc) zone = std::atoi(argv[++i]);
        else if (a == "--inverse") inverse = true;
        else if (a == "--km") km = true;
        else return usage();
    }
    if (format < 0) return usage();

    std::error_code ec;
    std::filesystem::current_path(platform::program_dir(), ec);
    core::datum_file_read();
    geo::datum_select_start();
    if (format >= geo::format_count()) {
        std::cerr << "geo_probe: no format " << format << "\n";
        return 2;
    }
    geo::format_select(format);
    if (!datum_name.empty()) {
        int found = -1;
        for (size_t i = 0; i < geo::datum.size(); ++i)
            if (geo::datum[i].name == datum_name) found = static_cast<int>(i);
        if (found < 0) {
            std::cerr << "geo_probe: no datum \"" << datum_name << "\"\n";
            return 2;
        }
        geo::datum_sel = found;
    }
    geo::zone_sel = zone;
    core::grid_km = km;

    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        try {
            if (inverse) {
                std::string zone_text, east, north;
                std::istringstream is(line);
                std::getline(is, zone_text, '\t');
                std::getline(is, east, '\t');
                std::getline(is, north, '\t');
                core::pos_rec p{};
                if (geo::grid_text_to_pos(zone_text, east, north, p)) {
                    test::c_printf("%.8f %.8f\n", p.lat / 2147483648.0 * 180.0, p.lon / 2147483648.0 * 180.0);
                } else {
                    std::printf("\n");
                }
            } else {
                std::istringstream is(line);
                double lat, lon;
                if (!(is >> lat >> lon)) {
                    std::printf("\n");
                    continue;
                }
                core::pos_rec p{to_semi(lat), to_semi(lon)};
                std::string zone_text, east, north;
                geo::pos_to_grid_text(p, zone_text, east, north, 0);
                std::printf("%s\t%s\t%s\n", zone_text.c_str(), east.c_str(), north.c_str());
            }
        } catch (const vb::Error& e) {
            std::cerr << "geo_probe: " << e.what() << "\n";
            std::printf("\n");
        }
        std::fflush(stdout);
    }
    return 0;
}
