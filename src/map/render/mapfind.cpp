#include "map/render/mapfind.h"

#include "core/lang.h"
#include "core/map_settings.h"
#include "core/tokenizer.h"
#include "geo/sphere.h"
#include "geo/vbmath.h"
#include "map/render/calfile.h"
#include "map/render/calfit.h"
#include "map/render/jpeg_entropy.h"
#include "map/render/mapstate.h"
#include "platform/cp1252.h"
#include "platform/vb.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <sys/stat.h>

#include <algorithm>
#include <bitset>
#include <climits>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>

namespace map {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The calibration files of a folder, names compared without regard to case (as the folder
// listing of the system the maps come from gives them).
std::vector<std::string> cal_files_in(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (lower(core::file_ext(n)) == ".cal" && it->is_regular_file(ec)) names.push_back(n);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lower(a), lb = lower(b);
        return la != lb ? la < lb : a < b;
    });
    return names;
}

bool overlaps(const karte_rec& k)
{
    return k.corner1.lon <= view_lon1 && k.corner2.lon >= view_lon0 && k.corner1.lat <= view_lat1 &&
           k.corner2.lat >= view_lat0;
}

}   // namespace

std::string map_picture_of(const std::string& cal_path)
{
    const std::string base = core::file_strip_ext(cal_path);
    for (const char* ext : {".bmp", ".jpg", ".gif"})
        if (std::string p = file_found(base + ext); !p.empty()) return p;
    return {};
}

void map_find(bool overlap_only)
{
    karte_anz = -1;
    const std::string folder = core::file_dir(cal_file);
    for (const std::string& n : cal_files_in(folder)) {
        ++karte_anz;
        karte.resize(size_t(karte_anz) + 1);
        karte[size_t(karte_anz)].cal_path = core::file_join(folder, n);
    }
    for (int i = 0; i <= karte_anz; ++i) {
        karte_rec& k = karte[size_t(i)];
        k.pic_path = map_picture_of(k.cal_path);
        if (k.pic_path.empty()) k.cal_path.clear();
    }
    for (int i = 0; i <= karte_anz; ++i) {
        if (karte[size_t(i)].cal_path.empty()) continue;
        cal_read(karte[size_t(i)].cal_path, i);
        float scale = 0;
        const std::string& path = karte[size_t(i)].cal_path;
        if (cal_state == 3 && cal_fit(cal_pkt[0], cal_pkt[1], scale, i, path) && scale == 0)
            // both points on one pixel or on one position: the map has no extent
            cal_tell_once(path, core::lang_text(9651, path));
        karte_rec copy = karte[size_t(i)];
        if (scale == 0) {
            // unreadable or refused file, or coincident points (each told once, naming the file):
            // the record has no placement of its own
            copy.pic_path.clear();
            copy.cal_path.clear();
            karte[size_t(i)] = copy;
            continue;
        }
        if (!overlap_only) continue;
        if (!overlaps(copy)) {
            copy.pic_path.clear();
            copy.cal_path.clear();
            karte[size_t(i)] = copy;
            continue;
        }
        const core::pos_rec centre{vb::clng(double(copy.corner2.lat) / 2 + double(copy.corner1.lat) / 2),
                                   vb::clng(double(copy.corner2.lon) / 2 + double(copy.corner1.lon) / 2)};
        int16_t bear = 0;
        geo::dist_dir_int(centre, view_mid, copy.view_dist, bear);
        int j = 0;
        while (j < i && !(karte[size_t(j)].view_dist > copy.view_dist)) ++j;
        for (int t = i; t > j; --t) karte[size_t(t)] = karte[size_t(t - 1)];
        karte[size_t(j)] = copy;
    }
    for (int i = 0; i <= karte_anz;) {
        if (karte[size_t(i)].cal_path.empty()) {
            for (int t = i; t < karte_anz; ++t) karte[size_t(t)] = karte[size_t(t + 1)];
            --karte_anz;
        } else {
            ++i;
        }
    }
}

namespace {

// What tells a file's contents apart from those it had when it was read: its size and
// modification time, and also its inode and status change time, which a copy written over it
// cannot keep (cp -p, tar and rsync -a give a copy the original's size and modification time).
// Empty when the file is not there.
std::string file_stamp(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + " " + std::to_string(st.st_ctim.tv_sec) + "." +
           std::to_string(st.st_ctim.tv_nsec) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_dev);
}

bool fine_enough(const PicSlot& s, QSize want)
{
    if (s.image.isNull()) return false;
    // a file changed since it was read is read again; one no longer there keeps its read
    if (const std::string stamp = file_stamp(s.path); !stamp.empty() && stamp != s.stamp) return false;
    if (!want.isValid() || want.isEmpty()) return s.image.size() == s.full;
    return s.image.size() == s.full || (s.image.width() >= std::min(want.width(), s.full.width()) &&
                                        s.image.height() >= std::min(want.height(), s.full.height()));
}

bool gif_readable(const std::string& path);

// How a picture is read: a BMP with the count of colours to read it with when its colour table,
// as its header gives it, would run into its pixel data (0: as it stands), and the widths of its
// red, green and blue bit fields (0: none); a GIF with the size of the logical screen to read it
// on when its first picture, at the screen's top left corner, is larger than the screen (0: as
// it stands).
struct PictureFix {
    uint32_t colours = 0;
    uint8_t field_bits[3] = {0, 0, 0};
    uint16_t screen[2] = {0, 0};
};

PictureFix picture_fix_of(const std::string& path);

// A 16-bit BMP's bit fields of 5 or 6 bits spread over 0 to 255 by repeating their high bits (5
// bits abcde as abcdeabc), as other readers show them; the reader widened each by a shift
// (abcde000). Fields of other widths are left as read.
QImage bmp_fields_spread(QImage img, const uint8_t (&n)[3])
{
    if (img.isNull()) return img;
    img = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    uint8_t table[3][256];
    for (int c = 0; c < 3; ++c)
        for (int q = 0; q < 256; ++q) {
            const int bits = n[c], v = q >> (8 - bits);
            table[c][q] = bits == 5 || bits == 6 ? uint8_t(v << (8 - bits) | v >> (2 * bits - 8)) : uint8_t(q);
        }
    for (int y = 0; y < img.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            px[x] = qRgba(table[0][qRed(px[x])], table[1][qGreen(px[x])], table[2][qBlue(px[x])], qAlpha(px[x]));
    }
    return img;
}

// A picture of 16 bits a sample brought to 8 bits as other decoders show it: each value v becomes
// the 8-bit value k whose 16-bit form k * 257 is the largest not above v (v / 257), the inverse of
// the widening of 8 bits to 16. The toolkit's own conversion keeps the high byte, a step too
// bright wherever the low byte is below the high one. Others are left as read.
QImage to_8_bits(QImage img)
{
    const QImage::Format f = img.format();
    const bool gray = f == QImage::Format_Grayscale16;
    if (!gray && f != QImage::Format_RGBX64 && f != QImage::Format_RGBA64 && f != QImage::Format_RGBA64_Premultiplied)
        return img;
    if (f == QImage::Format_RGBA64_Premultiplied) img = img.convertToFormat(QImage::Format_RGBA64);
    const bool alpha = img.hasAlphaChannel();
    QImage out(img.size(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const auto r8 = [](uint32_t v) { return v / 257; };
    for (int y = 0; y < img.height(); ++y) {
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (gray) {
            const auto* g = reinterpret_cast<const quint16*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const int v = int(r8(g[x]));
                o[x] = qRgb(v, v, v);
            }
        } else {
            const auto* c = reinterpret_cast<const QRgba64*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x)
                o[x] = qRgba(int(r8(c[x].red())), int(r8(c[x].green())), int(r8(c[x].blue())),
                             alpha ? int(r8(c[x].alpha())) : 255);
        }
    }
    return out;
}

