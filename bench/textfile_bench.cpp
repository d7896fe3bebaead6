// The text file jobs on 30,000 waypoints and a track of 30,000 points: the own text list
// (format word "Roamkit") and OziExplorer (".wpt" waypoints, ".plt" track), each written by its
// writing job and read back by its reading job into an empty list or track, with every waypoint
// inserted into the table and the main list's lines, the common end without a main window.
// Positions in decimal degrees on WGS 84 (OziExplorer's own; the text list's default).
// Two files of an unusual shape, read as the program reads them, for the time's growth with the
// file's size: a map's calibration file whose title is one line of 1 or 10 MB (with the map panel
// shown, whose label shows the title), and an OziExplorer
// ".wpt" file that holds one waypoint record 20,000 or 200,000 times.
#include "bench_app.h"
#include "core/routes.h"
#include "core/save.h"
#include "core/hooks.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "formats/formats.h"
#include "formats/listwin.h"
#include "formats/trackjobs.h"
#include "formats/wpjobs.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/select.h"
#include "map/render/calfile.h"
#include "map/render/mapstate.h"
#include "map/window/zeich_st.h"
#include "core/datum_file.h"
#include "core/track.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int N = 30000;

bench::NoBoxes no_boxes;

// The main list's lines as the window keeps them: one waypoint index per line.
std::vector<int> lines;

void main_list_install()
{
    core::main_list.count = [] { return int(lines.size()); };
    core::main_list.item = [](int l) { return l >= 0 && l < int(lines.size()) ? lines[size_t(l)] : -1; };
    core::main_list.set_item = [](int l, int it) { lines.at(size_t(l)) = it; };
    core::main_list.marked = [](int) { return false; };
    core::main_list.unmark_all = [] {};
    core::main_list.find = [](int it) {
        for (size_t l = 0; l < lines.size(); ++l)
            if (lines[l] == it) return int(l);
        return -1;
    };
    core::main_list.add = [](int it, bool) { lines.push_back(it); };
    core::main_list.remove = [](int l) { lines.erase(lines.begin() + l); };
}

formats::ListState lw;

bool setup()
{
    static const bool ok = [] {
        if (!bench::datum_file_beside()) return false;
        lw.posform = geo::posform_texts();
        for (const auto& d : geo::datum) lw.datum.push_back(d.name);
        formats::set_list_window(&lw);
        formats::formats_register();
        return true;
    }();
    return ok;
}

void degrees_wgs84()
{
    formats::datum_choose(geo::datum_wgs);
    formats::posform_choose(0);
    formats::datum_choose(geo::datum_wgs);
}

int32_t semi(double deg) { return int32_t(std::lround(deg / 180.0 * 2147483648.0)); }

// 30,000 waypoints over central Europe with names, comments, times, symbols and altitudes.
void fill_waypoints()
{
    core::model_reset();
    lines.clear();
    main_list_install();
    core::wayp.resize(N);
    for (int i = 0; i < N; ++i) {
        core::wayp_rec& w = core::wayp[i];
        char name[16];
        std::snprintf(name, sizeof name, "W%05d", i);
        w.set_name(name);
        w.set_comment(i % 3 ? "a comment of some length" : "summit cross");
        w.set_pos({semi(45.0 + (i % 997) * 0.00731), semi(5.0 + (i / 997) * 0.2113 + (i % 7) * 0.0013)});
        w.time = 447431400 + i * 60;
        w.symb = int16_t(i % 100);
        w.alt = int16_t(i % 3000);
        lines.push_back(i);
    }
    core::wayp_anz = N - 1;
    core::refp = core::refp_rec{"REF", {semi(47.0), semi(8.0)}};
}

// A track of 30,000 points 20 m apart, a point every 5 s, altitudes, a pause every 1,000 points.
void fill_track()
{
    core::track_reset();
    for (int i = 0; i < N; ++i) {
        formats::TrackPoint p;
        p.lat = semi(47.0 + i * 0.00018);
        p.lon = semi(8.0 + (i % 500) * 0.00026);
        p.time = 447431400 + i * 5;
        p.pause = i % 1000 == 0;
        p.section_col = int16_t(i == 0 ? 1 : 0);
        p.alt = int16_t(400 + i % 1500);
        formats::track_append(p);
    }
}

