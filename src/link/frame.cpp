#include "link/frame.h"

namespace rlink {

unsigned char frame_checksum(std::string_view id_size_data)
{
    unsigned sum = 0;
    for (unsigned char c : id_size_data) sum += c;
    return static_cast<unsigned char>((256 - sum % 256) % 256);
}

std::string frame_build(int id, std::string_view data)
{
    std::string body;
    body += static_cast<char>(id & 0xFF);
    body += static_cast<char>(data.size() & 0xFF);
    body += data;
    body += static_cast<char>(frame_checksum(body));
    std::string out(1, static_cast<char>(DLE));
    for (char c : body) {
        out += c;
        if (static_cast<unsigned char>(c) == DLE) out += c;
    }
    out += static_cast<char>(DLE);
    out += static_cast<char>(ETX);
    return out;
}

namespace {

// Where the frame that starts with the DLE at buf[0] ends.
struct Scan {
    enum Kind { Incomplete, Complete, Broken } kind = Incomplete;
    size_t end = 0;        // bytes of buf the frame takes (through its DLE ETX, or up to the break)
    std::string content;   // id .. checksum (and anything before the end), stuffing removed
};

Scan scan(std::string_view buf)
{
    Scan s;
    size_t i = 1;
    while (i < buf.size()) {
        auto c = static_cast<unsigned char>(buf[i]);
        if (c != DLE) {
            s.content += static_cast<char>(c);
            ++i;
        } else {
            if (i + 1 >= buf.size()) return s;   // the byte after this DLE decides
            auto n = static_cast<unsigned char>(buf[i + 1]);
            if (n == DLE) {
                s.content += static_cast<char>(DLE);
                i += 2;
            } else if (n == ETX) {
                s.kind = Scan::Complete;
                s.end = i + 2;
                return s;
            } else {
                s.kind = Scan::Broken;   // a lone DLE: the next frame starts here
                s.end = i;
                return s;
            }
        }
        if (s.content.size() > frame_max_unstuffed) {
            s.kind = Scan::Broken;
            s.end = i;
            return s;
        }
    }
    return s;
}

void drop_to_dle(std::string& buf)
{
    size_t p = buf.find(static_cast<char>(DLE));
    if (p == std::string::npos) buf.clear();
    else if (p > 0) buf.erase(0, p);
}

}   // namespace

CutResult frame_cut(std::string& buf, bool drop_ack)
{
    CutResult r;
    for (;;) {
        drop_to_dle(buf);
        if (buf.empty()) return r;
        Scan s = scan(buf);
        if (s.kind == Scan::Incomplete) return r;
        if (drop_ack && s.kind == Scan::Complete && !s.content.empty() &&
            static_cast<unsigned char>(s.content[0]) == pid_ack) {
            buf.erase(0, s.end);
            continue;
        }
        buf.erase(0, s.end);
        r.kind = Cut::Bad;
        if (s.kind == Scan::Broken || s.content.size() < 3) return r;
        size_t size = static_cast<unsigned char>(s.content[1]);
        // fewer or more bytes than the size byte promises: a byte lost or doubled on the line
        // (a longer frame cut to its size would pass the checksum with every field shifted)
        if (s.content.size() != size + 3) return r;
        std::string_view body(s.content.data(), size + 3);
        unsigned sum = 0;
        for (unsigned char c : body) sum += c;
        if (sum % 256 != 0) return r;
        r.kind = Cut::Good;
        r.packet.reserve(size + 6);
        r.packet += static_cast<char>(DLE);
        r.packet += body;
        r.packet += static_cast<char>(DLE);
        r.packet += static_cast<char>(ETX);
        return r;
    }
}

bool frame_pending(std::string_view buf)
{
    size_t p = buf.find(static_cast<char>(DLE));
    if (p == std::string_view::npos) return false;
    return scan(buf.substr(p)).kind != Scan::Incomplete;
}

}   // namespace rlink