// Reads the picture, scaled down (keeping its shape) when it is bigger than `want` needs. A
// file named as a GIF must hold a GIF picture the reader can decode: the reader would take
// other bytes for another kind of picture, or show an undecodable GIF black.
void picture_read(const std::string& path, QSize want, PicSlot& out)
{
    if (lower(core::file_ext(path)) == ".gif" && !gif_readable(path)) throw std::runtime_error("no GIF picture");
    // A BMP whose colour table would run into its pixel data is read with the table that lies
    // before the data (see picture_judged): its count of colours set to the entries there. A GIF
    // whose logical screen is smaller than its first picture is read on a screen of the picture's
    // size (the reader would cut the picture to the screen).
    QBuffer patched;
    std::unique_ptr<QImageReader> reader;
    const PictureFix fix = picture_fix_of(path);
    const bool narrow = std::any_of(std::begin(fix.field_bits), std::end(fix.field_bits), [](uint8_t n) { return n == 5 || n == 6; });
    if (fix.colours != 0 || fix.screen[0] != 0) {
        QFile f(QString::fromStdString(path));
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(platform::from_q(f.errorString()));
        QByteArray data = f.readAll();
        if (fix.colours != 0) {
            if (data.size() < 54) throw std::runtime_error("BMP header cut");
            for (int k = 0; k < 4; ++k) data[46 + k] = char(uint8_t(fix.colours >> (8 * k)));
        } else {
            if (data.size() < 10) throw std::runtime_error("GIF header cut");
            for (int k = 0; k < 2; ++k) {
                data[6 + 2 * k] = char(uint8_t(fix.screen[k]));
                data[7 + 2 * k] = char(uint8_t(fix.screen[k] >> 8));
            }
        }
        patched.setData(data);
        patched.open(QIODevice::ReadOnly);
        reader = std::make_unique<QImageReader>(&patched, fix.colours != 0 ? "bmp" : "gif");
    } else {
        reader = std::make_unique<QImageReader>(QString::fromStdString(path));
    }
    QImageReader& r = *reader;
    r.setAutoTransform(false);
    r.setAllocationLimit(1024);
    QSize full = r.size();
    // A BMP whose rows are stored top-down gives its height negative before it is read.
    if (full.width() > 0 && full.height() < 0 && full.height() > INT_MIN) full.setHeight(-full.height());
    if (!full.isValid()) {
        // A reader that cannot tell the size before reading: the picture read whole gives it.
        QImage img = to_8_bits(r.read());
        if (img.isNull()) throw std::runtime_error(platform::from_q(r.errorString()));
        if (narrow) img = bmp_fields_spread(std::move(img), fix.field_bits);
        out.full = img.size();
        out.image = std::move(img);
        out.path = path;
        return;
    }
    if (full.isEmpty()) throw std::runtime_error(platform::from_q(r.errorString()));
    // (a BMP whose fields are spread after reading is read whole: its pixels are spread as stored)
    if (!narrow && want.isValid() && !want.isEmpty() && (full.width() > want.width() || full.height() > want.height())) {
        const double f = std::max(double(want.width()) / full.width(), double(want.height()) / full.height());
        if (f < 1)
            r.setScaledSize(
                QSize(std::max(1, int(std::ceil(full.width() * f))), std::max(1, int(std::ceil(full.height() * f)))));
    }
    QImage img = to_8_bits(r.read());
    if (img.isNull()) throw std::runtime_error(platform::from_q(r.errorString()));
    if (narrow) img = bmp_fields_spread(std::move(img), fix.field_bits);
    out.image = std::move(img);
    out.full = full;
    out.path = path;
}

}   // namespace

int map_load_picture(const std::string& path, QSize want)
{
    if (path.empty()) {
        for (int i = 1; i <= pic_slot_top; ++i) pic_slot[size_t(i)] = PicSlot{};
        pic_slot_top = -1;
        return 0;
    }
    const int highest = (core::map_opts.zeigen_k_best4 & core::map_opts.zeigen_k_best) != 0 ? 3 : 0;
    const long long now = ++pic_slot_clock;
    int slot = -1;
    for (int i = 0; i <= highest; ++i)
        if (pic_slot[size_t(i)].path == path) {
            slot = i;
            break;
        }
    if (slot >= 0 && fine_enough(pic_slot[size_t(slot)], want)) {
        pic_slot[size_t(slot)].used = now;
        return slot;
    }
    if (slot < 0) {
        for (int i = 0; i <= highest; ++i)
            if (pic_slot[size_t(i)].path.empty()) {
                slot = i;
                break;
            }
    }
    if (slot < 0) {
        slot = 0;
        long long oldest = now;
        for (int i = 0; i <= highest; ++i)
            if (pic_slot[size_t(i)].used < oldest) {
                oldest = pic_slot[size_t(i)].used;
                slot = i;
            }
    }
    // A picture cut short is judged before it is read (the readers decode what there is without
    // a word, the rest grey or blank), so it takes no slot from a good one.
    if (!picture_whole(path)) throw std::runtime_error(core::lang_text(9680, path));
    PicSlot loaded;
    loaded.stamp = file_stamp(path);
    picture_read(path, want, loaded);
    loaded.used = now;
    pic_slot[size_t(slot)] = std::move(loaded);
    if (slot > pic_slot_top) pic_slot_top = slot;
    return slot;
}

