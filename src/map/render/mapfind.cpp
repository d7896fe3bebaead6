#include "map/render/mapfind.h"

#include "core/lang.h"
#include "core/map_settings.h"
#include "core/tokenizer.h"
#include "geo/sphere.h"
#include "geo/vbmath.h"
#include "map/render/calfile.h"
#include "map/render/calfit.h"
#include "map/render/mapstate.h"
#include "platform/cp1252.h"
#include "platform/vb.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <fstream>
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
        const std::string base = core::file_strip_ext(k.cal_path);
        k.pic_path.clear();
        for (const char* ext : {".bmp", ".jpg", ".gif"}) {
            k.pic_path = file_found(base + ext);
            if (!k.pic_path.empty()) break;
        }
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

bool fine_enough(const PicSlot& s, QSize want)
{
    if (s.image.isNull()) return false;
    if (!want.isValid() || want.isEmpty()) return s.image.size() == s.full;
    return s.image.size() == s.full || (s.image.width() >= std::min(want.width(), s.full.width()) &&
                                        s.image.height() >= std::min(want.height(), s.full.height()));
}

// Reads the picture, scaled down (keeping its shape) when it is bigger than `want` needs.
void picture_read(const std::string& path, QSize want, PicSlot& out)
{
    QImageReader r(QString::fromStdString(path));
    r.setAutoTransform(false);
    r.setAllocationLimit(1024);
    const QSize full = r.size();
    if (!full.isValid() || full.isEmpty()) throw std::runtime_error(platform::from_q(r.errorString()));
    if (want.isValid() && !want.isEmpty() && (full.width() > want.width() || full.height() > want.height())) {
        const double f = std::max(double(want.width()) / full.width(), double(want.height()) / full.height());
        if (f < 1)
            r.setScaledSize(
                QSize(std::max(1, int(std::ceil(full.width() * f))), std::max(1, int(std::ceil(full.height() * f)))));
    }
    QImage img = r.read();
    if (img.isNull()) throw std::runtime_error(platform::from_q(r.errorString()));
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
    PicSlot loaded;
    picture_read(path, want, loaded);
    loaded.used = now;
    pic_slot[size_t(slot)] = std::move(loaded);
    if (slot > pic_slot_top) pic_slot_top = slot;
    return slot;
}

bool picture_whole(const std::string& path)
{
    std::error_code ec;
    const uint64_t size = fs::file_size(fs::path(path), ec);
    std::ifstream in(fs::path(path), std::ios::binary);
    if (ec || !in) return true;   // not there to look at: the reader says what it finds
    // `n` bytes from `at` (fewer at the end of the file)
    const auto bytes = [&](uint64_t at, size_t n) {
        std::string b(n, '\0');
        in.clear();
        in.seekg(std::streamoff(at));
        in.read(b.data(), std::streamsize(n));
        b.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
        return b;
    };
    const std::string head = bytes(0, 54);
    const auto le = [&](const std::string& b, size_t i, int n) {
        uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k) v = v << 8 | (i + size_t(k) < b.size() ? uint8_t(b[i + size_t(k)]) : 0u);
        return v;
    };
    if (head.compare(0, 2, "BM") == 0 && head.size() == 54) {
        // Uncompressed (0) or bit-field (3) rows: the data offset plus every row, each padded to
        // 4 bytes. Compressed rows: the data offset plus the data's size as the header gives it.
        const uint32_t compression = le(head, 30, 4);
        if (compression != 0 && compression != 3) return size >= uint64_t(le(head, 10, 4)) + le(head, 34, 4);
        const uint64_t w = le(head, 18, 4), h = uint64_t(std::llabs(int32_t(le(head, 22, 4))));
        const uint64_t row = (w * le(head, 28, 2) + 31) / 32 * 4;
        return size >= le(head, 10, 4) + row * h;
    }
    if (head.compare(0, 3, "GIF") == 0 && head.size() >= 13) {
        // header and screen descriptor, the global colour table, then blocks up to the first
        // picture's data, each a run of sub-blocks ended by an empty one
        const auto u8 = [&](uint64_t i) { return uint32_t(uint8_t(bytes(i, 1).append(1, '\0')[0])); };
        uint64_t i = 13;
        if (u8(10) & 0x80) i += 3u << ((u8(10) & 7) + 1);
        const auto sub_blocks = [&] {
            while (i < size && u8(i) != 0) i += u8(i) + 1;
            return i++ < size;
        };
        while (i < size) {
            if (u8(i) == 0x21) {   // an extension: its label, then its sub-blocks
                i += 2;
                if (!sub_blocks()) return false;
            } else if (u8(i) == 0x2C) {   // the picture: descriptor, local colour table, code size, data
                const uint32_t flags = u8(i + 9);
                i += 10;
                if (flags & 0x80) i += 3u << ((flags & 7) + 1);
                ++i;
                return sub_blocks();
            } else {
                return false;   // the end marker or a stray byte before any picture
            }
        }
        return false;
    }
    if (head.compare(0, 2, "\xFF\xD8") == 0) {
        // The end-of-picture marker after the start of the last scan (neither stands inside a
        // scan's data), looked for in the file's last part.
        const uint64_t tail_n = std::min<uint64_t>(size, 1 << 20);
        const std::string tail = bytes(size - tail_n, size_t(tail_n));
        const size_t end = tail.rfind("\xFF\xD9"), scan = tail.rfind("\xFF\xDA");
        return end != std::string::npos && (scan == std::string::npos || end > scan);
    }
    return true;
}

void pic_slots_reset()
{
    pic_slot = {};
    pic_slot_top = 0;
    pic_slot_clock = 0;
}

}   // namespace map