// The OziExplorer files get their own extensions; the text list's get ".txt".
std::string bench_path(const char* word, const char* ozi_ext, const char* txt_end)
{
    bool ozi = std::string(word) == "OziExplorer";
    return (std::filesystem::temp_directory_path() /
            (std::string("roamkit_textbench_") + word + (ozi ? ozi_ext : txt_end)))
        .string();
}
std::string file_path(const char* word) { return bench_path(word, ".wpt", ".txt"); }
std::string track_path(const char* word) { return bench_path(word, ".plt", "_t.txt"); }

// Times `read` each round after an untimed `reset`; `ok` checks what was read (and says what not).
template <class Reset, class Read, class Ok>
void read_rounds(benchmark::State& st, Reset reset, Read read, Ok ok)
{
    for (auto _ : st) {
        st.PauseTiming();
        reset();
        st.ResumeTiming();
        read();
        st.PauseTiming();
        if (!ok() || no_boxes.boxes) {
            st.SkipWithError("wrong count");
            break;
        }
        st.ResumeTiming();
    }
    if (no_boxes.boxes) st.SkipWithError("a message box was shown");
    st.SetItemsProcessed(st.iterations() * N);
}

void wp_write(benchmark::State& st, const char* word)
{
    if (!setup()) return st.SkipWithError("Datum.ini not found");
    degrees_wgs84();
    fill_waypoints();
    for (auto _ : st) {
        core::selfil_name = file_path(word);
        core::wp_fmt = word;
        formats::D_W_Schreiben("W");
    }
    if (no_boxes.boxes) st.SkipWithError("a message box was shown");
    st.SetItemsProcessed(st.iterations() * N);
}

void wp_read(benchmark::State& st, const char* word)
{
    if (!setup()) return st.SkipWithError("Datum.ini not found");
    degrees_wgs84();
    fill_waypoints();
    core::selfil_name = file_path(word);
    core::wp_fmt = word;
    formats::D_W_Schreiben("W");
    read_rounds(
        st,
        [&] {
            core::model_reset();   // it unhooks the main list
            lines.clear();
            main_list_install();
            degrees_wgs84();
            core::selfil_name = file_path(word);
            core::wp_fmt = word;
        },
        [] { formats::D_W_Lesen(); },
        [] {
            if (core::wayp_anz == N - 1 && int(lines.size()) == N) return true;
            std::fprintf(stderr, "%d waypoints, %d lines\n", core::wayp_anz + 1, int(lines.size()));
            return false;
        });
}

void track_write(benchmark::State& st, const char* word)
{
    if (!setup()) return st.SkipWithError("Datum.ini not found");
    degrees_wgs84();
    fill_track();
    for (auto _ : st) {
        core::selfil_name = track_path(word);
        core::track_fmt = word;
        formats::D_T_Schreiben("");
    }
    if (no_boxes.boxes) st.SkipWithError("a message box was shown");
    st.SetItemsProcessed(st.iterations() * N);
}

void track_read(benchmark::State& st, const char* word)
{
    if (!setup()) return st.SkipWithError("Datum.ini not found");
    degrees_wgs84();
    fill_track();
    core::selfil_name = track_path(word);
    core::track_fmt = word;
    formats::D_T_Schreiben("");
    read_rounds(
        st,
        [&] {
            core::track_reset();
            degrees_wgs84();
            core::selfil_name = track_path(word);
            core::track_fmt = word;
        },
        [] { formats::D_T_Lesen_click(); },
        [] {
            if (core::track_anz == N - 1) return true;
            std::fprintf(stderr, "%d points\n", core::track_anz + 1);
            return false;
        });
}