namespace {

// A file read forward in large pieces, for the walks through a picture's data; it may skip
// ahead (the skipped bytes are not read).
class ByteWalk {
public:
    ByteWalk(const fs::path& path, uint64_t size) : in_(path, std::ios::binary), size_(size), buf_(1 << 18) {}
    explicit operator bool() const { return bool(in_); }
    uint64_t at() const { return base_ + pos_; }
    // The next byte, or -1 at the end of the file.
    int get()
    {
        if (pos_ == len_ && !fill()) return -1;
        return uint8_t(buf_[pos_++]);
    }
    // Passes over n bytes; false when the file ends before their end.
    bool skip(uint64_t n)
    {
        if (n <= len_ - pos_) {
            pos_ += size_t(n);
        } else {
            base_ = at() + n;
            pos_ = len_ = 0;
        }
        return at() <= size_;
    }
    // Goes to the next byte 0xFF (it is read next); false when there is none.
    bool to_ff()
    {
        for (;;) {
            if (const void* f = std::memchr(buf_.data() + pos_, 0xFF, len_ - pos_)) {
                pos_ = size_t(static_cast<const char*>(f) - buf_.data());
                return true;
            }
            pos_ = len_;
            if (!fill()) return false;
        }
    }

private:
    bool fill()
    {
        base_ += len_;
        pos_ = len_ = 0;
        if (base_ >= size_) return false;
        in_.clear();
        in_.seekg(std::streamoff(base_));
        in_.read(buf_.data(), std::streamsize(buf_.size()));
        len_ = size_t(std::max<std::streamsize>(in_.gcount(), 0));
        return len_ > 0;
    }
    std::ifstream in_;
    uint64_t size_, base_ = 0;
    std::vector<char> buf_;
    size_t pos_ = 0, len_ = 0;
};

// Run-length coded BMP rows (8 or 4 bits a pixel) from the walk's place: whole when every one of
// `rows` lines gives its `width` pixels (by runs, pixels given one by one, and steps right
// and down, whose pixels the reader leaves blank) and the codes end there: the end-of-picture
// code, or the file's end after the last line's end. A line may go on over the padding of its
// row as stored uncompressed (4 bytes a row), as ImageMagick codes its rows: the readers leave
// those pixels out. A line with fewer or more pixels, codes of more lines, or an end before the
// last line is a picture whose header does not fit its data (a changed width, height or data
// offset), which the reader draws sheared or shifted. Every pixel's
// colour number must lie below `colours`, the entries of its colour table (the reader draws
// others black).
bool bmp_rle_whole(ByteWalk& w, bool four, uint64_t width, uint64_t rows, uint32_t colours)
{
    const uint64_t row_px = (width * (four ? 4 : 8) + 31) / 32 * 4 * (four ? 2 : 1);   // pixels of a stored row
    uint64_t x = 0, y = 0;
    for (;;) {
        const int n = w.get();
        if (n < 0) return y == rows && x == 0;   // the file ends after the last line's end
        const int c = w.get();
        if (c < 0) return false;
        if (y >= rows) return n == 0 && c == 1;   // after the last line: only the end of the picture
        if (n > 0) {                              // a run of n pixels of one colour (two alternating)
            x += uint64_t(n);
            if (x > row_px) return false;
            if (four ? uint32_t(c >> 4) >= colours || (n > 1 && uint32_t(c & 15) >= colours) : uint32_t(c) >= colours)
                return false;
        } else if (c == 0) {   // end of line
            if (x < width) return false;
            x = 0, ++y;
        } else if (c == 1) {   // end of picture
            return y + 1 == rows && x >= width;
        } else if (c == 2) {   // a step right and down
            const int right = w.get(), down = w.get();
            if (down < 0) return false;
            x += uint64_t(right), y += uint64_t(down);
            if (x > width || y >= rows) return false;
        } else {   // c pixels given one by one, padded to an even count of bytes
            x += uint64_t(c);
            if (x > row_px) return false;
            const int bytes = four ? (c + 1) / 2 : c, padded = (bytes + 1) / 2 * 2;
            for (int i = 0; i < padded; ++i) {
                const int v = w.get();
                if (v < 0) return false;
                if (i >= bytes) continue;
                if (four ? uint32_t(v >> 4) >= colours || (2 * i + 1 < c && uint32_t(v & 15) >= colours)
                         : uint32_t(v) >= colours)
                    return false;
            }
        }
    }
}

// Whether every pixel of uncompressed BMP rows of 1, 4 or 8 bits from the walk's place names a
// colour below `colours` (the padding of each row to 4 bytes not counted).
bool bmp_colours_within(ByteWalk& w, uint32_t bits, uint64_t width, uint64_t rows, uint32_t colours)
{
    const uint64_t row = (width * bits + 31) / 32 * 4;
    const uint32_t per_byte = 8 / bits, mask = (1u << bits) - 1;
    for (uint64_t y = 0; y < rows; ++y)
        for (uint64_t i = 0, x = 0; i < row; ++i) {
            const int v = w.get();
            if (v < 0) return false;
            for (uint32_t k = 0; k < per_byte && x < width; ++k, ++x)
                if (((uint32_t(v) >> (8 - bits * (k + 1))) & mask) >= colours) return false;
        }
    return true;
}

// Whether the colour masks of a BMP's pixels of `bits` bits are each one run of bits within the
// pixel, red, green and blue not empty, no two of them sharing a bit.
bool bmp_masks_sound(const uint32_t (&m)[4], uint32_t bits)
{
    const uint64_t pixel = bits >= 32 ? 0xFFFFFFFFull : (uint64_t(1) << bits) - 1;
    uint32_t seen = 0;
    for (int i = 0; i < 4; ++i) {
        if (m[i] == 0) {
            if (i < 3) return false;
            continue;
        }
        const uint32_t low = m[i] & (~m[i] + 1);   // the lowest bit set
        if ((m[i] & ~pixel) != 0 || (seen & m[i]) != 0 || ((m[i] + low) & m[i]) != 0) return false;
        seen |= m[i];
    }
    return true;
}

// Where a JPEG's parts lie in its file: the segments the decoder needs (application segments
// and comments are left out) and each scan's coded data, in file order, as ranges to copy.
struct JpegParts {
    struct Part {
        uint64_t from, to;
        bool scan;   // a scan's header and its coded data
    };
    std::vector<Part> parts;
    bool ended = false;   // the end marker came (else the file ends in a scan's coded data)
};

// A JPEG from just after its start marker: its segments by their lengths (an EXIF thumbnail,
// itself a whole JPEG, lies inside one), each scan's coded data up to the next marker that is
// neither a stuffed zero nor a restart marker, up to the end marker after at least one scan.
// Bytes between segments and fill bytes before a marker are passed over, as the decoder does,
// before the first scan (some cameras leave bytes between their segments there). After a scan
// has begun, bytes after a segment (stuffed zeros counted as their two bytes) are stray bytes as
// before a marker when fewer than 8 (`kStrayBytesBelow`); 8 or more are coded data a segment was
// put into (a comment or an application segment in the middle of a scan hides the blocks after
// it from the decoder, which only warns of "extraneous bytes"), and the file is not whole.
// A file that ends in a scan's coded data lacks its end marker, which the decoder supplies: its
// parts go up to the file's end (whether its pixels all came, the decoding tells).
constexpr uint64_t kStrayBytesBelow = 8;   // as the coded data's own stray bytes (jpeg_entropy)

bool jpeg_whole(ByteWalk& w, JpegParts& out)
{
    bool scanned = false;
    int code = -1;            // a marker already read at the end of a scan's data
    uint64_t marker_at = 0;   // where the marker read last starts (its last 0xFF)
    bool in_scans = false;    // a scan header has been read
    uint64_t junk = 0;        // bytes after the last segment, once a scan header has been read
    for (;;) {
        if (code < 0) {
            const uint64_t from = w.at();
            if (!w.to_ff()) return false;
            if (in_scans && (junk += w.at() - from) >= kStrayBytesBelow) return false;
            do code = w.get();
            while (code == 0xFF);
            if (code < 0) return false;
            marker_at = w.at() - 2;
        }
        const int marker = code;
        code = -1;
        if (marker == 0xD9) return out.ended = scanned;
        // markers without a length: TEM and the restart markers; a stuffed zero outside a scan
        // (after a scan header: two bytes between segments)
        if (marker == 0x00 && in_scans && (junk += 2) >= kStrayBytesBelow) return false;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        junk = 0;
        const int hi = w.get(), lo = w.get();
        if (lo < 0) return false;
        int len = hi << 8 | lo;
        // the decoder takes a length below 2 of an application segment or a comment as 2 (it
        // skips nothing more); for the others it is an error
        const bool aside = (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
        if (len < 2 && aside) len = 2;
        if (len < 2 || !w.skip(uint64_t(len - 2))) return false;
        if (marker != 0xDA) {
            if (!aside) out.parts.push_back({marker_at, w.at(), false});
            continue;
        }
        const uint64_t scan_at = marker_at;
        in_scans = true;
        for (;;) {   // the scan's coded data
            const bool more = w.to_ff();
            const uint64_t data_end = w.at();
            int c = -1;
            if (more) {
                do c = w.get();
                while (c == 0xFF);
            }
            if (c < 0) {
                out.parts.push_back({scan_at, data_end, true});
                return true;
            }
            marker_at = w.at() - 2;
            if (c == 0x00 || (c >= 0xD0 && c <= 0xD7)) continue;
            out.parts.push_back({scan_at, data_end, true});
            code = c;
            scanned = true;
            break;
        }
    }
}

// A GIF from its start up to its first picture's LZW code size, which is read and returned, with
// the picture's count of pixels in `pixels`: the header and screen descriptor, the global
// colour table, extensions (a label, then sub-blocks up to an empty one), the picture's
// descriptor and local colour table. -1 when the file holds no picture there (no GIF, the end
// marker, a stray byte or the file's end before any picture). `place` gets the logical screen's
// size, the picture's place and size, and the entries of the colour table its pixels name: its
// own, else the screen's; with neither, the screen's flags still give a size (the readers draw
// such a picture from a table of that many black entries).
struct GifPlace {
    uint32_t screen_w = 0, screen_h = 0, left = 0, top = 0, width = 0, height = 0, colours = 0;
};
int gif_to_first_picture(ByteWalk& w, uint64_t size, uint64_t& pixels, GifPlace& place)
{
    uint8_t head[13];
    for (uint8_t& b : head) {
        const int c = w.get();
        if (c < 0) return -1;
        b = uint8_t(c);
    }
    // the signature and one of the two versions there are
    if (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0) return -1;
    if (head[10] & 0x80) w.skip(3u << ((head[10] & 7) + 1));
    for (;;) {
        const int block = w.get();
        if (block == 0x21) {
            if (w.get() < 0) return -1;
            for (int n; (n = w.get()) != 0;)
                if (n < 0 || !w.skip(uint64_t(n)) || w.at() > size) return -1;
        } else if (block == 0x2C) {
            uint8_t d[9];
            for (uint8_t& b : d) {
                const int c = w.get();
                if (c < 0) return -1;
                b = uint8_t(c);
            }
            if (d[8] & 0x80) w.skip(3u << ((d[8] & 7) + 1));
            pixels = uint64_t(d[4] | d[5] << 8) * uint64_t(d[6] | d[7] << 8);
            const uint32_t colours = 2u << ((d[8] & 0x80) ? d[8] & 7 : head[10] & 7);
            place = {uint32_t(head[6] | head[7] << 8), uint32_t(head[8] | head[9] << 8), uint32_t(d[0] | d[1] << 8),
                     uint32_t(d[2] | d[3] << 8),           uint32_t(d[4] | d[5] << 8), uint32_t(d[6] | d[7] << 8),
                     colours};
            return w.get();
        } else {
            return -1;
        }
    }
}

// Whether a GIF's first picture can be shown at all: one of no pixels, or whose LZW code size
// lies outside 1 to 11 (codes of 2 to 12 bits), has nothing the reader can decode; it shows
// such a picture black or not at all.
bool gif_picture_usable(int code_size, uint64_t pixels) { return pixels > 0 && code_size >= 1 && code_size <= 11; }

bool gif_readable(const std::string& path)
{
    std::error_code ec;
    const uint64_t size = fs::file_size(fs::path(path), ec);
    if (ec) return true;   // not there to look at: the reader says what it finds
    ByteWalk w(fs::path(path), size);
    uint64_t pixels = 0;
    GifPlace place;
    const int code_size = gif_to_first_picture(w, size, pixels, place);
    return gif_picture_usable(code_size, pixels);
}

// The LZW codes of a GIF's first picture from the walk's place (after its code size, sub-blocks
// of data): whole when they give exactly its `pixels` pixels, read to the end code or to the end
// of the data or the file (whether or not the empty block and the trailer follow: the reader
// shows such a picture in full). Codes that give more pixels than the picture holds belong to a
// picture of another size (a width or height that disagrees with the data, which the reader draws
// sheared). Only the lengths of the table's strings are kept, no pixels. Every pixel is a colour
// number that came once as a code of its own (a string of the table is made of such codes), so a
// code that names a colour at or beyond the `colours` entries of the picture's colour table is a
// pixel the table has no colour for (the reader draws it black): such a picture is not whole. The
// transparent colour's number is no pixel: beyond the table, it is harmless while no pixel names
// it. An animated GIF is judged by its first picture alone: that is the one the reader shows, so
// a file cut in a later picture is drawn whole.
bool gif_first_picture_whole(ByteWalk& w, int min_size, uint64_t pixels, uint32_t colours)
{
    if (!gif_picture_usable(min_size, pixels)) return false;
    const int clear = 1 << min_size, end = clear + 1;
    std::vector<uint32_t> len(4096, 1);
    int size = min_size + 1, next = clear + 2, prev = -1;
    uint64_t count = 0;
    uint32_t bits = 0;
    int nbits = 0, left = 0;   // bits held; bytes left in the current sub-block
    for (;;) {
        if (count == pixels && left == 0 && nbits < 8) {
            // The picture is full at the end of a sub-block: where the data ends there, the bits
            // left of its last byte are padding (a writer may leave out the end code).
            left = w.get();
            if (left <= 0) return true;
        }
        while (nbits < size) {
            if (left == 0) {
                left = w.get();
                if (left <= 0) return count == pixels;   // the data's end (or the file's)
            }
            const int c = w.get();
            if (c < 0) return count == pixels;
            --left;
            bits |= uint32_t(c) << nbits;
            nbits += 8;
        }
        const int code = int(bits & ((1u << size) - 1));
        bits >>= size;
        nbits -= size;
        if (code == clear) {
            size = min_size + 1, next = clear + 2, prev = -1;
            continue;
        }
        if (code == end) return count == pixels;
        if (code < clear && uint32_t(code) >= colours) return false;   // a colour the table lacks
        if (prev < 0) {
            if (code > clear) return false;   // a first code that is no colour
            count += 1;
        } else {
            if (code > next) return false;   // a code not yet in the table
            const uint32_t n = code == next ? len[size_t(prev)] + 1 : len[size_t(code)];
            count += n;
            if (next < 4096) {
                len[size_t(next)] = len[size_t(prev)] + 1;
                if (++next == 1 << size && size < 12) ++size;
            }
        }
        if (count > pixels) return false;
        prev = code;
    }
}

// The decoder's first warning while a JPEG is decoded for its judgement.
QString jpeg_warning;
QtMessageHandler jpeg_prev_handler = nullptr;
QLoggingCategory::CategoryFilter jpeg_prev_filter = nullptr;
bool jpeg_category(const char* name) { return name && std::strcmp(name, "qt.gui.imageio.jpeg") == 0; }

// Decodes the JPEG in `data` at an eighth of its size (the decoder still reads all of its coded
// data) with Qt's category "qt.gui.imageio.jpeg" caught: whether it gave a picture, and the
// decoder's first warning (empty when none; the decoder passes on only the first of a decoding).
bool jpeg_decode(const QByteArray& data, QString& warning)
{
    jpeg_warning.clear();
    jpeg_prev_filter = QLoggingCategory::installFilter([](QLoggingCategory* c) {
        if (jpeg_category(c->categoryName())) c->setEnabled(QtWarningMsg, true);
        else if (jpeg_prev_filter) jpeg_prev_filter(c);
    });
    jpeg_prev_handler = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext& ctx, const QString& msg) {
        if (jpeg_category(ctx.category)) {
            if (jpeg_warning.isEmpty()) jpeg_warning = msg;
            return;
        }
        if (jpeg_prev_handler) jpeg_prev_handler(t, ctx, msg);
    });
    bool read = false;
    {
        QBuffer buf;
        buf.setData(data);
        buf.open(QIODevice::ReadOnly);
        QImageReader r(&buf, "jpeg");
        r.setAutoTransform(false);
        r.setAllocationLimit(1024);
        const QSize full = r.size();
        if (full.isValid() && !full.isEmpty())
            r.setScaledSize(QSize(std::max(1, full.width() / 8), std::max(1, full.height() / 8)));
        read = !r.read().isNull();
    }
    qInstallMessageHandler(jpeg_prev_handler);
    QLoggingCategory::installFilter(jpeg_prev_filter);
    warning = jpeg_warning;
    return read;
}

