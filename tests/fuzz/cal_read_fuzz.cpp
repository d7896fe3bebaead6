// libFuzzer target: the map calibration file decoder fed arbitrary bytes.
// Checks: no crash; a file it accepts has a picture with area, a stretch above -100 %, latitudes
// within the poles and finite numbers (so the fit never divides by zero); written back as text
// and read again, an accepted file gives the same values, and the text form is stable from then on.
#include "map/render/calcodec.h"

#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

// The values the text form keeps (pixels with one decimal; the title on its one line).
bool same(const map::CalFile& a, const map::CalFile& b)
{
    if (map::cal_title_line(a.title) != b.title || a.pic_w != b.pic_w || a.pic_h != b.pic_h || a.dpi != b.dpi)
        return false;
    // one decimal, read back into a 32-bit float
    if (std::fabs(double(a.stretch) - b.stretch) > 0.051 + std::fabs(double(a.stretch)) * 2e-7) return false;
    for (size_t i = 0; i < 2; ++i) {
        const map::CalPoint &p = a.pts[i], &q = b.pts[i];
        if (p.lat != q.lat || p.lon != q.lon || p.wp_name != q.wp_name) return false;
        if (std::fabs(p.px - q.px) > 0.051 * std::max(1.0, std::fabs(p.px) * 1e-12)) return false;
        if (std::fabs(p.py - q.py) > 0.051 * std::max(1.0, std::fabs(p.py) * 1e-12)) return false;
    }
    for (size_t i = 0; i < 4; ++i)
        if (std::fabs(a.edge[i] - b.edge[i]) > std::fabs(a.edge[i]) * 1e-13) return false;
    return true;
}

}   // namespace

// The locale of the environment, as the program takes it at start-up (./test runs the targets
// under a German one): what is read and written must not depend on it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_ALL, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const map::CalFile f = map::cal_decode(bytes);
    if (f.status != map::CalStatus::Ok) return 0;
    check(f.pic_w > 0 && f.pic_h > 0);
    check(std::isfinite(f.stretch) && f.stretch > -100);
    for (const map::CalPoint& p : f.pts) {
        check(std::isfinite(p.px) && std::isfinite(p.py));
        check(p.lat >= -1073741824 && p.lat <= 1073741824);
        check(p.wp_name.size() == 6);
    }
    for (double e : f.edge) check(std::isfinite(e));
    check(f.title.size() <= size);
    // Names with a CR do not survive a line-based text file; the rest must (a title's line breaks
    // are written as blanks).
    for (const map::CalPoint& p : f.pts)
        if (p.wp_name.find('\r') != std::string::npos) return 0;
    const std::string text = map::cal_encode(f);
    const map::CalFile g = map::cal_decode(text);
    // a stretch that rounds to -100.0 in the text form is refused on the way back
    if (g.status == map::CalStatus::Damaged && map::cal_encode(f).find("\r\n-100.0\r\n") != std::string::npos) return 0;
    check(g.status == map::CalStatus::Ok);
    check(same(f, g));
    // once written, the text form is stable ("-0.0" of a tiny negative pixel reads back as 0)
    const std::string text2 = map::cal_encode(g);
    check(map::cal_encode(map::cal_decode(text2)) == text2);
    return 0;
}
