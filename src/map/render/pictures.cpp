#include "map/render/pictures.h"

#include "map/render/labels.h"

#include "core/lang.h"
#include "core/globals.h"
#include "core/map_settings.h"
#include "core/tokenizer.h"
#include "geo/vbmath.h"
#include "map/render/calfile.h"
#include "map/render/calfit.h"
#include "map/render/mapfind.h"
#include "map/render/transform.h"
#include "platform/ui.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace map {

namespace {

double round_even(double v) { return geo::round_even(v); }

// Where one map lands: the destination in drawing units and the source as fractions of the
// picture (x from the left, y from the top), so that a picture read scaled down maps the same.
struct Placement {
    float left = 0, right = 0, top = 0, bottom = 0;
    double sx = 0, sy = 0, sw = 1, sh = 1;
};

// What became of placing one map.
enum class Placed {
    yes,
    left_out,   // the map is not drawn; the drawing goes on
    stop,       // the current map alone cannot be drawn: the drawing ends
};

// Fits map i to the present view and stores its corners' drawing coordinates. A map is left
// out when its calibration cannot be read again or, while a new picture is placed for
// calibration, a corner cannot be drawn. A map read from its file whose calibration gives it no
// extent (its two points on one pixel or one position, or corners that fall together or that
// the position format cannot draw) is told once per file and run, naming the file: a map of
// the folder's search is left out, the current map ends the drawing.
Placed map_place(int i, float& xa, float& ya, float& xb, float& yb)
{
    karte_rec& K = karte_at(i);
    // A calibration read from its file has its faults told once per file; one being made in
    // the calibration dialog has them told as they come.
    const bool from_file = !cal_mode && !K.cal_path.empty();
    const bool best = core::map_opts.zeigen_k_best != 0;
    const auto fit = [&](const cal_pkt_rec& a, const cal_pkt_rec& b, float& scale) {
        if (!from_file) {
            cal_set(a, b, scale, i);
            return true;
        }
        return cal_fit(a, b, scale, i, K.cal_path);
    };
    // `tell` is false when the fit has told its fault already.
    const auto no_extent = [&](bool tell) {
        if (tell) cal_tell_once(K.cal_path, core::lang_text(best ? 9651 : 9671, K.cal_path));
        return best ? Placed::left_out : Placed::stop;
    };
    if (cal_state == 3) {
        if (!cal_mode) {
            cal_read(K.cal_path, i);
            if (cal_state != 3) return Placed::left_out;
        }
        if (best) {
            karte_titel2 = core::file_dir(K.pic_path) + core::crlf + core::file_name(K.pic_path);
            if (hook_titles_shown) hook_titles_shown();
        }
        float scale = 0;
        const bool fitted = fit(cal_pkt[0], cal_pkt[1], scale);
        // Without a scale the fit leaves the corners as they were (another map's, or none).
        if (scale == 0 && from_file) return no_extent(fitted);
    }
    std::array<cal_pkt_rec, 2> p = cal_pkt;
    const auto corners = [&] {
        xa = ya = xb = yb = 0;
        wgs_to_xy(K.corner1, xa, ya, i);
        wgs_to_xy(K.corner2, xb, yb, i);
    };
    corners();
    if (cal_state == 3) {
        // Corners that coincide, or that the position format cannot place, leave nothing to
        // draw the picture into.
        if (xa == no_xy || xb == no_xy || xa - xb == 0 || ya - yb == 0) {
            if (from_file) return no_extent(true);
            platform::msgbox(core::lang_text(5000), platform::vbCritical);
            throw DrawStop{};
        }
        // One correction step: the calibration points are moved by the error with which they
        // project back onto the picture, and the map is fitted again.
        std::array<float, 2> cx{}, cy{};
        bool projectable = true;
        for (size_t k = 0; k < 2; ++k) {
            wgs_to_xy(p[k].pos, cx[k], cy[k], i);
            if (cx[k] == no_xy || cy[k] == no_xy) projectable = false;
        }
        if (projectable) {
            std::array<double, 2> px{}, py{};
            bool same = true;
            for (size_t k = 0; k < 2; ++k) {
                px[k] = double(cx[k] - xa) * K.pic_w / (xb - xa);
                py[k] = double(cy[k] - ya) * K.pic_h / (yb - ya);
                if (round_even(px[k]) != round_even(p[k].px) || round_even(py[k]) != round_even(p[k].py)) same = false;
            }
            if (!same) {
                for (size_t k = 0; k < 2; ++k) {
                    p[k].px = 2 * p[k].px - px[k];
                    p[k].py = 2 * p[k].py - py[k];
                }
                float scale = 0;
                fit(p[0], p[1], scale);
                corners();
            }
        }
    }
    K.corner_xy = {xa, xb, ya, yb};
    return xa != no_xy && xb != no_xy ? Placed::yes : Placed::left_out;
}

// What reading a calibration file replaces (the points, stretch, resolution, state and the
// title fields): kept before a map is placed and put back when it cannot be, so that a map
// left out leaves the calibration of the maps drawn as it was.
struct CalRead {
    int16_t state = cal_state;
    std::array<cal_pkt_rec, 2> pkt = cal_pkt;
    float stretch = map_stretch;
    int16_t dpi = scan_dpi;
    std::string title = karte_titel, title2 = karte_titel2;
    void restore() const
    {
        cal_state = state;
        cal_pkt = pkt;
        map_stretch = stretch;
        scan_dpi = dpi;
        if (karte_titel == title && karte_titel2 == title2) return;
        karte_titel = title;
        karte_titel2 = title2;
        if (hook_titles_shown) hook_titles_shown();
    }
};

// Clips one axis of the destination (lo..hi) to 0..limit; the source start s and size sw
// shrink in proportion.
void clip_side(float& lo, float& hi, double& s, double& sw, float limit)
{
    if (hi == lo) return;
    if (lo < 0) {
        s -= lo / double(hi - lo) * sw;
        sw = sw * hi / (hi - lo);
        lo = 0;
    }
    if (hi > limit) {
        sw = (limit - lo) * sw / (hi - lo);
        hi = limit;
    }
}

// The destination and source of map i: cropped to its edges when several maps are tiled,
// then clipped to the surface (the source shrinks in proportion).
Placement map_rect(const karte_rec& K, float xa, float ya, float xb, float yb, bool tiled)
{
    Placement m;
    m.left = xa, m.right = xb, m.bottom = ya, m.top = yb;
    const double W = K.pic_w > 0 ? K.pic_w : 1, H = K.pic_h > 0 ? K.pic_h : 1;
    if (tiled) {
        const double L = K.edge[2], B = K.edge[1];
        const double R = K.edge[0] > 0 ? K.edge[0] : W, T = K.edge[3] > 0 ? K.edge[3] : H;
        m.left = float(xa + (xb - xa) * L / W);
        m.right = float(xa + (xb - xa) * R / W);
        m.top = float(yb + (ya - yb) * (1 - T / H));
        m.bottom = float(yb + (ya - yb) * (1 - B / H));
        m.sx = L / W, m.sw = (R - L) / W;
        m.sy = 1 - T / H, m.sh = (T - B) / H;
    }
    clip_side(m.left, m.right, m.sx, m.sw, draw_w);
    clip_side(m.top, m.bottom, m.sy, m.sh, draw_h);
    return m;
}

QRectF source_of(const Placement& m, const QImage& img)
{
    return {m.sx * img.width(), m.sy * img.height(), m.sw * img.width(), m.sh * img.height()};
}

// Whether a map's placement shows any of it on the surface.
bool on_surface(const Placement& m) { return m.right > 0 && m.left < draw_w && m.bottom > 0 && m.top < draw_h; }

// The size a placed picture is shown at, so that a big scan is read only as fine as needed. A
// picture far larger than the view (a world map at a fine scale) is shown at more pixels than
// an int holds: held at a size no picture reaches, so it is read whole (as it is when the size
// is no number at all).
QSize shown_size(const Placement& m)
{
    const auto shown_px = [](double v) { return !(v > 0) ? 0 : v < 1e9 ? int(std::ceil(v)) : 1000000000; };
    return {shown_px((m.right - m.left) * scale_ratio_x / std::max(m.sw, 1e-6)),
            shown_px((m.bottom - m.top) * scale_ratio_y / std::max(m.sh, 1e-6))};
}

Placement placement_of(const karte_rec& K, bool tiled)
{
    const auto& c = K.corner_xy;   // x of corner 1, x of corner 2, y of corner 1, y of corner 2
    return map_rect(K, c[0], c[2], c[1], c[3], tiled);
}

}   // namespace