// What a decoder's warning says of the pixels. Coded data cut short (the decoder met a marker
// or the file's end before the last block), codes that are no codes and a progressive scan
// that refines what no scan before it gave (one taken out of the file) lose pixels; bytes
// left over before a marker, after the blocks they belong to were decoded, lose none.
struct JpegWarning {
    bool damage = false;
    int extra = 0;     // bytes left over before a marker
    int marker = -1;   // that marker
};

JpegWarning jpeg_warning_of(const QString& msg)
{
    JpegWarning w;
    static const QRegularExpression extra(QStringLiteral("(\\d+) extraneous bytes before marker 0x([0-9a-fA-F]+)"));
    if (const QRegularExpressionMatch m = extra.match(msg); m.hasMatch()) {
        w.extra = m.captured(1).toInt();
        w.marker = m.captured(2).toInt(nullptr, 16);
        return w;
    }
    w.damage = msg.contains(QLatin1String("Corrupt JPEG data"), Qt::CaseInsensitive) ||
               msg.contains(QLatin1String("premature end"), Qt::CaseInsensitive) ||
               msg.contains(QLatin1String("Inconsistent progression sequence"), Qt::CaseInsensitive);
    return w;
}

// The first frame header among a JPEG's parts (its marker, 0 when there is none).
int jpeg_frame_marker(const std::vector<QByteArray>& bytes)
{
    for (const QByteArray& b : bytes) {
        const int m = b.size() >= 2 ? uint8_t(b[1]) : 0;
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return m;
    }
    return 0;
}

// Whether a frame marker is one of arithmetic-coded data (C9 to CB, CD to CF).
bool arithmetic_frame(int frame) { return frame >= 0xC9 && frame <= 0xCF && frame != 0xCC; }

