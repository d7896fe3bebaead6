#include "formats/trackfile.h"

#include "geo/possible.h"

#include <algorithm>
#include <unordered_map>

namespace formats {

namespace {

void put16(std::string& s, int v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void put32(std::string& s, int32_t v)
{
    uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i) s += char((u >> (8 * i)) & 0xFF);
}

void put_counted(std::string& s, const std::string& t)
{
    size_t n = std::min<size_t>(t.size(), 32767);
    put16(s, int(n));
    s.append(t, 0, n);
}

}   // namespace

std::string track_head_bytes(const std::string& title)
{
    std::string s(track_magic);
    put16(s, track_version);
    put_counted(s, title);
    return s;
}

std::string track_block_bytes()
{
    std::string s = "A";
    put16(s, track_version);
    return s;
}

uint8_t track_flag(const TrackPoint& p)
{
    int col = p.section_col >= 0 && p.section_col <= 7 ? p.section_col : 1;
    return uint8_t(col * 2 + (p.pause ? 1 : 0));
}

std::string track_point_bytes(const TrackPoint& p)
{
    std::string s = "T";
    put32(s, p.lat);
    put32(s, p.lon);
    put32(s, p.time < 0 ? 0 : p.time);
    s += char(track_flag(p));
    put_counted(s, p.text);
    put16(s, p.alt);
    return s;
}

namespace {

class Cursor {
public:
    explicit Cursor(std::string_view b) : b_(b) {}
    size_t pos = 0;
    int version = 0;
    size_t left() const { return b_.size() - pos; }
    bool u8(uint8_t& x)
    {
        if (left() < 1) return false;
        x = uint8_t(b_[pos++]);
        return true;
    }
    bool i16(int16_t& x)
    {
        if (left() < 2) return false;
        x = int16_t(uint16_t(uint8_t(b_[pos])) | uint16_t(uint8_t(b_[pos + 1])) << 8);
        pos += 2;
        return true;
    }
    bool i32(int32_t& x)
    {
        if (left() < 4) return false;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i) u |= uint32_t(uint8_t(b_[pos + size_t(i)])) << (8 * i);
        x = int32_t(u);
        pos += 4;
        return true;
    }
    bool text(size_t n, std::string& s)
    {
        if (left() < n) return false;
        s.assign(b_.substr(pos, n));
        pos += n;
        return true;
    }

private:
    std::string_view b_;
};

enum class Rec { Point, End, BadLetter, TooNew, Bad };

// Reads one record at the cursor. `switch_here`: the record is the one from which on the layout
// without letters and altitude is taken (the version becomes 200 after its flag byte).
Rec read_record(Cursor& c, bool switch_here, bool first, TrackPoint& p)
{
    bool lettered = false;   // the record's letter is read: its fields must follow
    while (c.version >= 203) {
        uint8_t letter;
        if (!c.u8(letter)) return Rec::End;
        if (letter == 'T') {
            lettered = true;
            break;
        }
        if (letter != 'A') return Rec::BadLetter;
        int16_t v;
        if (!c.i16(v)) return Rec::Bad;   // a block's head cut short
        if (v > track_version) return Rec::TooNew;
        c.version = v;
    }
    // The file ends only between records: a record begun and cut short within its position is
    // damage as a record cut later is (the file was cut short), not the end of the track.
    if (c.left() < 8) return lettered || c.left() > 0 ? Rec::Bad : Rec::End;
    c.i32(p.lat);
    c.i32(p.lon);
    uint8_t flag = 0;
    if (!c.i32(p.time) || !c.u8(flag)) return Rec::Bad;
    if (switch_here) c.version = 200;
    // A position that is no place is damage as a negative time is: such a record is no point, also
    // when a pass with another layout would take it for one.
    if (flag > 15 || p.time < 0 || !geo::semi_possible(p.lat, p.lon)) return Rec::Bad;
    p.pause = (flag & 1) == 1 || first;
    p.section_col = int16_t(flag >> 1);
    if (p.section_col == 0 && first) p.section_col = 1;
    if (c.version >= 200) {
        int16_t m;
        if (!c.i16(m) || m < 0 || !c.text(size_t(m), p.text)) return Rec::Bad;
    }
    if (c.version >= 203) {
        if (!c.i16(p.alt)) return Rec::Bad;
    } else {
        p.alt = -32768;
    }
    return Rec::Point;
}

}   // namespace

