// libFuzzer target: the frame cutter of the receiver link, fed arbitrary bytes in arbitrary pieces.
// Checks: no crash; every packet it delivers is well formed; it always makes progress; the
// buffer stays bounded; the result does not depend on how the bytes were split into reads; and
// a built frame always cuts back to its packet.
#include "link/frame.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Piece {
    rlink::Cut kind;
    std::string packet;
};

void check(bool ok)
{
    if (!ok) __builtin_trap();
}

void check_packet(const std::string& p)
{
    check(p.size() >= 6);
    check(static_cast<unsigned char>(p[0]) == rlink::DLE);
    check(p.size() == size_t(static_cast<unsigned char>(p[2])) + 6);
    check(static_cast<unsigned char>(p[p.size() - 2]) == rlink::DLE);
    check(static_cast<unsigned char>(p[p.size() - 1]) == rlink::ETX);
    unsigned sum = 0;
    for (size_t i = 1; i + 2 < p.size(); ++i) sum += static_cast<unsigned char>(p[i]);
    check(sum % 256 == 0);
}

// Cuts everything that can be cut from buf.
void drain(std::string& buf, bool drop_ack, std::vector<Piece>& out)
{
    for (;;) {
        size_t before = buf.size();
        bool pending = rlink::frame_pending(buf);
        auto r = rlink::frame_cut(buf, drop_ack);
        if (r.kind == rlink::Cut::None) {
            check(buf.size() <= before);
            check(buf.empty() || static_cast<unsigned char>(buf[0]) == rlink::DLE);
            check(!rlink::frame_pending(buf));
            check(buf.size() <= 2 * rlink::frame_max_unstuffed + 8);
            return;
        }
        check(pending);
        check(buf.size() < before);
        if (r.kind == rlink::Cut::Good) check_packet(r.packet);
        out.push_back({r.kind, r.packet});
    }
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    bool drop_ack = data[0] & 1;
    unsigned step = 1 + (data[0] >> 1);   // piece length of the split feed
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    std::vector<Piece> whole, split;
    std::string buf = bytes;
    drain(buf, drop_ack, whole);
    std::string rest_whole = buf;

    buf.clear();
    for (size_t i = 0; i < bytes.size(); i += step) {
        buf += bytes.substr(i, step);
        drain(buf, drop_ack, split);
    }
    check(whole.size() == split.size());
    for (size_t i = 0; i < whole.size() && i < split.size(); ++i) {
        check(whole[i].kind == split[i].kind);
        check(whole[i].packet == split[i].packet);
    }
    check(rest_whole == buf);

    // any data up to 255 bytes goes out and comes back unchanged
    std::string payload = bytes.substr(0, 255);
    int id = data[0];
    std::string f = rlink::frame_build(id, payload);
    std::string junk_then_frame = (bytes.find(char(rlink::DLE)) == std::string::npos ? bytes : "") + f;
    auto r = rlink::frame_cut(junk_then_frame, false);
    check(r.kind == rlink::Cut::Good);
    check(r.packet.substr(3, r.packet.size() - 6) == payload);
    check(static_cast<unsigned char>(r.packet[1]) == id);
    check(junk_then_frame.empty());
    return 0;
}