// Whether the scans give every component of the frame its picture: in a sequential frame each
// component in some scan, in a progressive one every coefficient of each component in some scan
// (a script may leave the lowest bits of some unrefined), and in a file that lacks its end marker
// (it was cut somewhere) at its last approximation (low bit position 0). A file cut between two
// scans fails this, with or without an end marker after the cut, unless its scans so far gave
// every coefficient; its decoding says nothing of the scans that are missing (a progressive
// picture without its later scans decodes blurred, a sequential one without a component's scan
// grey or in the wrong colours).
bool jpeg_scans_cover(const std::vector<QByteArray>& bytes, const JpegParts& jp)
{
    const int frame = jpeg_frame_marker(bytes);
    const bool progressive = (frame & 3) == 2;   // C2, C6, CA, CE
    std::map<int, std::bitset<64>> done;         // by component id
    for (size_t i = 0; i < bytes.size(); ++i) {
        const QByteArray& b = bytes[i];
        const auto u = [&](qsizetype k) { return k < b.size() ? int(uint8_t(b[k])) : 0; };
        if (!jp.parts[i].scan && u(1) == frame && done.empty()) {
            for (int c = 0; c < u(9); ++c) done[u(10 + 3 * c)];
        } else if (jp.parts[i].scan) {
            const int ns = u(4), ss = u(5 + 2 * ns), se = std::min(u(6 + 2 * ns), 63), al = u(7 + 2 * ns) & 15;
            for (int c = 0; c < ns; ++c) {
                const auto it = done.find(u(5 + 2 * c));
                if (it == done.end()) continue;
                if (!progressive) it->second.set();
                else if (jp.ended || al == 0)
                    for (int k = ss; k <= se; ++k) it->second.set(size_t(k));
            }
        }
    }
    return std::all_of(done.begin(), done.end(), [](const auto& d) { return d.second.all(); });
}

// Whether a decoder's warning says anything of the data: pixels lost (coded data cut short,
// codes that are no codes, a marker out of its place, a progressive scan out of its order) or
// bytes that have no place (left over before a marker). Other warnings (of application segments
// and comments, which the decoder is not given here) say nothing of the pixels.
bool jpeg_warning_tells(const QString& msg)
{
    return msg.contains(QLatin1String("Corrupt JPEG data"), Qt::CaseInsensitive) ||
           msg.contains(QLatin1String("premature end"), Qt::CaseInsensitive) ||
           msg.contains(QLatin1String("extraneous bytes"), Qt::CaseInsensitive) ||
           msg.contains(QLatin1String("Inconsistent progression sequence"), Qt::CaseInsensitive);
}

// An arithmetic-coded JPEG stream (`s`, without its end marker) decoded with zero bytes of its
// own after the coded data. An arithmetic decoder takes any bits for codes and never finds one
// that is none; what it does tell is where it stopped: at the end marker it names the bytes left
// over after its last block. A whole stream is read to its last byte and a few of the zeros
// (the two the decoder reads ahead and those the writer left off its end, where its code ends
// in zero bytes): between pad - 8 and pad bytes are left over. Fewer: the stream was cut in its
// last scan and the decoder took the zeros for its blocks. More: bytes of the stream itself were
// never read, so its blocks were decoded from other bits than they were written from (a run
// doubled or taken out, a Huffman-coded scan taken for an arithmetic one). Two things cannot be
// told by this count: a stream cut within its last few bytes (the zeros stand in for them, some
// pixels of its last blocks lost) and a damage after which the decoder happens to stop within
// those same bytes of the end; and stray bytes after a whole scan are bytes left over like
// these, so such a picture is refused. With restart intervals, whose markers the end marker
// may stand in for (told after the zeros), the stream is decoded once more as it is, and must
// decode without any warning of its data.
bool jpeg_arithmetic_whole(const QByteArray& s, bool restarts)
{
    constexpr int pad = 64;
    const QByteArray end("\xFF\xD9", 2);
    QString said;
    if (!jpeg_decode(s + QByteArray(pad, '\0') + end, said)) return false;
    const JpegWarning w = jpeg_warning_of(said);
    if (w.damage || said.isEmpty() || w.marker != 0xD9 || w.extra < pad - 8 || w.extra > pad) return false;
    return !restarts || (jpeg_decode(s + end, said) && !jpeg_warning_tells(said));
}

// A JPEG whose segments and scans reach the end marker may still hold too little, too much or
// damaged coded data for its frame. The decoder tells only some of it (it goes on past a bad
// stretch, and passes on only its first warning), so a picture is drawn only when it is shown
// whole:
// - A Huffman-coded frame is walked code by code (`jpeg_entropy_judge`): every restart interval
//   exactly its MCUs, padded, ended by the restart marker of its number, the scans exactly those
//   the frame needs; stray bytes after a whole interval only fewer than 8 and where its data
//   holds no doubled run.
//   Then, the stray bytes taken out where they stand, it must decode without any warning of the
//   data (bytes left over that the walk did not take out are damage).
// - An arithmetic-coded frame, or one the walk does not know, must decode without any such
//   warning as it is. An arithmetic decoder also takes zeros for coded data missing at a marker
//   without a word: see below.
// The decoder is given the file's own segments and scans without the application segments and
// comments (an unknown JFIF version, an odd colour transform) and without bytes between segments,
// so that no harmless warning comes first. A file without its end marker is given one.
bool jpeg_decodes_whole(const std::string& path, const JpegParts& jp)
{
    std::ifstream in(fs::path(path), std::ios::binary);
    std::vector<QByteArray> bytes;
    for (const auto& p : jp.parts) {
        QByteArray b(qsizetype(p.to - p.from), '\0');
        in.seekg(std::streamoff(p.from));
        if (!in.read(b.data(), b.size())) return false;
        bytes.push_back(std::move(b));
    }
    // the scans must give every component its picture, with or without the end marker: a file
    // cut between two scans and closed by an end marker decodes without a word
    if (!jpeg_scans_cover(bytes, jp)) return false;
    // A sequential frame's scan headers carry the spectral range and approximation bytes of
    // progressive scans, which its decoder ignores; some writers leave them zero, and the decoder
    // warns of it before any damage could be told. They are given the values it expects.
    const int frame = jpeg_frame_marker(bytes);
    const bool sequential = frame == 0xC0 || frame == 0xC1 || frame == 0xC5 || frame == 0xC9 || frame == 0xCD;
    for (size_t i = 0; sequential && i < bytes.size(); ++i) {
        QByteArray& b = bytes[i];
        if (!jp.parts[i].scan || b.size() < 4) continue;
        const qsizetype end = 2 + (qsizetype(uint8_t(b[2])) << 8 | uint8_t(b[3]));
        if (end < 5 || end > b.size()) continue;
        b[end - 3] = '\x00';
        b[end - 2] = '\x3F';
        b[end - 1] = '\x00';
    }
    QByteArray s("\xFF\xD8", 2);
    for (const QByteArray& b : bytes) s += b;
    QString said;
    const QByteArray end("\xFF\xD9", 2);
    // An arithmetic decoder that meets a marker before its last block takes zeros for the coded
    // data missing, without a word: a file cut in its last scan (with or without an end marker
    // after the cut) decodes grey or in false colours in silence. See `jpeg_arithmetic_whole`.
    if (arithmetic_frame(frame))
        return jpeg_arithmetic_whole(s, std::any_of(bytes.begin(), bytes.end(), [](const QByteArray& b) {
                                         return b.size() >= 6 && uint8_t(b[1]) == 0xDD && (b[4] != 0 || b[5] != 0);
                                     }));
    std::vector<std::pair<qsizetype, qsizetype>> stray;
    if (jpeg_entropy_judge(s, &stray) == JpegJudged::cut) return false;
    if (!stray.empty()) {   // the stream without its stray bytes
        QByteArray kept;
        kept.reserve(s.size());
        qsizetype at = 0;
        for (const auto& [from, to] : stray) {
            kept.append(s.constData() + at, from - at);
            at = to;
        }
        kept.append(s.constData() + at, s.size() - at);
        s = std::move(kept);
    }
    return jpeg_decode(s + end, said) && !jpeg_warning_tells(said);
}