TrackRead track_read(std::string_view bytes, int room, const TrackProgress& progress)
{
    TrackRead r;
    if (bytes.size() < track_magic.size() || bytes.substr(0, track_magic.size()) != track_magic) {
        r.status = TrackStatus::Foreign;
        return r;
    }
    Cursor c(bytes);
    c.pos = track_magic.size();
    int16_t version, n;
    if (!c.i16(version)) {
        r.status = TrackStatus::Damaged;
        return r;
    }
    r.version = version;
    if (version > track_version) {
        r.status = TrackStatus::TooNew;
        return r;
    }
    if (!c.i16(n) || n < 0 || !c.text(size_t(n), r.title)) {
        r.status = TrackStatus::Damaged;
        return r;
    }
    r.head_ok = true;
    c.version = version;

    // The first pass keeps where each record began: a later pass that switches the layout at
    // record L reads records 1 .. L-1 exactly as the first pass did, so it starts at record L.
    std::vector<std::pair<size_t, int>> starts;
    std::vector<TrackPoint>& pts = r.points;
    // One pass from the cursor on, its points appended to pts; true when it met a bad record.
    auto pass = [&](int limit) {
        for (;;) {
            if (limit < 0) starts.emplace_back(c.pos, c.version);
            const int count = int(pts.size());
            if (count >= room) {
                // the table is full: ends only when another point follows
                Cursor probe = c;
                TrackPoint unused;
                Rec k = read_record(probe, false, false, unused);
                if (k == Rec::End) r.status = TrackStatus::End;
                else r.status = TrackStatus::Full;
                if (k == Rec::BadLetter) r.status = TrackStatus::Damaged;
                if (k == Rec::TooNew) r.status = TrackStatus::TooNew;
                return false;
            }
            TrackPoint p;
            Rec k = read_record(c, limit == count + 1, count == 0, p);
            switch (k) {
            case Rec::End: r.status = TrackStatus::End; return false;
            case Rec::BadLetter: r.status = TrackStatus::Damaged; return false;
            case Rec::TooNew: r.status = TrackStatus::TooNew; return false;
            case Rec::Bad: return true;
            case Rec::Point: break;
            }
            pts.push_back(std::move(p));
            if (progress && progress(c.pos, int(pts.size()))) {
                r.status = TrackStatus::Cancelled;
                return false;
            }
        }
    };
    if (!pass(-1)) return r;

    // A bad record: the passes that switch the layout one record earlier each time are tried
    // without keeping their points. After its switch a pass reads only the layout without letters
    // and altitude, whose records follow from the byte where they start alone: what such a run
    // comes to (its number of records, and whether a bad record or the file's end stops it) is
    // found once per starting byte and shared by every pass that reaches that byte, so that the
    // trial of all passes takes time in step with the file. Only the pass that holds is read.
    const std::vector<TrackPoint> first_pass = std::move(pts);
    pts.clear();
    struct Run {
        int records = 0;
        bool bad = false;
    };
    std::unordered_map<size_t, Run> runs;
    auto run_from = [&](size_t at) {
        std::vector<size_t> walked;
        Run tail;
        for (size_t pos = at;;) {
            if (auto f = runs.find(pos); f != runs.end()) {
                tail = f->second;
                break;
            }
            Cursor k(bytes);
            k.pos = pos;
            k.version = 200;
            TrackPoint unused;
            const Rec rec = read_record(k, false, false, unused);
            if (rec != Rec::Point) {
                tail.bad = rec == Rec::Bad;
                runs.emplace(pos, tail);
                break;
            }
            walked.push_back(pos);
            pos = k.pos;
        }
        for (auto w = walked.rbegin(); w != walked.rend(); ++w) {
            ++tail.records;
            runs.emplace(*w, tail);
        }
        return tail;
    };
    // The bad record counts as the first pass's last point: the first switch is at the record
    // before it.
    for (int limit = int(first_pass.size()); limit > 0; --limit) {
        ++r.passes;
        // records 1 .. limit-1 as in the first pass (the table had room for them), then record
        // `limit` with the switch
        Cursor k(bytes);
        k.pos = starts[size_t(limit - 1)].first;
        k.version = starts[size_t(limit - 1)].second;
        TrackPoint p;
        if (read_record(k, true, limit == 1, p) != Rec::Point) continue;
        const Run run = run_from(k.pos);
        // a pass that fills the table before its bad record ends there as full
        if (run.bad && limit + run.records < room) continue;
        pts.assign(first_pass.begin(), first_pass.begin() + (limit - 1));
        c.pos = starts[size_t(limit - 1)].first;
        c.version = starts[size_t(limit - 1)].second;
        if (!pass(limit)) return r;
        break;   // (cannot happen: the same bytes read the same way)
    }
    // no earlier switch is left: a pass without a switch reads like the first one
    r.status = TrackStatus::Damaged;
    r.points = first_pass;
    return r;
}

}   // namespace formats
