// map_probe: the program's map drawing from files on the command line, for checks from outside.
//   map_probe [--wp FILE] [--track FILE] [--map FILE.cal ...] --format N [--datum NAME] [--zone Z]
//             --scale DENOM --center "LAT LON" [--sheet WxH] [--paper A4|A5|Letter] [--portrait]
//             [--options KEY=VALUE ...] --out FILE.png|FILE.pdf [--positions]
// Waypoint and track files are read by the program's own readers, the format chosen by the file's
// extension as the file dialog lists them; --format (and --datum, --zone) apply after the files
// are read, as choosing them in the main window does. The view is the map window's at a typed scale, centred
// on LAT LON (decimal degrees, WGS 84). A PNG is the map window's picture of the sheet at 0.1 mm
// per pixel (--sheet in mm, default 278.9x197.4); a PDF is one sheet through the printer path (the
// PDF target; --paper its paper, default A4, with margins of 10 mm). The window is maximised, so
// the sheet is landscape, unless --portrait: then the window is a normal one, which the drawing
// shapes to a portrait sheet ("Querformat" cleared). --options sets the map panel's controls by name (zeigen_t=1, zeit_feld=15,
// track_titel=Tour, ...). --positions prints one line per waypoint and track point that lies on the
// drawing: "W<TAB>name<TAB>x_mm<TAB>y_mm" and "T<TAB>index<TAB>x_mm<TAB>y_mm".
// Every box the program shows goes to standard error. Exit status:
//   0  the drawing was made (the PNG or PDF written) and no critical box was shown;
//   3  the drawing was made and written, and a critical box was shown on the way (say a map
//      picture of the folder that cannot be read and is left out of the best-map choice);
//   1  the drawing was not made: it stopped or failed (its box on standard error), or a PDF
//      sheet was not written because nothing was drawn on it (--options OK_leer=1 prints empty
//      sheets); nothing is written;
//   2  a bad argument, an unreadable file (also a missing or unreadable map picture) or a view
//      that cannot be drawn around its centre (beyond 180 degrees west or east, beyond a pole,
//      or with the centre off the middle of the frame), each said as such on standard error.
#include "../support/c_numbers.h"
#include "app/op.h"
#include "platform/vecstate.h"
#include "app/shell.h"
#include "core/datum_file.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/track.h"
#include "core/wayp_box.h"
#include "core/waypoints.h"
#include "formats/format_table.h"
#include "formats/formats.h"
#include "formats/listwin.h"
#include "formats/trackjobs.h"
#include "geo/datum.h"
#include "geo/grids.h"
#include "geo/select.h"
#include "map/render/calfile.h"
#include "map/render/mapfind.h"
#include "map/render/drawing.h"
#include "map/render/finish.h"
#include "map/render/layer_objects.h"
#include "map/render/mapstate.h"
#include "map/render/pictures.h"
#include "map/render/transform.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "probe_profile.h"
#include "platform/printer.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPageLayout>
#include <QPageSize>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double px_per_mm = 10;   // 0.1 mm per pixel

// Boxes go to standard error; questions are answered No. Critical boxes are counted (exit status 3).
class ProbeDialogs : public platform::Dialogs {
public:
    std::string pdf_out;
    int critical = 0;
    int msgbox(const std::string& text, int style, const std::string&) override
    {
        std::cerr << "map_probe: " << platform::to_q(text).toStdString() << "\n";
        if ((style & 0x70) == platform::vbCritical) ++critical;
        if ((style & 7) == platform::vbYesNo || (style & 7) == platform::vbYesNoCancel) return platform::vbNo;
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        // The job window runs its job; nothing else is shown.
        if (dynamic_cast<app::Op*>(w)) return app::Op::run_shown(w);
        return platform::ModalRejected;
    }
    [[noreturn]] void end_program(int code) override { std::exit(code ? code : 1); }
    platform::FileAnswer file_dialog(const platform::FileRequest&) override
    {
        platform::FileAnswer a;
        if (!pdf_out.empty()) a.files.push_back(pdf_out);
        return a;
    }
};