// The length of the data a zlib stream inflates to, counted without making it: -1 when the
// stream is damaged (a code that is none, a distance before its start, a stored block's length
// that disagrees with its check) or ends early, `limit` + 1 as soon as it gives more than `limit`
// bytes. Its check sum is left to the reader, which inflates the data itself.
class InflateCount {
public:
    InflateCount(const uint8_t* d, size_t n) : d_(d), n_(n) {}

    int64_t run(int64_t limit)
    {
        if (n_ < 2 || (d_[0] & 15) != 8 || (d_[0] >> 4) > 7 || (d_[0] << 8 | d_[1]) % 31 != 0 || (d_[1] & 0x20))
            return -1;
        p_ = 2;
        for (bool last = false; !last;) {
            last = bits(1) == 1;
            const int type = bits(2);
            if (bad_) return -1;
            if (type == 0) {
                bitbuf_ = 0, bitcnt_ = 0;   // to the next byte
                if (p_ + 4 > n_) return -1;
                const unsigned len = d_[p_] | d_[p_ + 1] << 8, nlen = d_[p_ + 2] | d_[p_ + 3] << 8;
                if ((len ^ 0xFFFFu) != nlen || p_ + 4 + len > n_) return -1;
                p_ += 4 + len;
                out_ += len;
            } else if (type == 1 || type == 2) {
                Table lit, dist;
                if (type == 1) {
                    short l[288 + 30];
                    for (int i = 0; i < 144; ++i) l[i] = 8;
                    for (int i = 144; i < 256; ++i) l[i] = 9;
                    for (int i = 256; i < 280; ++i) l[i] = 7;
                    for (int i = 280; i < 288; ++i) l[i] = 8;
                    for (int i = 0; i < 30; ++i) l[288 + i] = 5;
                    build(lit, l, 288);
                    build(dist, l + 288, 30);
                } else if (!dynamic(lit, dist)) {
                    return -1;
                }
                if (!codes(lit, dist, limit)) return -1;
            } else {
                return -1;
            }
            if (bad_) return -1;
            if (out_ > limit) return limit + 1;
        }
        return out_;
    }

private:
    struct Table {
        short count[16] = {};
        short symbol[320] = {};
    };

