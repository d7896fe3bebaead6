// libFuzzer target: the own waypoint file reader fed arbitrary bytes.
// Checks: no crash; every call either moves forward or ends the read; the records it gives have
// their fixed widths; a record written back in the current version reads back the same; the
// file dialog's title reader stays within its limits.
#include "formats/wpfile.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

std::string header_203()
{
    formats::WpHeader h;
    return formats::wp_header_bytes(h);
}

void round_trip_waypoint(const formats::WpWaypoint& w)
{
    std::string bytes = header_203() + formats::wp_waypoint_bytes(w);
    formats::WpReader r(bytes);
    formats::WpHeader h;
    check(r.read_header(h) == formats::WpHeaderResult::Ok);
    formats::WpWaypoint back;
    formats::WpRoute unused;
    check(r.next(back, unused) == formats::WpItem::Waypoint);
    check(back.name == w.name);
    // the writer stores the comment without leading and trailing blanks
    size_t a = w.comment.find_first_not_of(' ');
    std::string trimmed = a == std::string::npos ? "" : w.comment.substr(a, w.comment.find_last_not_of(' ') - a + 1);
    check(back.comment == trimmed);
    check(back.lat == w.lat && back.lon == w.lon && back.time == w.time);
    check(back.prox == w.prox && back.symb_disp == w.symb_disp && back.alt == w.alt);
    check(r.next(back, unused) == formats::WpItem::End);
}

void round_trip_route(const formats::WpRoute& rt)
{
    std::string bytes = header_203() + formats::wp_route_bytes(rt);
    formats::WpReader r(bytes);
    formats::WpHeader h;
    check(r.read_header(h) == formats::WpHeaderResult::Ok);
    formats::WpWaypoint unused;
    formats::WpRoute back;
    check(r.next(unused, back) == formats::WpItem::Route);
    check(back.name == rt.name && back.keys == rt.keys && back.colour == rt.colour);
    check(back.speeds == rt.speeds && back.corrections == rt.corrections && back.instructions == rt.instructions);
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

    std::string title = formats::wp_file_title(bytes);
    check(title.size() <= 255);

    formats::WpReader r(bytes);
    formats::WpHeader h;
    formats::WpHeaderResult head = r.read_header(h);
    if (head != formats::WpHeaderResult::Ok) return 0;
    check(h.version >= 0 && h.version <= formats::wp_version);
    check(h.refp_name.size() == 6);
    check(r.pos() <= r.size());

    for (;;) {
        const size_t before = r.pos();
        formats::WpWaypoint w;
        formats::WpRoute rt;
        formats::WpItem it = r.next(w, rt);
        check(r.pos() <= r.size());
        if (it == formats::WpItem::End) {
            check(r.pos() == r.size());
            break;
        }
        if (it == formats::WpItem::BadTag || it == formats::WpItem::Damaged) {
            check(r.pos() == before);   // nothing of a bad record is taken
            break;
        }
        check(r.pos() > before);
        if (it == formats::WpItem::Waypoint) {
            check(w.name.size() == 6);
            check(w.lat <= (int32_t(1) << 30) && w.lat >= -(int32_t(1) << 30));   // never beyond a pole
            round_trip_waypoint(w);
        } else if (it == formats::WpItem::Route) {
            check(rt.name.size() == 16);
            round_trip_route(rt);
        } else {
            const size_t tag_end = r.pos();
            if (r.read_block_version() != formats::WpHeaderResult::Ok) {
                check(r.pos() == tag_end);
                break;
            }
            check(r.version() >= 0 && r.version() <= formats::wp_version);
        }
    }
    return 0;
}