// The map window as the drawing sees it: maximised (unless portrait), its inner area the sheet at 0.1 mm per pixel,
// text sizes in points of the paper.
class ProbeWindow : public map::DrawWindow {
public:
    QSize size;
    QImage image;
    bool minimized() const override { return false; }
    bool portrait = false;
    bool maximized() const override { return !portrait; }
    QSize outer() const override { return size; }
    void set_outer(QSize s) override { size = s; }
    QPoint position() const override { return {}; }
    void move_to(QPoint) override {}
    QSize screen() const override { return {100000, 100000}; }
    QSize inner() const override { return size; }
    void close_window() override {}
    void set_caption(const std::string&) override {}
    QImage& store() override { return image; }
    void store_changed() override {}
    double logical_dpi() const override { return 25.4 * px_per_mm; }
};

[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "map_probe: " << message << "\n";
    std::exit(2);
}

int usage()
{
    std::cerr << "usage: map_probe [--wp FILE] [--track FILE] [--map FILE.cal ...] --format N [--datum NAME]"
                 " [--zone Z] --scale DENOM --center \"LAT LON\" [--sheet WxH] [--paper A4|A5|Letter]"
                 " [--portrait] [--options KEY=VALUE ...] --out FILE.png|FILE.pdf [--positions]\n";
    return 2;
}

int32_t to_semi(double deg)
{
    double s = std::nearbyint(deg / 180.0 * 2147483648.0);
    if (s >= 2147483648.0) s -= 4294967296.0;
    return static_cast<int32_t>(s);
}

