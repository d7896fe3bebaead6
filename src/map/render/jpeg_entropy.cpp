#include "map/render/jpeg_entropy.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace map {

namespace {

// A Huffman table for decoding: the largest code of each length and where its values start, and
// the codes of up to 8 bits looked up at once.
struct Huff {
    bool given = false, bad = false;
    std::array<int32_t, 17> maxcode{};
    std::array<int32_t, 17> offset{};   // value index = code + offset
    std::array<uint8_t, 256> vals{};
    std::array<uint16_t, 256> fast{};   // length << 8 | value; 0 for a longer code
};

// A table from its 16 counts and its values, as the decoder builds it: no length may hold more
// codes than it has room for, the code of all ones included (that one is no code).
void huff_build(Huff& h, const uint8_t* counts, const uint8_t* vals, int nvals, bool dc)
{
    h = Huff{};
    h.given = true;
    int32_t code = 0;
    int k = 0;
    for (int l = 1; l <= 16; ++l) {
        const int n = counts[l - 1];
        h.offset[size_t(l)] = k - code;
        h.maxcode[size_t(l)] = n ? code + n - 1 : -1;
        for (int i = 0; i < n; ++i, ++code, ++k)
            if (l <= 8)
                for (int f = code << (8 - l); f < (code + 1) << (8 - l) && f < 256; ++f)
                    h.fast[size_t(f)] = uint16_t(l << 8 | vals[k]);
        if (code >= (int32_t(1) << l)) h.bad = true;
        code <<= 1;
    }
    for (int i = 0; i < nvals; ++i) {
        h.vals[size_t(i)] = vals[i];
        if (dc && vals[i] > 15) h.bad = true;
    }
}

// The standard Huffman tables (DC and AC, luminance as table 0 and chrominance as table 1), which
// the decoder puts in force for tables 0 and 1 when a scan uses one that no segment gave (as
// motion JPEG frames leave them out): counts of codes by length, then the values.
struct StdTable {
    uint8_t counts[16];
    int nvals;
    const uint8_t* vals;
};
constexpr uint8_t std_dc_vals[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t std_ac0_vals[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71, 0x14,
    0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09,
    0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a,
    0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65,
    0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88,
    0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9,
    0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
    0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr uint8_t std_ac1_vals[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22, 0x32,
    0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16,
    0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39,
    0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86,
    0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7,
    0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8,
    0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9,
    0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr StdTable std_tables[2][2] = {   // [DC, AC][table 0, 1]
    {{{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, 12, std_dc_vals},
     {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}, 12, std_dc_vals}},
    {{{0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d}, 162, std_ac0_vals},
     {{0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}, 162, std_ac1_vals}},
};

// The coded data of one restart interval read bit by bit, as the decoder reads it: a byte 0xFF
// followed by a zero (after any more 0xFF) is a data byte 0xFF; any other byte after 0xFF ends
// the data at a marker (or the stream's end does).
class Bits {
public:
    Bits(const uint8_t* d, qsizetype n, qsizetype p) : d_(d), n_(n), p_(p) {}
    bool out = false;   // a read went past the data
    int held() const { return cnt_; }   // the bits read ahead and not taken yet

    int get(int k)
    {
        if (k == 0) return 0;
        if (cnt_ < k) fill();
        if (cnt_ < k) return out = true, 0;
        const int v = int(buf_ >> (64 - k));
        drop(k);
        return v;
    }
    // A value of table h; -1 for a code that is none or data that ends within it.
    int decode(const Huff& h)
    {
        if (cnt_ < 16) fill();
        if (const uint16_t f = h.fast[size_t(buf_ >> 56)]; f != 0 && (f >> 8) <= cnt_) {
            drop(f >> 8);
            return f & 0xFF;
        }
        for (int l = 1; l <= 16; ++l) {
            if (l > cnt_) return out = true, -1;
            const int32_t code = int32_t(buf_ >> (64 - l));
            if (code <= h.maxcode[size_t(l)]) {
                drop(l);
                return h.vals[size_t(code + h.offset[size_t(l)])];
            }
        }
        return -1;
    }
    // At the interval's end: whether the bits left of the last byte read are the one-bits that pad
    // it and the whole bytes after it, up to the marker, hold no 0xFF (a stuffed one is data, not a
    // stray byte). Those bytes lie at [from, to), `to` being where the marker starts.
    bool tail(qsizetype& from, qsizetype& to)
    {
        fill();
        const int part = cnt_ % 8, whole = cnt_ / 8;
        if (part != 0 && (buf_ >> (64 - part)) != (uint64_t(1) << part) - 1) return false;
        // nothing but one-bits up to the marker, whole bytes of them too (0xFF, stuffed): the
        // fill carried on, which decodes as nothing
        if (whole > 0 && at_marker_ &&
            (cnt_ == 64 ? buf_ == ~uint64_t(0) : (buf_ >> (64 - cnt_)) == (uint64_t(1) << cnt_) - 1)) {
            from = to = marker_at_;
            return true;
        }
        for (int k = 0; k < whole; ++k)
            if (uint8_t(buf_ >> (56 - part - 8 * k)) == 0xFF) return false;
        from = p_ - whole;   // none of the bytes held was stuffed: each took one byte of the data
        while (!at_marker_) {
            if (p_ >= n_) {
                at_marker_ = true, marker_at_ = n_;
            } else if (d_[p_] == 0xFF) {
                qsizetype r = p_ + 1;
                while (r < n_ && d_[r] == 0xFF) ++r;
                if (r < n_ && d_[r] == 0x00) return false;
                at_marker_ = true, marker_at_ = p_;
            } else {
                ++p_;
            }
        }
        to = marker_at_;
        return true;
    }

private:
    void drop(int k)
    {
        buf_ <<= k;
        cnt_ -= k;
    }
    void fill()
    {
        while (cnt_ <= 56 && !at_marker_) {
            if (p_ >= n_) {
                at_marker_ = true, marker_at_ = n_;
                return;
            }
            const uint8_t b = d_[p_];
            qsizetype next = p_ + 1;
            if (b == 0xFF) {
                qsizetype r = p_ + 1;
                while (r < n_ && d_[r] == 0xFF) ++r;
                if (r >= n_ || d_[r] != 0x00) {
                    at_marker_ = true, marker_at_ = p_;
                    return;
                }
                next = r + 1;
            }
            buf_ |= uint64_t(b) << (56 - cnt_);
            cnt_ += 8;
            p_ = next;
        }
    }
    const uint8_t* d_;
    qsizetype n_, p_;
    uint64_t buf_ = 0;
    int cnt_ = 0;
    bool at_marker_ = false;
    qsizetype marker_at_ = 0;
};

// Whether the bytes [0, n) hold a run R followed at once by itself (R R), R of 16 bytes or more:
// what a run of coded data doubled leaves. Each 8-byte window is looked up in a table of the
// last place of a window of its hash; a window met again at a distance d of 16 or more is
// widened to the stretch where every byte equals the one d before it, a doubled run when that
// stretch is d bytes long. Windows met again nearer (flat or periodic data) are none. The table
// keeps one place per slot (a later window of the same slot takes it): a run of d bytes gives
// d - 7 windows to find it by.
bool doubled_run(const uint8_t* b, qsizetype n)
{
    constexpr qsizetype min_run = 16, win = 8;
    if (n < 2 * min_run) return false;
    int bits = 5;
    while (bits < 21 && (qsizetype(1) << bits) < n) ++bits;
    std::vector<qsizetype> last(size_t(1) << bits, -1);
    uint64_t w = 0;
    for (qsizetype k = 0; k < win - 1; ++k) w = w << 8 | b[k];
    qsizetype done_d = 0, done_end = 0;   // the last stretch widened: its distance and its end
    for (qsizetype j = 0; j + win <= n; ++j) {
        w = w << 8 | b[j + win - 1];
        qsizetype& slot = last[size_t((w * 0x9E3779B97F4A7C15ull) >> (64 - bits))];
        const qsizetype q = slot;
        slot = j;
        if (q < 0 || std::memcmp(b + q, b + j, win) != 0) continue;
        const qsizetype d = j - q;
        if (d < min_run || (d == done_d && j < done_end)) continue;
        qsizetype from = j, to = j;
        while (from > d && b[from - 1] == b[from - 1 - d] && to - from < d) --from;
        while (to < n && b[to] == b[to - d] && to - from < d) ++to;
        if (to - from >= d) return true;
        done_d = d, done_end = to;
    }
    return false;
}

struct Comp {
    int id = 0, h = 1, v = 1;
    int64_t bw = 0, bh = 0;        // the component's size in blocks
    std::vector<uint64_t> nz;      // per block, the coefficients (zig-zag order) not zero so far
    std::array<int8_t, 64> bits;   // per coefficient, the last approximation scanned; -1: none yet
    int scans = 0;
};

struct Scan {
    std::vector<int> comps;   // indices into the frame's components
    std::vector<int> td, ta;
    int ss = 0, se = 63, ah = 0, al = 0;
};

// Whole bytes a writer leaves between an interval's coded data and its marker: fewer than these
// (the padding of the data to a word of up to 64 bits).
constexpr qsizetype kStrayBelow = 8;

// The whole restart intervals of the scan whose coded data starts at `p`, decoded: `end` is
// where its data ends (the marker after it), `stray` gets the stray bytes after whole intervals.
// False when an interval is not whole.
class ScanWalk {
public:
    ScanWalk(const uint8_t* d, qsizetype n, std::vector<Comp>& comps, const std::array<Huff, 4>& dc,
             const std::array<Huff, 4>& ac, bool progressive)
        : d_(d), n_(n), comps_(comps), dc_(dc), ac_(ac), progressive_(progressive)
    {
    }

    bool walk(const Scan& sc, int64_t mcus_x, int64_t mcus_y, int ri, qsizetype p, qsizetype& end,
              std::vector<std::pair<qsizetype, qsizetype>>& stray)
    {
        const int64_t mcus = mcus_x * mcus_y;
        const int64_t per = ri > 0 ? ri : mcus;
        const int64_t intervals = (mcus + per - 1) / per;
        int64_t m = 0;
        qsizetype before = p;   // where the interval before this one starts (this one's start at first)
        for (int64_t i = 0; i < intervals; ++i) {
            Bits b(d_, n_, p);
            eobrun_ = 0;
            for (const int64_t last = std::min(mcus, m + per); m < last; ++m)
                if (!mcu(b, sc, m % mcus_x, m / mcus_x) || b.out) return false;
            qsizetype from = 0, at = 0;
            const Bits after_last = b;   // the bits after the last MCU, fill bits included
            if (eobrun_ != 0 || !b.tail(from, at)) return false;
            // the marker: RST (i mod 8) between intervals; after the last one a restart marker is
            // passed over when the next marker follows it at once (some writers close every
            // interval with one, and the decoder skips it, whatever its number): one that coded
            // data follows starts an interval more than the frame needs
            qsizetype c = at;
            while (c < n_ && d_[c] == 0xFF) ++c;
            const int code = c < n_ ? d_[c] : -1;
            const bool rst = code >= 0xD0 && code <= 0xD7;
            if (i + 1 < intervals) {
                if (code != 0xD0 + int(i % 8)) return false;
            } else {
                if (rst && !closing_restart(c)) return false;
                end = at;
            }
            // Stray bytes after a whole interval: a run of the coded stream doubled can leave the
            // same form (its true end over, its MCUs decoded from the wrong bits). The run may
            // start before the interval, in the one before it or on the marker between them (its
            // second copy then starts inside this one): the stretch searched is the interval
            // before, its marker and this interval, up to this interval's marker.
            // Some writers pad an interval's coded data to a word of up to 64 bits (fewer than 8
            // whole bytes after the fill bits of its last byte). Eight bytes or more are coded
            // data of blocks the headers do not ask for (a frame said smaller, a larger sampling
            // factor, another table, a band said to start later): the picture they belong to is
            // not the one the headers describe.
            if (from < at) {
                if (at - from >= kStrayBelow) return false;
                if (doubled_run(d_ + before, at - before)) return false;
                // fewer bytes than that may still be whole MCUs more: the coded data of a frame
                // said rows shorter or columns narrower than it is
                if (i + 1 == intervals && mcus_beyond(after_last, sc, std::all_of(d_ + from, d_ + at, [](uint8_t c) {
                                                          return c == 0;
                                                      })))
                    return false;
                stray.emplace_back(from, at);
            }
            before = p;
            p = c + 1;
        }
        return true;
    }

private:
    // Whether the restart marker whose code lies at `c`, after the last interval, closes the
    // scan harmlessly: the next marker, not another restart marker, or the data's end follows it
    // at once.
    bool closing_restart(qsizetype c) const
    {
        if (c + 1 >= n_) return true;
        if (d_[c + 1] != 0xFF) return false;
        qsizetype k = c + 1;
        while (k < n_ && d_[k] == 0xFF) ++k;
        return k < n_ && !(d_[k] >= 0xD0 && d_[k] <= 0xD7) && d_[k] != 0x00;
    }

    // Whether the coded data from `b` (right after the scan's last MCU) decodes as one or more
    // whole MCUs and then ends in the fill bits of its last byte: MCUs the frame does not count.
    // The fill bits alone never decode (no Huffman code is all one-bits). Zero bytes put after the
    // data (`zeros`: the whole bytes left over are all zero) decode as blocks under tables whose
    // commonest codes are all zero-bits, and libjpeg reads a few of them ahead without a word:
    // those are taken for MCUs only where fill bits end them. Only for scans whose every block
    // starts with a Huffman code: in a DC refinement scan any bits are a block, and an AC scan's
    // blocks lean on the frame's own.
    bool mcus_beyond(Bits b, const Scan& sc, bool zeros)
    {
        if (progressive_ && !(sc.ss == 0 && sc.ah == 0)) return false;
        int n = 0;
        for (;;) {
            const Bits at = b;
            if (!mcu(b, sc, 0, 0) || b.out) {
                b = at;
                break;
            }
            ++n;
        }
        qsizetype from = 0, at = 0;
        return n > 0 && b.tail(from, at) && from == at && (b.held() > 0 || !zeros);
    }

    bool mcu(Bits& b, const Scan& sc, int64_t mx, int64_t my)
    {
        if (sc.comps.size() == 1) return block(b, sc, 0, mx, my);
        for (size_t k = 0; k < sc.comps.size(); ++k) {
            const Comp& c = comps_[size_t(sc.comps[k])];
            for (int y = 0; y < c.v; ++y)
                for (int x = 0; x < c.h; ++x)
                    if (!block(b, sc, k, mx * c.h + x, my * c.v + y)) return false;
        }
        return true;
    }

    bool block(Bits& b, const Scan& sc, size_t k, int64_t bx, int64_t by)
    {
        const Huff& dc = dc_[size_t(sc.td[k])];
        const Huff& ac = ac_[size_t(sc.ta[k])];
        if (!progressive_) {
            const int s = b.decode(dc);
            if (s < 0) return false;
            b.get(s);
            for (int i = 1; i < 64;) {
                const int rs = b.decode(ac);
                if (rs < 0) return false;
                const int r = rs >> 4, z = rs & 15;
                if (z) {
                    i += r;
                    if (i > 63) return false;
                    b.get(z);
                    ++i;
                } else if (r == 15) {
                    i += 16;
                    if (i > 63) return false;
                } else {
                    if (r != 0) return false;   // an end-of-band run has no place here
                    break;
                }
            }
            return true;
        }
        if (sc.ss == 0) {   // DC: a difference, or one more bit of it
            if (sc.ah == 0) {
                const int s = b.decode(dc);
                if (s < 0) return false;
                b.get(s);
            } else {
                b.get(1);
            }
            return true;
        }
        Comp& c = comps_[size_t(sc.comps[k])];
        uint64_t& nz = c.nz[size_t(by * c.bw + bx)];
        if (sc.ah == 0) {   // AC, first scan of the band
            if (eobrun_ > 0) {
                --eobrun_;
                return true;
            }
            for (int i = sc.ss; i <= sc.se; ++i) {
                const int rs = b.decode(ac);
                if (rs < 0) return false;
                const int r = rs >> 4, z = rs & 15;
                if (z) {
                    i += r;
                    if (i > sc.se) return false;
                    b.get(z);
                    nz |= uint64_t(1) << i;
                } else if (r == 15) {
                    i += 15;
                    if (i >= sc.se) return false;
                } else {
                    eobrun_ = (int64_t(1) << r) + b.get(r) - 1;
                    break;
                }
            }
            return true;
        }
        // AC refinement: one more bit of each coefficient not zero so far, new ones of value one
        int i = sc.ss;
        if (eobrun_ == 0) {
            for (; i <= sc.se; ++i) {
                const int rs = b.decode(ac);
                if (rs < 0) return false;
                int r = rs >> 4;
                const int z = rs & 15;
                if (z) {
                    if (z != 1) return false;
                    b.get(1);
                } else if (r != 15) {
                    eobrun_ = (int64_t(1) << r) + b.get(r);
                    break;
                }
                do {
                    if (nz >> i & 1) b.get(1);
                    else if (--r < 0) break;
                    ++i;
                } while (i <= sc.se);
                if (i > sc.se) return false;   // the run of zeros goes past the band
                if (z) nz |= uint64_t(1) << i;
            }
        }
        if (eobrun_ > 0) {
            for (; i <= sc.se; ++i)
                if (nz >> i & 1) b.get(1);
            --eobrun_;
        }
        return true;
    }

    const uint8_t* d_;
    qsizetype n_;
    std::vector<Comp>& comps_;
    const std::array<Huff, 4>& dc_;
    const std::array<Huff, 4>& ac_;
    bool progressive_;
    int64_t eobrun_ = 0;
};

}   // namespace

JpegJudged jpeg_entropy_judge(const QByteArray& s, std::vector<std::pair<qsizetype, qsizetype>>* stray)
{
    std::vector<std::pair<qsizetype, qsizetype>> spans;
    const auto* d = reinterpret_cast<const uint8_t*>(s.constData());
    const qsizetype n = s.size();
    const auto u = [&](qsizetype i) { return i < n ? int(d[i]) : 0; };
    std::array<Huff, 4> dc, ac;
    std::vector<Comp> comps;
    bool framed = false, progressive = false;
    int width = 0, height = 0, hmax = 1, vmax = 1, ri = 0;
    qsizetype p = 2;
    while (p < n) {
        if (d[p] != 0xFF) return JpegJudged::unknown;
        while (p < n && d[p] == 0xFF) ++p;
        const int code = u(p++);
        if (code == 0xD9 || p >= n) break;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;
        const int len = u(p) << 8 | u(p + 1);
        if (len < 2 || p + len > n) return JpegJudged::unknown;
        const qsizetype seg = p + 2, seg_end = p + len;
        p = seg_end;
        if (code == 0xC4) {
            for (qsizetype q = seg; q < seg_end;) {
                const int tc = u(q) >> 4, th = u(q) & 15;
                if (q + 17 > seg_end || tc > 1 || th > 3) return JpegJudged::cut;
                int count = 0;
                for (int l = 0; l < 16; ++l) count += u(q + 1 + l);
                if (count > 256 || q + 17 + count > seg_end) return JpegJudged::cut;
                huff_build(tc ? ac[size_t(th)] : dc[size_t(th)], d + q + 1, d + q + 17, count, tc == 0);
                q += 17 + count;
            }
        } else if (code == 0xDD) {
            ri = u(seg) << 8 | u(seg + 1);
        } else if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC) {
            if (framed || !(code == 0xC0 || code == 0xC1 || code == 0xC2)) return JpegJudged::unknown;
            framed = true;
            progressive = code == 0xC2;
            height = u(seg + 1) << 8 | u(seg + 2);
            width = u(seg + 3) << 8 | u(seg + 4);
            const int nf = u(seg + 5);
            if (height == 0 || width == 0 || nf < 1 || nf > 4 || len < 8 + 3 * nf) return JpegJudged::unknown;
            for (int i = 0; i < nf; ++i) {
                Comp c;
                c.id = u(seg + 6 + 3 * i);
                c.h = u(seg + 7 + 3 * i) >> 4, c.v = u(seg + 7 + 3 * i) & 15;
                if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) return JpegJudged::cut;
                c.bits.fill(-1);
                hmax = std::max(hmax, c.h), vmax = std::max(vmax, c.v);
                comps.push_back(std::move(c));
            }
            int64_t blocks = 0;
            for (Comp& c : comps) {
                c.bw = (int64_t(width) * c.h + 8 * hmax - 1) / (8 * hmax);
                c.bh = (int64_t(height) * c.v + 8 * vmax - 1) / (8 * vmax);
                blocks += c.bw * c.bh;
            }
            if (progressive) {
                if (blocks > (int64_t(1) << 26)) return JpegJudged::unknown;   // more than 512 MB to follow
                for (Comp& c : comps) c.nz.assign(size_t(c.bw * c.bh), 0);
            }
        } else if (code == 0xDA) {
            if (!framed) return JpegJudged::cut;
            Scan sc;
            const int ns = u(seg);
            if (ns < 1 || ns > 4 || len < 6 + 2 * ns) return JpegJudged::cut;
            int blocks_per_mcu = 0;
            for (int i = 0; i < ns; ++i) {
                const int id = u(seg + 1 + 2 * i), t = u(seg + 2 + 2 * i);
                int c = 0;
                while (c < int(comps.size()) && comps[size_t(c)].id != id) ++c;
                if (c == int(comps.size())) return JpegJudged::cut;
                if (std::find(sc.comps.begin(), sc.comps.end(), c) != sc.comps.end()) return JpegJudged::cut;
                sc.comps.push_back(c);
                sc.td.push_back(t >> 4), sc.ta.push_back(t & 15);
                blocks_per_mcu += comps[size_t(c)].h * comps[size_t(c)].v;
            }
            if (ns > 1 && blocks_per_mcu > 10) return JpegJudged::cut;
            sc.ss = u(seg + 1 + 2 * ns), sc.se = u(seg + 2 + 2 * ns);
            sc.ah = u(seg + 3 + 2 * ns) >> 4, sc.al = u(seg + 3 + 2 * ns) & 15;
            // the tables the scan uses
            for (size_t k = 0; k < sc.comps.size(); ++k) {
                const bool dc_used = !progressive || (sc.ss == 0 && sc.ah == 0);
                const bool ac_used = !progressive || sc.ss > 0;
                if (sc.td[k] > 3 || sc.ta[k] > 3) return JpegJudged::cut;
                for (const int is_ac : {0, 1}) {
                    if (!(is_ac ? ac_used : dc_used)) continue;
                    const int t = is_ac ? sc.ta[k] : sc.td[k];
                    Huff& h = is_ac ? ac[size_t(t)] : dc[size_t(t)];
                    if (!h.given) {   // the decoder's standard tables stand in for tables 0 and 1
                        if (t > 1) return JpegJudged::unknown;
                        const StdTable& st = std_tables[is_ac][t];
                        huff_build(h, st.counts, st.vals, st.nvals, !is_ac);
                    }
                    if (h.bad) return JpegJudged::cut;
                }
            }
            if (progressive) {
                // the parameters the decoder refuses, then the order of the scans per coefficient
                if (sc.ss == 0 ? sc.se != 0 : (sc.se < sc.ss || sc.se > 63 || ns != 1)) return JpegJudged::cut;
                if ((sc.ah != 0 && sc.al != sc.ah - 1) || sc.al > 13) return JpegJudged::cut;
                for (const int c : sc.comps) {
                    Comp& cp = comps[size_t(c)];
                    if (sc.ss > 0 && cp.bits[0] < 0) return JpegJudged::cut;
                    for (int k = sc.ss; k <= sc.se; ++k) {
                        if (sc.ah != std::max<int>(cp.bits[size_t(k)], 0) || (sc.ah == 0 && cp.bits[size_t(k)] >= 0))
                            return JpegJudged::cut;
                        cp.bits[size_t(k)] = int8_t(sc.al);
                    }
                }
            } else {
                for (const int c : sc.comps)
                    if (comps[size_t(c)].scans++ > 0) return JpegJudged::cut;   // a component scanned twice
            }
            int64_t mx = 0, my = 0;
            if (ns == 1) {
                mx = comps[size_t(sc.comps[0])].bw, my = comps[size_t(sc.comps[0])].bh;
            } else {
                mx = (width + 8 * hmax - 1) / (8 * hmax), my = (height + 8 * vmax - 1) / (8 * vmax);
            }
            ScanWalk walk(d, n, comps, dc, ac, progressive);
            qsizetype end = n;
            if (!walk.walk(sc, mx, my, ri, seg_end, end, spans)) return JpegJudged::cut;
            p = end;
        }
    }
    if (!framed) return JpegJudged::unknown;
    for (const Comp& c : comps) {
        if (!progressive && c.scans == 0) return JpegJudged::cut;
        if (progressive && std::any_of(c.bits.begin(), c.bits.end(), [](int8_t b) { return b < 0; }))
            return JpegJudged::cut;
    }
    if (stray) *stray = std::move(spans);
    return JpegJudged::whole;
}

}   // namespace map
