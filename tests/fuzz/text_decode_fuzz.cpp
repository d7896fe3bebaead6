// libFuzzer targets: the text formats' decoders fed arbitrary bytes, one target per format
// (FUZZ_FORMAT names it at build time; a format with waypoint and track files runs both).
// Checks: no crash; every record and every unusable line names a line of the input; the byte
// positions for the progress bar lie within the input and never go back; a waypoint's fixed
// fields keep their widths. The OziExplorer decoders also run the way the readers run them (the
// text pulled in small pieces, each step handed to a sink as its line is decoded) and must give
// the same steps as over the whole text.
#include "formats/decode.h"

#include <clocale>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

int line_count(std::string_view b) { return int(formats::text_lines(b).size()); }

template <class D>
void check_common(const D& d, std::string_view b)
{
    const int lines = line_count(b);
    for (const formats::LineDiag& x : d.bad) {
        check(x.line >= 1 && x.line <= lines);
        check(!x.reason.empty());
    }
    long long last = 0;
    for (const auto& it : d.items) {
        check(it.line >= 0 && it.line <= lines);
        check(it.end >= 0 && it.end <= (long long)b.size());
        check(it.end >= last);
        last = it.end;
    }
    if (!d.recognised) check(d.items.empty() && d.bad.empty());
}

void wp(const formats::WpDecoded& d, std::string_view b)
{
    check_common(d, b);
    for (const formats::WpStep& it : d.items) {
        if (it.kind != formats::WpStep::Point) continue;
        check(it.rec.name.str().size() == 6);
        check(it.rec.alt == -32768 || (it.rec.alt >= -32767 && it.rec.alt <= 32767));
    }
}

void track(const formats::TrackDecoded& d, std::string_view b) { check_common(d, b); }

// A reading function over b handing out at most `block` bytes a call.
formats::LineCursor::Read pieces(std::string_view b, size_t block)
{
    return [b, block, at = size_t(0)](char* p, size_t n) mutable {
        const size_t k = std::min({n, block, b.size() - at});
        std::copy_n(b.data() + at, k, p);
        at += k;
        return k;
    };
}

template <class Step>
bool same_step(const Step& a, const Step& b)
{
    return a.kind == b.kind && a.line == b.line && a.end == b.end && a.pos.zone == b.pos.zone &&
           a.pos.east == b.pos.east && a.pos.north == b.pos.north && a.text == b.text && a.number == b.number;
}

template <class D>
void same_as_whole(const D& whole, const D& pulled, const std::vector<typename decltype(D::items)::value_type>& steps)
{
    check(whole.recognised == pulled.recognised && whole.datum == pulled.datum);
    check(whole.items.size() == steps.size() && pulled.items.empty());
    for (size_t i = 0; i < steps.size(); ++i) check(same_step(whole.items[i], steps[i]));
    check(whole.bad.size() == pulled.bad.size());
    for (size_t i = 0; i < whole.bad.size(); ++i)
        check(whole.bad[i].line == pulled.bad[i].line && whole.bad[i].reason == pulled.bad[i].reason);
}

void ozi_pulled(std::string_view b)
{
    const size_t block = 1 + b.size() % 7;
    {
        std::vector<formats::WpStep> steps;
        formats::LineCursor lines(pieces(b, block));
        const formats::WpDecoded pulled = formats::ozi_wp_decode_to(lines, [&](formats::WpStep& it) {
            steps.push_back(it);
            return true;
        });
        const formats::WpDecoded whole = formats::ozi_wp_decode(b);
        same_as_whole(whole, pulled, steps);
        for (size_t i = 0; i < steps.size(); ++i)
            check(steps[i].rec.name.str() == whole.items[i].rec.name.str() &&
                  steps[i].rec.comment == whole.items[i].rec.comment && steps[i].in_route == whole.items[i].in_route);
    }
    {
        std::vector<formats::TrackStep> steps;
        formats::LineCursor lines(pieces(b, block));
        const formats::TrackDecoded pulled = formats::ozi_track_decode_to(lines, [&](formats::TrackStep& it) {
            steps.push_back(it);
            return true;
        });
        same_as_whole(formats::ozi_track_decode(b), pulled, steps);
    }
}

}   // namespace

#define STR2(x) #x
#define STR(x) STR2(x)

// The locale of the environment, as the program takes it at start-up (./test runs the targets
// under a German one): what is read and written must not depend on it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_ALL, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view b(reinterpret_cast<const char*>(data), size);
    const std::string f = STR(FUZZ_FORMAT);
    if (f == "wptext") {
        for (int fmt : {0, 1, 2, 3, 5, 7}) wp(formats::wptext_decode(b, fmt), b);
    } else if (f == "tracktext") {
        for (int fmt : {0, 1, 3, 6}) track(formats::tracktext_decode(b, fmt), b);
    } else if (f == "ozi") {
        wp(formats::ozi_wp_decode(b), b);
        track(formats::ozi_track_decode(b), b);
        ozi_pulled(b);
    } else if (f == "wpplus") {
        wp(formats::wpplus_wp_decode(b), b);
        track(formats::wpplus_track_decode(b), b);
    } else if (f == "pcx5") {
        wp(formats::pcx5_wp_decode(b), b);
        track(formats::pcx5_track_decode(b), b);
    } else if (f == "bna") {
        wp(formats::bna_wp_decode(b), b);
        track(formats::bna_track_decode(b), b);
    } else if (f == "fugawi") {
        wp(formats::fugawi_wp_decode(b), b);
        track(formats::fugawi_track_decode(b), b);
    } else if (f == "garlink") {
        wp(formats::garlink_wp_decode(b), b);
        track(formats::garlink_track_decode(b), b);
    } else if (f == "gardown") {
        wp(formats::gardown_wp_decode(b), b);
        track(formats::gardown_track_decode(b), b);
    } else if (f == "streetatlas") {
        wp(formats::streetatlas_wp_decode(b), b);
        track(formats::streetatlas_track_decode(b), b);
    } else if (f == "corpscon") {
        wp(formats::corpscon_decode(b), b);
    } else {
        check(false);
    }
    return 0;
}