void pale_pass(QImage& img)
{
    if (img.isNull()) return;
    if (img.format() != QImage::Format_RGB32 && img.format() != QImage::Format_ARGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    const int w = img.width();
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(img.scanLine(y));
        // Half of every channel (the bit shifted into the next channel's top is masked off),
        // then 128 added to each; alpha stays as it was.
        for (int x = 0; x < w; ++x) {
            const uint32_t c = line[x];
            line[x] = (c & 0xFF000000u) | (((c >> 1) & 0x007F7F7Fu) + 0x00808080u);
        }
    }
}

void pictures_layer(DrawRun& r)
{
    further_maps = 0;
    karte_b = QImage();
    if (!panel.zeigen_k || !draw_window) return;
    const bool best = core::map_opts.zeigen_k_best != 0;
    const bool tiled = best && core::map_opts.zeigen_k_best4 != 0;
    const bool pale = core::map_opts.zeigen_k_h != 0;

    if (best) {
        map_find(true);
        if (karte_anz < 0) {
            // No map under the drawing: the buffer stays empty, so the blinking shows nothing.
            r.status_text = core::lang_text(4911);
            return;
        }
    } else {
        karte_anz = 0;
    }
    std::vector<std::string> failed;
    const auto fail = [&](const karte_rec& K) {
        const std::string name = core::file_name(K.pic_path.empty() ? K.cal_path : K.pic_path);
        if (std::find(failed.begin(), failed.end(), name) == failed.end()) failed.push_back(name);
    };
    const auto name_failed = [&] {
        if (failed.empty()) return;
        std::string names;
        for (const auto& n : failed) names += (names.empty() ? "" : ", ") + n;
        r.status_text = core::lang_text(7000, names);
    };

    // Every map is placed before any is drawn, the farthest first as they are drawn, so that
    // the current map's calibration is read last. A folder map that cannot be placed leaves the
    // table: it takes no place among the maps drawn, the nearest map drawn is map 0, and the
    // calibration read is that of the last map placed.
    std::vector<int16_t> state_of(size_t(karte_anz + 1));
    std::vector<char> left_out(size_t(karte_anz + 1));
    for (int i = karte_anz; i >= 0; --i) {
        const CalRead before;
        float xa, ya, xb, yb;
        const Placed placed = map_place(i, xa, ya, xb, yb);
        state_of[size_t(i)] = cal_state;
        if (placed == Placed::yes) continue;
        // The current map alone keeps its own failed reading (it stays uncalibrated).
        if (best) before.restore();
        fail(karte_at(i));
        if (placed == Placed::stop) {
            name_failed();
            throw DrawStop{};
        }
        left_out[size_t(i)] = 1;
    }
    const int shown_max = tiled ? 3 : 0;   // the highest map index whose picture is shown
    if (best) {
        // The pictures of the maps to be shown are read before the choice is made, nearest
        // first: a map whose picture cannot be read leaves the choice as one that cannot be
        // placed (told once, naming the picture), and the next one takes its place. So does one
        // cut short, which the readers decode in part without a word.
        int shown = 0;
        for (int i = 0; i <= karte_anz && shown <= shown_max; ++i) {
            if (left_out[size_t(i)]) continue;
            karte_rec& K = karte_at(i);
            const Placement m = placement_of(K, tiled);
            if (!on_surface(m)) {
                ++shown;
                continue;
            }
            try {
                map_load_picture(K.pic_path, shown_size(m));
                ++shown;
            } catch (const std::exception&) {
                cal_tell_once(K.pic_path, core::lang_text(9680, K.pic_path));
                fail(K);
                left_out[size_t(i)] = 1;
            }
        }
        int kept = 0;
        for (int i = 0; i <= karte_anz; ++i) {
            if (left_out[size_t(i)]) continue;
            if (kept != i) {
                karte[size_t(kept)] = karte[size_t(i)];
                state_of[size_t(kept)] = state_of[size_t(i)];
                left_out[size_t(kept)] = 0;
            }
            ++kept;
        }
        karte_anz = kept - 1;
    }

    const QImage& store = draw_window->store();
    karte_b = QImage(store.size(), QImage::Format_RGB32);
    karte_b.fill(Qt::white);
    const int n_max = std::min(karte_anz, shown_max);
    further_maps = std::max(0, karte_anz - n_max);

    QPainter bp(&karte_b);
    PainterSurface buffer(bp, scale_ratio_x, scale_ratio_y);
    bp.setRenderHint(QPainter::SmoothPixmapTransform);

    for (int i = karte_anz; i >= 0; --i) {
        if (left_out[size_t(i)]) continue;
        karte_rec& K = karte_at(i);
        const Placement m = placement_of(K, tiled);
        bp.setPen(QPen(Qt::black, 0));
        bp.setBrush(Qt::NoBrush);
        bp.drawRect(QRectF(m.left + 0.5, m.top + 0.5, m.right - m.left - 1, m.bottom - m.top - 1));
        if (i > n_max || !on_surface(m)) continue;

        for (float x = std::max(m.left, 0.0f); x <= std::min(m.right, draw_w); x += 1)
            for (float y = std::max(m.top, 0.0f); y <= std::min(m.bottom, draw_h); y += 1)
                hit_grid.at(int(round_even(x)), int(round_even(y)), 2) = int16_t(i + 1);

        draw_status(core::lang_text(4900, std::to_string(i + 1)));
        draw_yield();
        int slot = -1;
        try {
            slot = map_load_picture(K.pic_path, shown_size(m));
        } catch (const std::exception&) {
            fail(K);
            continue;
        }
        const PicSlot& pic = pic_slot.at(size_t(slot));
        if ((pic.full.width() != K.pic_w || pic.full.height() != K.pic_h) && state_of[size_t(i)] == 3) {
            cal_tell_once(K.cal_path, core::lang_text(4790, K.cal_path));
            K.pic_w = pic.full.width();
            K.pic_h = pic.full.height();
        }
        draw_status(core::lang_text(4990, std::to_string(i + 1)));
        draw_yield();
        const QRectF dest(m.left, m.top, m.right - m.left, m.bottom - m.top);
        bp.drawImage(dest, pic.image, source_of(m, pic.image));
        drawn_any = 1;
        if (r.paper && !pale) {
            draw_status(core::lang_text(4995, std::to_string(i + 1)));
            draw_yield();
            r.paper->painter().drawImage(dest, pic.image, source_of(m, pic.image));
        }
    }
    bp.end();
    name_failed();

    if (pale) {
        draw_status(core::lang_text(5010));
        draw_yield();
        pale_pass(karte_b);
    }
    draw_status(core::lang_text(4990, "#"));
    QPainter& p = *r.painter;
    p.save();
    p.resetTransform();
    p.drawImage(0, 0, karte_b);
    p.restore();
    map_reshow = true;
    if (r.paper && pale) {
        draw_status(core::lang_text(4995, "dim"));
        draw_yield();
        // Only the buffer's map area: with the diagram shown the buffer also holds the band
        // below the map, which the map area of the page does not.
        const QRectF map_area(0, 0, double(draw_w) * scale_ratio_x, double(draw_h) * scale_ratio_y);
        r.paper->painter().drawImage(QRectF(0, 0, draw_w, draw_h), karte_b, map_area);
    }
}

}   // namespace map