std::string lower(std::string s)
{
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The format word of the first entry of the file dialog's list for the job whose patterns hold
// the file's extension.
std::string format_by_extension(const std::string& path, const std::string& job)
{
    const std::string ext = lower(std::filesystem::path(path).extension().string());
    if (ext.empty()) return {};
    for (const formats::FileFormat& f : formats::file_formats()) {
        const char* entry = formats::format_entry(f, job);
        if (!entry) continue;
        const std::string e = lower(entry);
        for (size_t s = e.find("*."); s != std::string::npos; s = e.find("*.", s + 1)) {
            const size_t end = e.find(';', s);
            if (e.substr(s + 1, end == std::string::npos ? std::string::npos : end - s - 1) == ext) return f.word;
        }
    }
    return {};
}

bool set_option(const std::string& key, const std::string& value)
{
    const std::string v = platform::from_q(QString::fromStdString(value));
    const int n = std::atoi(value.c_str());
    struct PanelInt {
        const char* name;
        int* field;
    } ints[] = {{"zeigen_w", &map::panel.zeigen_w}, {"zeigen_r", &map::panel.zeigen_r},
                {"zeigen_t", &map::panel.zeigen_t}, {"zeigen_k", &map::panel.zeigen_k},
                {"gesamt_w", &map::panel.gesamt_w}, {"gesamt_r", &map::panel.gesamt_r},
                {"gesamt_t", &map::panel.gesamt_t}, {"gesamt_k", &map::panel.gesamt_k}};
    for (const auto& p : ints)
        if (key == p.name) return *p.field = n, true;
    const char* vals[] = {"zeit_feld", "meil_feld", "gesch_feld", "alt_feld"};
    const char* checks[] = {"zeigen_zeit", "zeigen_meil", "zeigen_gesch", "zeigen_alt"};
    for (size_t i = 0; i < 4; ++i) {
        if (key == vals[i]) return core::map_opts.vals_text[i] = v, true;
        if (key == checks[i]) return core::map_opts.vals_check[i] = n, true;
    }
    if (key == "OK_leer") return map::panel.ok_leer = n != 0, true;
    if (key == "track_titel") return formats::track_titel_set(v), true;
    if (key == "karte_titel") return map::karte_titel = v, true;
    if (key == "wayp_titel") return formats::list_window().set_title(v), true;
    if (key == "print_col") return core::print_col = n != 0, true;
    for (const core::MapKey& k : core::map_keys())
        for (const core::MapField& f : k.fields) {
            if (key == f.control) return core::map_opts.*f.member = f.control2 ? (n ? 0 : 1) : n, true;
            if (f.control2 && key == f.control2) return core::map_opts.*f.member = n ? 1 : 0, true;
        }
    return false;
}

void read_file(const std::string& path, bool track, ProbeDialogs& d)
{
    if (!std::filesystem::is_regular_file(path)) fail("cannot read \"" + path + "\"");
    const std::string word = format_by_extension(path, track ? "T_O" : "W_O");
    if (word.empty()) fail("no " + std::string(track ? "track" : "waypoint") + " format reads \"" + path + "\"");
    core::selfil_name = path;
    (track ? core::track_fmt : core::wp_fmt) = word;
    const int before = d.critical;
    app::job_run(track ? "T_O" : "W_O");
    const bool empty = track ? core::track_anz < 0 : core::wayp_anz < 0;
    if (d.critical != before || empty) fail("cannot read \"" + path + "\"");
}

}   // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    platform::vector_state_clear();
    ProbeDialogs dialogs;
    platform::set_dialogs(&dialogs);

    std::string wp_file, track_file, datum_name, out, center;
    std::vector<std::string> maps, options;
    int format = -1, zone = 0;
    long scale = 0;
    double sheet_w = 278.9, sheet_h = 197.4;
    bool positions = false;
    static QPageSize::PageSizeId paper = QPageSize::A4;
    bool portrait = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--wp" && more) wp_file = argv[++i];
        else if (a == "--track" && more) track_file = argv[++i];
        else if (a == "--map" && more) maps.push_back(argv[++i]);
        else if (a == "--format" && more) format = std::atoi(argv[++i]);
        else if (a == "--datum" && more) datum_name = argv[++i];
        else if (a == "--zone" && more) zone = std::atoi(argv[++i]);
        else if (a == "--scale" && more) scale = std::atol(argv[++i]);
        else if (a == "--center" && more) center = argv[++i];
        else if (a == "--sheet" && more) {
            const std::string s = argv[++i];
            const size_t x = s.find_first_of("xX");
            if (x == std::string::npos) return usage();
            sheet_w = test::c_atof(s.substr(0, x).c_str());
            sheet_h = test::c_atof(s.substr(x + 1).c_str());
            if (!(sheet_w >= 10 && sheet_h >= 10 && sheet_w <= 2000 && sheet_h <= 2000)) return usage();
        } else if (a == "--paper" && more) {
            const std::string n = argv[++i];
            if (n == "A4") paper = QPageSize::A4;
            else if (n == "A5") paper = QPageSize::A5;
            else if (n == "Letter") paper = QPageSize::Letter;
            else return usage();
        } else if (a == "--options") {
            while (i + 1 < argc && std::string(argv[i + 1]).find('=') != std::string::npos)
                options.push_back(argv[++i]);
        } else if (a == "--out" && more) out = argv[++i];
        else if (a == "--positions") positions = true;
        else if (a == "--portrait") portrait = true;
        else return usage();
    }
    double lat = 0, lon = 0;
    {
        std::istringstream is(center);
        if (!(is >> lat >> lon) || std::abs(lat) > 90 || std::abs(lon) > 180) return usage();
    }
    const std::string ext = lower(std::filesystem::path(out).extension().string());
    if (format < 0 || scale < 100 || scale > 100000000 || (ext != ".png" && ext != ".pdf")) return usage();

    // Paths given relative to where the probe was called from, before it changes to the
    // program's folder for its data files; the settings go to a file of this run only.
    const auto here = [](std::string& f) {
        if (!f.empty()) f = std::filesystem::absolute(f).string();
    };
    here(wp_file), here(track_file), here(out);
    for (std::string& m : maps) here(m);
    std::error_code ec;
    std::filesystem::current_path(platform::program_dir(), ec);
    static const ProbeProfile profile("map_probe");

    core::datum_file_read();
    geo::datum_select_start();
    if (format >= geo::format_count()) fail("no format " + std::to_string(format));
    int datum_found = -1;
    if (!datum_name.empty()) {
        for (size_t i = 0; i < geo::datum.size(); ++i)
            if (geo::datum[i].name == datum_name) datum_found = int(i);
        if (datum_found < 0) fail("no datum \"" + datum_name + "\"");
    }
    // The position format, datum and zone as chosen in the main window; chosen again after the
    // files are read, which set the format of a file that names its own.
    const auto choose_format = [&] {
        geo::format_select(format);
        if (datum_found >= 0) geo::datum_sel = datum_found;
        geo::zone_sel = zone;
    };
    choose_format();

    formats::formats_register();
    formats::ListState list;
    formats::set_list_window(&list);
    if (!wp_file.empty()) read_file(wp_file, false, dialogs);
    // The waypoints as the main list holds them: the waypoint layer draws the list's waypoints.
    for (int i = 0; i <= core::wayp_anz; ++i) core::wayp_box.add_item(core::wayp_name(i), i);
    if (!track_file.empty()) read_file(track_file, true, dialogs);
    choose_format();
    for (size_t m = 0; m < maps.size(); ++m) {
        if (!std::filesystem::is_regular_file(maps[m])) fail("cannot read \"" + maps[m] + "\"");
        if (m == 0) {
            const int before = dialogs.critical;
            map::cal_read(maps[m], 0);
            if (map::cal_state != 3 || dialogs.critical != before) fail("cannot read \"" + maps[m] + "\"");
            // The current map is the picture beside its calibration file, as opening it would make
            // it; it has to be there and be a picture.
            const std::string base = core::file_strip_ext(maps[m]);
            const std::string pic = map::map_picture_of(maps[m]);   // the program's own look-up
            if (pic.empty())
                fail("no map picture \"" + base + ".bmp\", \".jpg\" or \".gif\" beside \"" + maps[m] + "\"");
            if (!std::filesystem::is_regular_file(pic) || QImageReader(QString::fromStdString(pic)).read().isNull())
                fail("cannot read \"" + pic + "\"");
            map::karte_dir = map::karte[0].pic_path = pic;
            map::cal_file = map::karte[0].cal_path = maps[m];
        }
    }

    map::panel.zeigen_w = core::wayp_anz >= 0 ? 1 : 0;
    map::panel.zeigen_t = core::track_anz >= 0 ? 1 : 0;
    map::panel.zeigen_r = 0;
    map::panel.zeigen_k = maps.empty() ? 0 : 1;
    for (const std::string& o : options) {
        const size_t eq = o.find('=');
        if (!set_option(o.substr(0, eq), o.substr(eq + 1))) fail("unknown option \"" + o.substr(0, eq) + "\"");
    }
    map::panel.massstab_akt = 1;
    map::panel.massstab_feld = map::scale_caption(int32_t(scale));
    core::ini_put(core::profil_akt, "Printer", vb::format(sheet_w, "0.0") + " " + vb::format(sheet_h, "0.0"));

    if (portrait) core::map_opts.quer = 0, core::map_opts.quer_auto = 0;
    ProbeWindow window;
    window.portrait = portrait;
    window.size = QSize(int(std::lround(sheet_w * px_per_mm)), int(std::lround(sheet_h * px_per_mm)));
    map::draw_window = &window;
    app::zeich_state = 1;
    map::objects_layer_install();
    map::map_layers_install();
    map::finish_install();
    map::hook_printer_setup = [](bool landscape, bool) {
        platform::printer_select(platform::pdf_target_name());
        platform::current_printer().page = QPageLayout(QPageSize(paper), QPageLayout::Portrait,
                                                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        platform::printer_set_landscape(landscape);
        return true;
    };

    // The view: first a sketch of the sheet at this scale with every corner at the centre, where
    // the frame's lower left corner is the centre. The point half a frame left of and below it
    // is the south-west corner of the view, taken back with the program's own inverse; the
    // north-east corner mirrors it about the centre, so that the centre lies in the middle of
    // the frame at every scale (also where the meridians converge over a large view).
    const int32_t c_lat = to_semi(lat), c_lon = to_semi(lon);
    map::view_lat0 = map::view_lat1 = c_lat;
    map::view_lon0 = map::view_lon1 = c_lon;
    const auto layers = map::draw_layers;
    map::draw_layers = {};
    map::zeich_zeichnen0();
    map::draw_layers = layers;
    {
        const int critical = dialogs.critical;
        core::pos_rec sw{};
        map::xy_to_wgs(map::sheet_off_x - map::sheet_scroll_x / 2.0f,
                       map::draw_h - map::sheet_off_y + map::sheet_scroll_y / 2.0f, sw);
        const std::string view = "the view of 1 : " + std::to_string(scale) + " around " + center;
        if (dialogs.critical != critical) fail(view + " cannot be worked out: the drawing reported the error above");
        // The north-east corner mirrors the south-west one about the centre; a corner beyond the
        // range of positions cannot be drawn, nor can one that the inverse had to stop at 180
        // degrees west (the range's lowest value).
        const int64_t lat1 = 2 * int64_t(c_lat) - sw.lat, lon1 = 2 * int64_t(c_lon) - sw.lon;
        const auto fits = [](int64_t v) { return v > INT32_MIN && v < INT32_MAX; };
        if (!fits(sw.lat) || !fits(lat1) || std::abs(lat1) > (int64_t(1) << 30) ||
            std::abs(int64_t(sw.lat)) > (int64_t(1) << 30))
            fail(view + " reaches beyond 90 degrees north or south");
        if (!fits(sw.lon) || !fits(lon1)) fail(view + " does not fit between 180 degrees west and east");
        map::view_lat0 = sw.lat, map::view_lon0 = sw.lon;
        map::view_lat1 = int32_t(lat1), map::view_lon1 = int32_t(lon1);
        float x = 0, y = 0;
        map::wgs_to_xy(core::pos_rec{c_lat, c_lon}, x, y, 0);
        if (dialogs.critical != critical || x == map::no_xy)
            fail(view + " cannot place its centre: the drawing reported the error above");
        // The centre in the middle of the frame, as near as the program's own positions come at
        // this scale: grid positions in whole metres, degree positions through single-precision
        // radians (some decimetres), each also in the way back from the sheet to the corner. Two
        // metres on the ground, or half a millimetre on the sheet where that is more.
        const double off = std::hypot(double(x) - (map::sheet_off_x + map::sheet_scroll_x / 2.0),
                                      double(y) - (map::draw_h - map::sheet_off_y - map::sheet_scroll_y / 2.0));
        const double allowed = std::max(0.5, 2.0 * 1000.0 / double(scale));
        if (!(off <= allowed)) {
            char mm[64];
            test::c_snprintf(mm, sizeof mm, "%.2f mm from the middle of the frame (%.2f mm allowed)", off, allowed);
            fail(view + " puts the centre " + mm);
        }
    }

    const int critical_before = dialogs.critical;
    int16_t print_flag = ext == ".pdf" ? 1 : 0;
    if (print_flag) {
        dialogs.pdf_out = std::filesystem::absolute(out).string();
        std::filesystem::remove(out, ec);
    }
    // The drawing is made when it runs through its last layer (a drawing that stops or fails
    // leaves it out).
    bool made = false;
    const auto finish = map::draw_layers[map::layer_finish];
    map::draw_layers[map::layer_finish] = [&made, finish](map::DrawRun& r) {
        if (finish) finish(r);
        made = true;
    };
    map::zeich_zeichnen(print_flag);
    map::draw_layers[map::layer_finish] = finish;
    if (!made) {
        std::cerr << "map_probe: the drawing was not made\n";
        return 1;
    }
    if (print_flag == 0 && !window.image.save(QString::fromStdString(out))) fail("cannot write \"" + out + "\"");
    // A printed sheet on which nothing was drawn is not printed (unless "also empty sheets"):
    // no PDF, and the probe says so instead of ending as if it had written one.
    if (print_flag && !std::filesystem::is_regular_file(out)) {
        std::cerr << "map_probe: nothing was drawn on the sheet, so no PDF was written to \"" << out
                  << "\" (--options OK_leer=1 prints an empty sheet)\n";
        return 1;
    }

    if (positions) {
        const auto on_sheet = [](float x, float y) {
            return x > map::no_xy && x >= 0 && x <= map::draw_w && y >= 0 && y <= map::draw_h;
        };
        for (int i = 0; i <= core::wayp_anz; ++i) {
            float x = 0, y = 0;
            map::wp_xy(i, x, y);
            if (on_sheet(x, y))
                test::c_printf("W\t%s\t%.3f\t%.3f\n", platform::to_q(vb::trim(core::wayp_name(i))).toUtf8().constData(), x,
                            y);
        }
        for (int i = 0; i <= core::track_anz; ++i) {
            float x = 0, y = 0;
            map::track_pt_xy(i, x, y);
            if (on_sheet(x, y)) test::c_printf("T\t%d\t%.3f\t%.3f\n", i, x, y);
        }
    }
    return dialogs.critical != critical_before ? 3 : 0;
}