    int bits(int need)
    {
        while (bitcnt_ < need) {
            if (p_ >= n_) {
                bad_ = true;
                return 0;
            }
            bitbuf_ |= uint32_t(d_[p_++]) << bitcnt_;
            bitcnt_ += 8;
        }
        const int v = int(bitbuf_ & ((1u << need) - 1));
        bitbuf_ >>= need;
        bitcnt_ -= need;
        return v;
    }
    // A table from code lengths; false when a length holds more codes than there is room for.
    static bool build(Table& t, const short* length, int n)
    {
        for (short& c : t.count) c = 0;
        for (int s = 0; s < n; ++s) ++t.count[length[s]];
        if (t.count[0] == n) return true;
        int left = 1;
        for (int len = 1; len < 16; ++len) {
            left = (left << 1) - t.count[len];
            if (left < 0) return false;
        }
        short offs[16];
        offs[1] = 0;
        for (int len = 1; len < 15; ++len) offs[len + 1] = short(offs[len] + t.count[len]);
        for (int s = 0; s < n; ++s)
            if (length[s] != 0) t.symbol[offs[length[s]]++] = short(s);
        return true;
    }
    int decode(const Table& t)
    {
        int code = 0, first = 0, index = 0;
        for (int len = 1; len < 16; ++len) {
            code |= bits(1);
            if (bad_) return -1;
            const int count = t.count[len];
            if (code - count < first) return t.symbol[index + (code - first)];
            index += count;
            first += count;
            first <<= 1;
            code <<= 1;
        }
        return -1;
    }
    bool dynamic(Table& lit, Table& dist)
    {
        static const short order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        const int nlen = bits(5) + 257, ndist = bits(5) + 1, ncode = bits(4) + 4;
        if (bad_ || nlen > 286 || ndist > 30) return false;
        short lengths[320] = {};
        for (int i = 0; i < ncode; ++i) lengths[order[i]] = short(bits(3));
        Table lencode;
        if (bad_ || !build(lencode, lengths, 19)) return false;
        for (int i = 0; i < nlen + ndist;) {
            int sym = decode(lencode);
            if (sym < 0) return false;
            if (sym < 16) {
                lengths[i++] = short(sym);
                continue;
            }
            short len = 0;
            int rep = 0;
            if (sym == 16) {
                if (i == 0) return false;
                len = lengths[i - 1];
                rep = 3 + bits(2);
            } else if (sym == 17) {
                rep = 3 + bits(3);
            } else {
                rep = 11 + bits(7);
            }
            if (bad_ || i + rep > nlen + ndist) return false;
            while (rep--) lengths[i++] = len;
        }
        if (lengths[256] == 0) return false;   // no end-of-block code
        return build(lit, lengths, nlen) && build(dist, lengths + nlen, ndist);
    }
    bool codes(const Table& lit, const Table& dist, int64_t limit)
    {
        static const short lbase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const short lext[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const int dbase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const short dext[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            const int sym = decode(lit);
            if (sym < 0) return false;
            if (sym == 256) return true;
            if (sym < 256) {
                ++out_;
            } else {
                const int k = sym - 257;
                if (k >= 29) return false;
                const int len = lbase[k] + bits(lext[k]);
                const int ds = decode(dist);
                if (ds < 0 || ds >= 30) return false;
                const int64_t back = dbase[ds] + bits(dext[ds]);
                if (bad_ || back > out_) return false;   // a distance before the data's start
                out_ += len;
            }
            if (out_ > limit) return true;
        }
    }

    const uint8_t* d_;
    size_t n_, p_ = 0;
    uint32_t bitbuf_ = 0;
    int bitcnt_ = 0;
    bool bad_ = false;
    int64_t out_ = 0;
};

// A PNG's header judged against its data. Its chunks carry checksums and its compressed data its
// own, which catch damage on the way; they do not catch a header written wrong and summed as
// written (a smaller height, a grey colour type for colour numbers). So:
// - the header's bit depth and colour type must be a pair the format knows, compression and
//   filter method 0, interlace 0 or 1, width and height above 0;
// - a palette picture needs its colour table (PLTE), and a grey one (with or without alpha) may
//   have none: its colour numbers would be drawn as grey levels;
// - the data (all IDAT chunks, inflated) must be exactly as long as the rows the header gives:
//   for each row (of each of the 7 passes when interlaced) its filter byte and its pixels, each
//   row padded to a whole byte. More data is the picture of a larger height or other pixels, less
//   of a smaller one.
// Any other damage is left to the reader, which checks every checksum and the data's own.
bool png_whole(const std::string& path)
{
    std::ifstream in(fs::path(path), std::ios::binary);
    const auto be32 = [](const unsigned char* b) {
        return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
    };
    unsigned char sig[8];
    if (!in.read(reinterpret_cast<char*>(sig), 8)) return false;
    uint32_t width = 0, height = 0;
    int depth = 0, type = -1, interlace = 0;
    bool palette = false, header = false;
    QByteArray data;
    for (;;) {
        unsigned char c[8];
        if (!in.read(reinterpret_cast<char*>(c), 8)) return false;   // no end chunk: cut (ImageMagick refuses it)
        const uint32_t len = be32(c);
        const std::string name(reinterpret_cast<const char*>(c + 4), 4);
        if (len > 0x7FFFFFFFu) return false;
        if (!header) {
            if (name != "IHDR" || len != 13) return false;
            unsigned char h[13];
            if (!in.read(reinterpret_cast<char*>(h), 13)) return false;
            width = be32(h), height = be32(h + 4), depth = h[8], type = h[9], interlace = h[12];
            if (h[10] != 0 || h[11] != 0 || interlace > 1 || width == 0 || height == 0) return false;
            const bool pair = type == 0   ? (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)
                              : type == 3 ? (depth == 1 || depth == 2 || depth == 4 || depth == 8)
                              : type == 2 || type == 4 || type == 6 ? (depth == 8 || depth == 16)
                                                                    : false;
            if (!pair) return false;
            header = true;
            in.seekg(4, std::ios::cur);   // the checksum
            continue;
        }
        if (name == "IEND") break;
        if (name == "PLTE") {
            if (type == 0 || type == 4) return false;   // a colour table in a grey picture
            palette = true;
        }
        if (name == "IDAT") {
            if (type == 3 && !palette) return false;   // colour numbers without their table
            const qsizetype at = data.size();
            data.resize(at + qsizetype(len));
            if (!in.read(data.data() + at, std::streamsize(len))) return false;
            in.seekg(4, std::ios::cur);
        } else {
            in.seekg(std::streamoff(len) + 4, std::ios::cur);
        }
        if (!in) return false;
    }
    if (data.isEmpty() || (type == 3 && !palette)) return false;
    // The inflated size the header gives: rows of `w` pixels, each with its filter byte.
    const int channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
    const uint64_t bits = uint64_t(depth) * uint64_t(channels);
    const auto rows = [&](uint64_t w, uint64_t h) { return w == 0 || h == 0 ? 0 : h * (1 + (w * bits + 7) / 8); };
    uint64_t want = 0;
    if (interlace == 0) {
        want = rows(width, height);
    } else {
        static const int pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                       {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};   // x0, y0, dx, dy
        for (const auto& p : pass)
            want += rows((uint64_t(width) + uint64_t(p[2] - p[0] - 1)) / uint64_t(p[2]),
                         (uint64_t(height) + uint64_t(p[3] - p[1] - 1)) / uint64_t(p[3]));
    }
    // Compressed data grows at most about 1032 times when inflated: a header that asks for more
    // than that is one of a larger picture than the data holds.
    if (want > uint64_t(data.size()) * 1040) return false;
    InflateCount z(reinterpret_cast<const uint8_t*>(data.constData()), size_t(data.size()));
    return z.run(int64_t(want)) == int64_t(want);
}

// Whether a palette PNG's pixels name only colours its colour table (PLTE) holds: the reader
// draws a colour number beyond the table black. The reader keeps no colour numbers beyond the
// table, so the picture is read once more with the table grown to every number its bit depth can
// name (the chunk's checksum made anew) and its pixels' numbers held to the table's entries.
// Other PNGs, and one the reader cannot read so, get no verdict here: the reader judges them.
bool png_colours_within(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray data = f.readAll();
    const auto be32 = [&](qsizetype at) {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = v << 8 | uint8_t(data[at + k]);
        return v;
    };
    // The chunks from the signature on: IHDR first, PLTE before the data (IDAT).
    int depth = 0, type = -1;
    qsizetype plte = -1;
    uint32_t entries = 0;
    for (qsizetype at = 8; at + 12 <= data.size();) {
        const uint32_t len = be32(at);
        if (len > uint32_t(data.size() - at - 12)) return true;
        const QByteArray name = data.mid(at + 4, 4);
        if (name == "IHDR" && len >= 13) depth = uint8_t(data[at + 16]), type = uint8_t(data[at + 17]);
        else if (name == "PLTE" && plte < 0) plte = at, entries = len / 3;
        else if (name == "IDAT" || name == "IEND") break;
        at += 12 + qsizetype(len);
    }
    if (type != 3 || plte < 0 || entries == 0) return true;
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return true;
    const uint32_t named = 1u << depth;
    if (entries >= named) return true;
    // the table grown by black entries, the chunk summed anew (CRC-32 over its name and data)
    QByteArray chunk = "PLTE" + data.mid(plte + 8, qsizetype(entries) * 3) +
                       QByteArray(qsizetype(named - entries) * 3, '\0');
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : chunk) {
        crc ^= uint8_t(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    const auto be_bytes = [](uint32_t v) {
        QByteArray b(4, '\0');
        for (int k = 0; k < 4; ++k) b[k] = char(uint8_t(v >> (24 - 8 * k)));
        return b;
    };
    QByteArray grown = data.left(plte) + be_bytes(named * 3) + chunk + be_bytes(crc) +
                       data.mid(plte + 12 + qsizetype(be32(plte)));
    QBuffer buf(&grown);
    buf.open(QIODevice::ReadOnly);
    QImageReader r(&buf, "png");
    r.setAutoTransform(false);
    r.setAllocationLimit(1024);
    const QImage img = r.read();
    if (img.format() != QImage::Format_Indexed8 && img.format() != QImage::Format_Mono) return true;
    for (int y = 0; y < img.height(); ++y) {
        if (img.format() == QImage::Format_Mono) {
            for (int x = 0; x < img.width(); ++x)
                if (uint32_t(img.pixelIndex(x, y)) >= entries) return false;
            continue;
        }
        const uchar* row = img.constScanLine(y);
        for (int x = 0; x < img.width(); ++x)
            if (row[x] >= entries) return false;
    }
    return true;
}

// Whether the first bytes of a file are those of a kind of picture whose damage is judged before
// it is drawn: BMP, GIF, JPEG and PNG.
bool picture_kind_judged(const std::string& head)
{
    return head.compare(0, 2, "BM") == 0 || head.compare(0, 6, "GIF87a") == 0 || head.compare(0, 6, "GIF89a") == 0 ||
           head.compare(0, 2, "\xFF\xD8") == 0 || head.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0;
}

// The file's judgement: whole, or cut short or its header disagreeing with its data. `fix` says
// how a BMP is read that is drawn as a whole picture draws (see PictureFix).
bool picture_judged(const std::string& path, uint64_t size, PictureFix& fix)
{
    fix = PictureFix{};
    ByteWalk w(fs::path(path), size);
    std::ifstream in(fs::path(path), std::ios::binary);
    if (!w || !in) return true;   // not there to look at: the reader says what it finds
    // `n` bytes from `at` (fewer at the end of the file)
    const auto bytes = [&](uint64_t at, size_t n) {
        std::string b(n, '\0');
        in.clear();
        in.seekg(std::streamoff(at));
        in.read(b.data(), std::streamsize(n));
        b.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
        return b;
    };
    const std::string head = bytes(0, 74);   // to the colour space of a header of 108 or 124 bytes
    const auto le = [&](const std::string& b, size_t i, int n) {
        uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k) v = v << 8 | (i + size_t(k) < b.size() ? uint8_t(b[i + size_t(k)]) : 0u);
        return v;
    };
    if (head.compare(0, 2, "BM") == 0 && head.size() >= 26) {
        // The header of 12 bytes (16-bit sizes, rows never compressed) or of 40 bytes and more
        // (108 and 124 with colour masks and colour space; 32-bit sizes, a negative height for
        // rows stored top-down); the rows start at the data offset, after any colour table.
        const uint32_t offset = le(head, 10, 4), info = le(head, 14, 4);
        int64_t w_px = 0, h_px = 0;
        uint32_t bits = 0, compression = 0;
        if (info == 12) {
            w_px = int16_t(le(head, 18, 2)), h_px = int16_t(le(head, 20, 2)), bits = le(head, 24, 2);
        } else if ((info == 40 || info == 52 || info == 56 || info == 108 || info == 124) && head.size() >= 54) {
            w_px = int32_t(le(head, 18, 4)), h_px = int32_t(le(head, 22, 4));
            bits = le(head, 28, 2), compression = le(head, 30, 4);
        } else {
            // a header of another length (OS/2's of 16 to 64 bytes, or a length that is none):
            // the reader takes it for one of those above and reads its data from the wrong place
            return false;
        }
        const uint64_t h = uint64_t(h_px < 0 ? -h_px : h_px);
        if (w_px <= 0 || h == 0) return true;   // the reader judges such a header
        // Bit counts and compressions as they are written together; any other pair is a header
        // read in the wrong layout (an OS/2 header whose size says 52 or 56) or damaged.
        const bool pixels_known = info == 12 ? (bits == 1 || bits == 4 || bits == 8 || bits == 24)
                                             : compression == 0 ? (bits == 1 || bits == 4 || bits == 8 || bits == 16 ||
                                                                   bits == 24 || bits == 32)
                                             : compression == 1 ? bits == 8
                                             : compression == 2 ? bits == 4
                                             : compression == 3 || compression == 6 ? (bits == 16 || bits == 32)
                                                                                    : false;
        if (!pixels_known) return false;
        // A header of 40 bytes is followed by its colour masks where its pixels are bit fields.
        const bool fields = compression == 3 || compression == 6;
        const uint32_t masks = info == 40 && fields ? (compression == 6 ? 16 : 12) : 0;
        // The header must end where the data offset says: a longer one said (108 or 124 bytes
        // where there are 40) takes pixels for colour masks, an offset inside it takes header
        // bytes for pixels.
        if (offset < 14 + uint64_t(info) + masks) return false;
        if (offset > size) return false;
        if (fields && info >= 40 && (bits == 16 || bits == 32)) {
            if (head.size() < 70) return false;
            const uint32_t m[4] = {le(head, 54, 4), le(head, 58, 4), le(head, 62, 4),
                                   info >= 56 || compression == 6 ? le(head, 66, 4) : 0};
            if (!bmp_masks_sound(m, bits)) return false;
            // the reader widens a field of 5 or 6 bits of a 16-bit pixel by a shift (31 of 5 bits
            // as 248): it is spread over 0 to 255 after reading, as other readers show it
            // (bmp_fields_spread)
            for (int i = 0; i < 3; ++i) fix.field_bits[i] = uint8_t(std::bitset<32>(m[i]).count());
            // A 32-bit pixel's colours are 8 bits each as every writer stores them; the readers
            // widen narrower fields of such pixels each their own way.
            if (bits == 32 && (fix.field_bits[0] != 8 || fix.field_bits[1] != 8 || fix.field_bits[2] != 8)) return false;
        }
        if (bits == 16 && compression == 0) fix.field_bits[0] = fix.field_bits[1] = fix.field_bits[2] = 5;   // 5-5-5
        // The colour table: the count of colours used (none: as many as the bits can name),
        // never more than the bits can name; its entries lie between the header and the data.
        uint32_t limit = 0;   // the colours the pixels may name (0: no colour table)
        if (bits >= 1 && bits <= 8) {
            const uint32_t named = 1u << bits, used = info >= 40 ? le(head, 46, 4) : 0;
            if (used > named) return false;   // a palette of more colours than the pixels can name
            const uint32_t count = used == 0 ? named : used;
            const uint64_t entry = info == 12 ? 3 : 4, between = offset - 14 - info - masks,
                           room = between / entry;
            limit = count;
            // A header longer than 40 bytes must be followed by the whole table its count gives,
            // before the data offset: one that is not may be a 40-byte header whose size says 108
            // or 124 (the reader takes the table's first entries for colour masks and pixel bytes
            // for its last), whether or not the table would fit behind 40 bytes.
            if (info > 40 && room < count) return false;
            if (room < count) {
                // a data offset inside an entry of the table: the pixels start at a byte of a colour
                if (between % entry != 0) return false;
                // A table that would run into the pixel data: the data offset is the authority (the
                // reader would take the data for colours and read the pixels from behind them).
                // The entries before the data are the table, if every pixel names one of them.
                // No entry there at all: the pixels are those of a picture without a table (a
                // 24-bit picture whose bit count says 8, 4 or 1).
                if (info == 12 || room == 0) return false;   // no count to read such a header with
                limit = uint32_t(room);
                fix.colours = limit;
            }
        }
        if (compression == 0 || compression == 3 || compression == 6) {
            // rows given pixel by pixel (also by bit fields): every row, each padded to 4 bytes
            const uint64_t row = (uint64_t(w_px) * bits + 31) / 32 * 4;
            if (row == 0 || row > size || h > size || size - offset < row * h) return false;
            // The data ends at the file's end, or where a colour profile stored after it starts.
            uint64_t end = size;
            if (info == 124 && le(head, 70, 4) == 0x4D424544) {   // "MBED": a profile of its own
                const std::string prof = bytes(14 + 112, 4);
                if (prof.size() == 4 && 14 + uint64_t(le(prof, 0, 4)) >= offset + row * h)
                    end = std::min<uint64_t>(end, 14 + uint64_t(le(prof, 0, 4)));
            }
            // A whole row more than the rows need or beyond: data of longer or more rows than the
            // header says (a 24-bit picture whose bit count says 16, a height too small). Every row
            // a byte longer (and 4 bytes at the least) is data of wider rows (a 32-bit picture whose
            // width is one less); writers leave only a few bytes of padding after the rows.
            const uint64_t surplus = end - offset - row * h;
            if (surplus >= row || surplus >= std::max<uint64_t>(h, 4)) return false;
            if (limit == 0 || limit >= (1u << bits)) return true;
            w.skip(offset);
            return bmp_colours_within(w, bits, uint64_t(w_px), h, limit);
        }
        if ((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) {
            w.skip(offset);
            return bmp_rle_whole(w, compression == 2, uint64_t(w_px), h, limit);
        }
        return true;
    }
    if (head.compare(0, 3, "GIF") == 0) {
        // A first picture partly off its logical screen is drawn shifted or cut: its place and
        // size disagree with the screen's. Only a picture at the screen's top left corner that is
        // larger than the screen (a screen of 0 x 0, or one that some writers set too small) is
        // drawn, at its own size as other readers draw it: the screen is taken as large enough.
        uint64_t pixels = 0;
        GifPlace g;
        const int code_size = gif_to_first_picture(w, size, pixels, g);
        const bool within = g.left + g.width <= g.screen_w && g.top + g.height <= g.screen_h;
        if (!within && (g.left != 0 || g.top != 0)) return false;
        if (!within) {
            fix.screen[0] = uint16_t(std::max(g.screen_w, g.width));
            fix.screen[1] = uint16_t(std::max(g.screen_h, g.height));
        }
        return gif_first_picture_whole(w, code_size, pixels, g.colours);
    }
    if (head.compare(0, 2, "\xFF\xD8") == 0) {
        w.skip(2);
        JpegParts parts;
        return jpeg_whole(w, parts) && jpeg_decodes_whole(path, parts);
    }
    // A PNG: its header held to its data here, its colour numbers to its colour table; the
    // reader checks every chunk's and the data's checksums. A picture of any other kind is not
    // drawn: its damage goes unjudged.
    if (head.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0) return png_whole(path) && png_colours_within(path);
    return picture_kind_judged(head);
}

// Judgements kept by path and the file's stamp: a best-map drawing asks at every run, and a
// JPEG's judgement reads all of it.
struct Judged {
    std::string stamp;
    bool whole = true;
    PictureFix fix;
};
std::map<std::string, Judged> judged;

PictureFix picture_fix_of(const std::string& path)
{
    const auto it = judged.find(path);
    return it != judged.end() && it->second.whole && it->second.stamp == file_stamp(path) ? it->second.fix : PictureFix{};
}

}   // namespace

bool picture_opens(const std::string& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(path), ec)) return false;
    if (lower(core::file_ext(path)) == ".gif" && !gif_readable(path)) return false;
    std::ifstream in(fs::path(path), std::ios::binary);
    std::string head(8, '\0');
    in.read(head.data(), 8);
    head.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    if (!picture_kind_judged(head)) return false;
    QImageReader r(QString::fromStdString(path));
    return r.canRead();
}

bool picture_whole(const std::string& path)
{
    std::error_code ec;
    const uint64_t size = fs::file_size(fs::path(path), ec);
    const std::string stamp = file_stamp(path);
    if (ec || stamp.empty()) return true;   // not there to look at: the reader says what it finds
    const auto it = judged.find(path);
    if (it != judged.end() && it->second.stamp == stamp) return it->second.whole;
    PictureFix fix;
    const bool whole = picture_judged(path, size, fix);
    if (judged.size() > 64) judged.clear();
    judged[path] = {stamp, whole, fix};
    return whole;
}

void pic_slots_reset()
{
    pic_slot = {};
    pic_slot_top = 0;
    pic_slot_clock = 0;
}

}   // namespace map
