/*
 * Decodes and encodes the own binary waypoint file held in memory. WpReader keeps a cursor p_ and
 * a version v_: read_header() must run first to set both, next() then reads one tagged block at a
 * time using v_ to choose the record layout, and read_block_version() changes v_ for the records
 * after an "A" or "U" tag. A failed read puts the cursor back to where the record began, so pos()
 * marks the bad record. The writers always produce version 203 bytes. wp_file_title() reads the
 * header again on its own, skipping fields by length to reach the title.
 */
#include "formats/wpfile.h"

#include "core/bytes.h"
#include "geo/possible.h"
#include "platform/vb.h"

namespace formats {

// ---- reading ---------------------------------------------------------------------------------

bool WpReader::i16(int16_t& x)
{
    // Every advance of p_ is checked first, so p_ never passes the end and this subtraction cannot
    // wrap.
    if (b_.size() - p_ < 2) return false;
    x = core::bin_to_int(b_.substr(p_, 2));
    p_ += 2;
    return true;
}

bool WpReader::i32(int32_t& x)
{
    if (b_.size() - p_ < 4) return false;
    x = core::bin_to_long(b_.substr(p_, 4));
    p_ += 4;
    return true;
}

bool WpReader::fixed(size_t n, std::string& s)
{
    if (b_.size() - p_ < n) return false;
    s.assign(b_.substr(p_, n));
    p_ += n;
    return true;
}

bool WpReader::counted(std::string& s)
{
    size_t start = p_;
    int16_t n = 0;
    // A negative length counts as damage, and any failure puts the cursor back before the length
    // field.
    if (!i16(n) || n < 0 || !fixed(size_t(n), s)) {
        p_ = start;
        return false;
    }
    return true;
}

WpHeaderResult WpReader::read_header(WpHeader& h)
{
    p_ = 0;
    std::string magic;
    if (!fixed(wp_magic.size(), magic) || magic != wp_magic) return WpHeaderResult::Foreign;
    int16_t v = 0;
    if (!i16(v)) return WpHeaderResult::Damaged;
    // A larger version is TooNew before the sign is checked, so 204 gives TooNew and -1 gives
    // Damaged.
    if (v > wp_version) return WpHeaderResult::TooNew;
    if (v < 0) return WpHeaderResult::Damaged;
    v_ = v;
    h = WpHeader{};
    h.version = v;
    bool ok = true;
    // Versions before 203 store list indexes, so the name fields are cleared rather than left from
    // an earlier header.
    if (v < wp_version) {
        ok = i16(h.datum_index) && i16(h.posform_index);
        h.datum_name.clear();
        h.posform_name.clear();
    } else {
        ok = counted(h.datum_name) && counted(h.posform_name);
    }
    // The flags follow the version even when an earlier field failed.
    h.has_zone = h.has_sort = v >= 111;
    if (ok && v >= 111) ok = counted(h.zone) && i16(h.sort_index);
    ok = ok && fixed(6, h.refp_name) && i32(h.refp_lat) && i32(h.refp_lon) && i32(h.massstab) && counted(h.title);
    return ok ? WpHeaderResult::Ok : WpHeaderResult::Damaged;
}

WpHeaderResult WpReader::read_block_version()
{
    int16_t v = 0;
    size_t start = p_;
    // The tag byte was already read by next(), so on failure the cursor goes back only to the
    // version field and v_ keeps its old value.
    if (!i16(v) || v < 0) {
        p_ = start;
        return WpHeaderResult::Damaged;
    }
    if (v > wp_version) {
        p_ = start;
        return WpHeaderResult::TooNew;
    }
    v_ = v;
    return WpHeaderResult::Ok;
}

// '%' is split off first and '#' is then looked for in what is left. For example, "K1$K2$#5%x"
// gives corrections "x", speeds "5" and keys "K1$K2$".
void wp_route_split_old(const std::string& s, WpRoute& r)
{
    std::string head = s;
    r.corrections.clear();
    r.speeds.clear();
    size_t pc = head.find('%');
    if (pc != std::string::npos) {
        r.corrections = head.substr(pc + 1);
        head.resize(pc);
    }
    size_t hs = head.find('#');
    if (hs != std::string::npos) {
        r.speeds = head.substr(hs + 1);
        head.resize(hs);
    }
    r.keys = head;
    r.instructions.clear();
}

WpItem WpReader::next(WpWaypoint& w, WpRoute& r)
{
    if (p_ >= b_.size()) return WpItem::End;
    size_t start = p_;
    // The tag byte is read here; start still points at it, so a failure can step back onto it.
    char tag = b_[p_++];
    bool ok = true;
    switch (tag) {
    case 'W': {
        WpWaypoint x;
        ok = fixed(6, x.name);
        // Before version 111 the comment is a fixed 16-byte field, and its padding is trimmed.
        if (ok && v_ < 111) {
            ok = fixed(16, x.comment);
            x.comment = vb::trim(x.comment);
        } else if (ok) {
            ok = counted(x.comment);
        }
        ok = ok && i32(x.lat) && i32(x.lon) && i32(x.time) && i16(x.prox);
        // A position that is no place is damage, as in a file that lost a byte and reads the next
        // field's bytes as a position.
        ok = ok && geo::semi_possible(x.lat, x.lon);
        if (ok && v_ >= 111) ok = i16(x.symb_disp);
        if (ok && v_ >= 203) ok = i16(x.alt);
        if (ok) {
            w = std::move(x);
            return WpItem::Waypoint;
        }
        break;
    }
    case 'R': {
        WpRoute x;
        ok = fixed(16, x.name);
        if (ok && v_ < 103) {
            ok = counted(x.keys);
        } else if (ok && v_ < 200) {
            std::string all;
            ok = counted(all) && i16(x.colour);
            if (ok) wp_route_split_old(all, x);
        } else if (ok) {
            ok = counted(x.keys) && i16(x.colour) && counted(x.speeds) && counted(x.corrections) &&
                 counted(x.instructions);
        }
        if (ok) {
            r = std::move(x);
            return WpItem::Route;
        }
        break;
    }
    // Only the tag is read here; the caller reads the block's version with read_block_version().
    case 'A': return WpItem::Append;
    case 'U': return WpItem::Update;
    default:
        // The unknown byte is kept for bad_tag(), and the cursor stays on it.
        bad_tag_ = (unsigned char)tag;
        p_ = start;
        return WpItem::BadTag;
    }
    // A record that is cut short or fails the position check leaves the cursor on its tag and
    // returns no record.
    p_ = start;
    return WpItem::Damaged;
}

// ---- writing ---------------------------------------------------------------------------------

namespace {

std::string counted(std::string_view s)
{
    if (s.size() > 32767) vb::raise(vb::errOverflow);
    return core::int_to_bin(int16_t(s.size())) + std::string(s);
}

std::string fixed(std::string_view s, size_t n)
{
    // The text is cut to n characters and then padded with blanks, so "AB" with n = 6 gives "AB
    // ".
    std::string r(s.substr(0, n));
    r.resize(n, ' ');
    return r;
}

}   // namespace

std::string wp_header_bytes(const WpHeader& h)
{
    // Only the names are written; the index fields of older versions are never written.
    std::string o(wp_magic);
    o += core::int_to_bin(wp_version);
    o += counted(h.datum_name);
    o += counted(h.posform_name);
    o += counted(h.zone);
    o += core::int_to_bin(h.sort_index);
    o += fixed(h.refp_name, 6);
    o += core::long_to_bin(h.refp_lat);
    o += core::long_to_bin(h.refp_lon);
    o += core::long_to_bin(h.massstab);
    o += counted(h.title);
    return o;
}

std::string wp_block_start_bytes(char tag) { return std::string(1, tag) + core::int_to_bin(wp_version); }

std::string wp_waypoint_bytes(const WpWaypoint& w)
{
    std::string o = "W";
    o += fixed(w.name, 6);
    // The comment is trimmed before its length is counted, so trailing blanks are not stored.
    o += counted(vb::trim(w.comment));
    o += core::long_to_bin(w.lat);
    o += core::long_to_bin(w.lon);
    o += core::long_to_bin(w.time);
    o += core::int_to_bin(w.prox);
    o += core::int_to_bin(w.symb_disp);
    o += core::int_to_bin(w.alt);
    return o;
}

std::string wp_route_bytes(const WpRoute& r)
{
    std::string o = "R";
    o += fixed(r.name, 16);
    o += counted(r.keys);
    o += core::int_to_bin(r.colour);
    o += counted(r.speeds);
    o += counted(r.corrections);
    o += counted(r.instructions);
    return o;
}

// ---- the title, as the file dialog reads it ---------------------------------------------------

std::string wp_file_title(std::string_view b)
{
    if (b.size() < wp_magic.size() || b.substr(0, wp_magic.size()) != wp_magic) return "";
    size_t p = wp_magic.size();
    auto i16 = [&](int16_t& x) {
        if (b.size() - p < 2) return false;
        x = core::bin_to_int(b.substr(p, 2));
        p += 2;
        return true;
    };
    auto skip = [&](long long n) {
        if (n < 0 || (long long)(b.size() - p) < n) return false;
        p += size_t(n);
        return true;
    };
    int16_t v = 0, n = 0;
    if (!i16(v)) return "";
    if (v < 111) {
        // 22 bytes: two i16 indexes, the 6-byte reference name and three i32 values.
        if (!skip(22)) return "";
    } else if (v < 203) {
        int16_t d, f;
        // The indexes and the counted time zone, then 20 bytes: the i16 sort key, the 6-byte name
        // and three i32 values.
        if (!i16(d) || !i16(f) || !i16(n) || !skip(n) || !skip(20)) return "";
    } else {
        // Version 203 and newer: three counted texts (datum, format and zone) are skipped.
        for (int k = 0; k < 3; ++k)
            if (!i16(n) || !skip(n)) return "";
        if (!skip(20)) return "";
    }
    // Only a title of 1 to 255 bytes that fits in the data is returned.
    if (!i16(n) || n < 1 || n > 255 || b.size() - p < size_t(n)) return "";
    return std::string(b.substr(p, size_t(n)));
}

}   // namespace formats