void BM_TextWpWrite30000(benchmark::State& st) { wp_write(st, "Roamkit"); }
void BM_TextWpRead30000(benchmark::State& st) { wp_read(st, "Roamkit"); }
void BM_TextTrackWrite30000(benchmark::State& st) { track_write(st, "Roamkit"); }
void BM_TextTrackRead30000(benchmark::State& st) { track_read(st, "Roamkit"); }
void BM_OziWpWrite30000(benchmark::State& st) { wp_write(st, "OziExplorer"); }
void BM_OziWpRead30000(benchmark::State& st) { wp_read(st, "OziExplorer"); }
void BM_OziTrackWrite30000(benchmark::State& st) { track_write(st, "OziExplorer"); }
void BM_OziTrackRead30000(benchmark::State& st) { track_read(st, "OziExplorer"); }
// A calibration file whose title is one line of st.range(0) bytes.
void BM_CalTitleLine(benchmark::State& st)
{
    const size_t n = size_t(st.range(0));
    const std::string path = (std::filesystem::temp_directory_path() / "roamkit_textbench_title.cal").string();
    {
        std::string cal = "Roamkit cal\r\n1\r\n" + std::string(n, 'T') + "\r\n2400 1800\r\n";
        cal += "100.0 200.0 560000000 95000000 ALPHA \r\n2300.0 1700.0 559000000 96000000 BRAVO \r\n";
        cal += "0.0\r\n300\r\n";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return st.SkipWithError("cannot write the file");
        std::fwrite(cal.data(), 1, cal.size(), f);
        std::fclose(f);
    }
    // the map panel shown, whose label shows the file's name and the title
    map::map_window_install();
    map::zeich_st::instance().show();
    for (auto _ : st) {
        map::cal_read(path, 0);
        platform::do_events();   // the panel lays out and paints what it shows
        if (map::cal_state != 3 || map::karte_titel.size() != n) {
            st.SkipWithError("not read");
            break;
        }
    }
    std::filesystem::remove(path);
    if (no_boxes.boxes) st.SkipWithError("a message box was shown");
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(n));
}

// An OziExplorer waypoint file holding one record st.range(0) times: each repeat is the same
// waypoint again, which the insertion leaves out.
void BM_OziRepeatedRecords(benchmark::State& st)
{
    if (!setup()) return st.SkipWithError("Datum.ini not found");
    const int n = int(st.range(0));
    degrees_wgs84();
    fill_waypoints();
    core::wayp.resize(1);
    core::wayp_anz = 0;
    lines.assign(1, 0);
    const std::string path = bench_path("OziExplorer", "_rep.wpt", "");
    core::selfil_name = path;
    core::wp_fmt = "OziExplorer";
    formats::D_W_Schreiben("W");
    {
        std::string text;
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[65536];
            for (size_t k; (k = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, k);
            std::fclose(f);
        }
        const size_t last = text.rfind("\r\n", text.size() - 3);
        if (last == std::string::npos) return st.SkipWithError("no record written");
        const std::string record = text.substr(last + 2);
        for (int i = 1; i < n; ++i) text += record;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return st.SkipWithError("cannot write the file");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    for (auto _ : st) {
        st.PauseTiming();
        core::model_reset();
        lines.clear();
        main_list_install();
        degrees_wgs84();
        core::selfil_name = path;
        core::wp_fmt = "OziExplorer";
        st.ResumeTiming();
        formats::D_W_Lesen();
        if (core::wayp_anz != 0 || no_boxes.boxes) {
            st.SkipWithError("not read as one waypoint");
            break;
        }
    }
    std::filesystem::remove(path);
    st.SetItemsProcessed(int64_t(st.iterations()) * n);
}

BENCHMARK(BM_TextWpWrite30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextWpRead30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextTrackWrite30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextTrackRead30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OziWpWrite30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OziWpRead30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OziTrackWrite30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OziTrackRead30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalTitleLine)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OziRepeatedRecords)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    bench::run_offscreen(argc, argv, no_boxes);
    // ROAMKIT_BENCH_KEEP keeps the files written (to time other programs on the same files)
    if (!std::getenv("ROAMKIT_BENCH_KEEP"))
        for (const char* w : {"Roamkit", "OziExplorer"}) {
            std::filesystem::remove(file_path(w));
            std::filesystem::remove(track_path(w));
        }
    return 0;
}
