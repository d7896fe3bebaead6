/*
 * Converts between the receiver's waypoint packets and the program's waypoint records, in both
 * directions. gar_wpt_decode checks a packet's frame and id, then uses record_whole, through
 * layout_of, to check that the data holds every field its type is read at. It then reads fields at
 * fixed offsets through the bounds-checked Data reader and folds class, colour and long-ident
 * parts into the comment; a shared tail converts the name, symbol and time. gar_wpt_encode writes
 * the same fields and decorations back at the same offsets. The flag long_ident_warned is shared
 * by every decode and cleared only by codec_reset, so the long-ident message shows once between
 * resets.
 */
#include "link/wpt_codec.h"

#include "core/globals.h"
#include "core/lang.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/tokenizer.h"
#include "core/times.h"
#include "link/frame.h"
#include "link/link.h"
#include "core/name_charset.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <cmath>
#include <cstring>

namespace rlink {

namespace {

// Sixteen 3-character codes in D108 colour order: code k starts at 1-based position k*3+1, as both
// vb::mid in the decoder and (p-1)/3 in the encoder count it. Every '&' sits at such a start, so a
// search for a key beginning with '&' can only match a whole code.
const char* const colours108 = "&BL&DR&DG&DY&DB&DM&DC&LA&DA&R &G &Y &B &M &C &W ";

// The data of a packet, read without ever running past its end: missing bytes read as NUL.
struct Data {
    // The packet's data bytes alone, without id, size, checksum or frame end.
    std::string d;
    std::string bytes(size_t off, size_t n) const
    {
        // A short read is padded: off 5, n 4 on 7 bytes of data gives 2 data bytes and 2 NULs.
        std::string r = off < d.size() ? d.substr(off, n) : std::string();
        r.resize(n, '\0');
        return r;
    }
    int u8(size_t off) const { return off < d.size() ? static_cast<unsigned char>(d[off]) : 0; }
    // Goes through bytes, so a field cut by the end of the data reads its missing bytes as NUL.
    int16_t i16(size_t off) const { return core::bin_to_int(bytes(off, 2)); }
    int32_t i32(size_t off) const { return core::bin_to_long(bytes(off, 4)); }
    // The NUL-terminated string at off; `next` gets the offset behind its NUL.
    std::string str(size_t off, size_t* next = nullptr) const
    {
        // Past the end: empty, and next is set to the end so that chained reads stay empty too.
        if (off >= d.size()) {
            if (next) *next = d.size();
            return {};
        }
        size_t nul = d.find('\0', off);
        if (nul == std::string::npos) nul = d.size();
        // With no NUL the text runs to the end and next lands one past it, which the next call
        // reads as empty.
        if (next) *next = nul + 1;
        return d.substr(off, nul - off);
    }
    // A fixed text field cut at its first NUL and trimmed.
    std::string text(size_t off, size_t n) const { return vb::trim(core::str_cut_nul(bytes(off, n))); }
};

std::string cut_nul(const std::string& s) { return core::str_cut_nul(s); }

// Proximity distance (units of 100 m) of a distance float.
int16_t prox_of(const std::string& f) { return static_cast<int16_t>(vb::cint(double(bin_to_single_int(f)) / 100.0)); }

// The class prefix of a waypoint class: "@", letter, country code, blank; "" for the user class
// (a blank letter) and for classes beyond the list.
std::string class_letter(const char* letters, int cls)
{
    int n = int(std::strlen(letters));
    if (cls < 0 || cls >= n || letters[cls] == ' ') return {};
    return std::string(1, letters[cls]);
}

// The receiver name holds 6 characters; the flag is set before the message box, so a second long
// ident in the same job never repeats it.
void long_ident_check(const std::string& ident)
{
    if (ident.size() <= 6 || long_ident_warned) return;
    long_ident_warned = true;
    platform::msgbox(core::lang_text(3020), platform::vbExclamation);
}

// Display code of the D104 kind for a display mode: 0 -> 3, 1 -> 1, 2 -> 5.
int disp_code(int mode) { return mode == 1 ? 1 : mode == 2 ? 5 : 3; }

// Only the low byte is kept (300 gives 44); u16s writes two bytes in int_to_bin's order.
std::string u8s(int v) { return std::string(1, static_cast<char>(v & 0xFF)); }
std::string u16s(int v) { return core::int_to_bin(static_cast<int16_t>(v)); }

// Class byte and country code from a comment's prefix; `found` tells whether a class letter of
// the list was there.
struct ClassOf {
    // The class byte to write: base plus the letter's index, or the caller's user class.
    int cls;
    // Always two characters, padded with blanks when the comment ends early ("@A" gives "  ").
    std::string cc;
    bool found;
};
// Example: "@IUS text" with letters "AINVRTD" and base 0x40 finds 'I' at index 1, giving class
// 0x41, code "US" and found. The '\0' test is needed because strchr also finds the terminator.
ClassOf class_of(const std::string& comment, const char* letters, int user_class, int base)
{
    if (comment.size() >= 2 && comment[0] == '@' && comment[1] != ' ') {
        const char* p = std::strchr(letters, comment[1]);
        if (p && comment[1] != '\0') {
            std::string cc = comment.substr(2, 2);
            cc.resize(2, ' ');
            return {base + int(p - letters), cc, true};
        }
    }
    return {user_class, "  ", false};
}

// A letter's index in its string is its class number, and a blank marks the user class. An unknown
// type gets "", so class_letter gives no prefix for any class, and class_of matches no letter.
const char* class_letters(int dtype)
{
    switch (dtype) {
    case 108: return "AINVRTD";
    case 150:
    case 450: return "AINV RT";
    case 151: return "AV";
    case 152:
    case 155: return "AINV";
    case 154: return "AINV RTDS";
    default: return "";
    }
}

// The class byte sent when the comment carries no class prefix.
int user_class(int dtype) { return dtype == 108 ? 0 : dtype == 151 ? 2 : 4; }

// What the program reads of a data type: the fixed part's length, then the NUL-terminated texts
// it reads that follow it, and whether the first of them must be there.
struct Layout {
    // Bytes up to the end of the last fixed field read; a shorter record fails record_whole.
    size_t fixed;
    int texts = 0;
    bool first_needed = false;
};

// Each fixed length is the end of the furthest field that gar_wpt_decode reads. D104 reads its
// display byte at 64, so 65; D450 reads its distance at 115 after dropping 2 leading bytes, so
// 2+115+4 = 121; D150 ends with its comment at 75..114, so 115.
Layout layout_of(RecordKind kind, int dtype)
{
    switch (kind) {
    case RecordKind::Waypoint:
        switch (dtype) {
        case 100: return {58};
        case 101: return {63};
        case 102: return {64};
        case 103: return {60};
        case 104: return {65};
        case 105: return {10, 1, true};   // the ident
        case 106: return {24, 2, true};   // ident, link ident
        case 107: return {65};
        case 108: return {48, 6, true};   // ident, comment, facility, city, address, cross road
        case 150: return {115};
        case 151:
        case 152: return {124};
        case 154: return {126};
        case 155: return {127};
        case 400: return {62};
        case 403: return {64};
        case 450: return {121};
        default: return {18};   // name, position and time; the comment as far as it goes
        }
    case RecordKind::RouteHeader:
        switch (dtype) {
        case 200: return {1};
        case 201: return {21};
        case 202: return {0, 1, true};
        default: return {0};
        }
    case RecordKind::RouteLink:
        // class and subclass, then the ident (a record that ends before it has none)
        return dtype == 210 ? Layout{20, 1, false} : Layout{0};
    case RecordKind::TrackHeader:
        switch (dtype) {
        case 310:
        case 312: return {2, 1, true};   // display, colour, ident
        case 311: return {2};
        default: return {0};
        }
    case RecordKind::TrackPoint:
        switch (dtype) {
        case 300: return {13};
        case 301: return {21};
        // position and time (of the later types, which units send in more than one length, the
        // new_trk byte is read where the record holds it)
        default: return {12};
        }
    }
    // Reached only for a kind outside the enum.
    return {0};
}

}   // namespace

// Traces: a 10-byte D105 record reaches its ident at the end, and the ident is needed, so false. A
// D108 record holding only ident and comment ends before the third text, so true. A 20-byte D210
// link has no ident, which is allowed, so true. Any text without its NUL gives false.
bool record_whole(RecordKind kind, int dtype, const std::string& data)
{
    const Layout l = layout_of(kind, dtype);
    if (data.size() < l.fixed) return false;
    size_t at = l.fixed;
    for (int k = 0; k < l.texts; ++k) {
        if (at >= data.size()) return !(k == 0 && l.first_needed);
        const size_t nul = data.find('\0', at);
        if (nul == std::string::npos) return false;   // the text runs past the record's end
        at = nul + 1;
    }
    return true;
}

// ---- byte-field converters ----------------------------------------------------------------------

int16_t bin_to_single_int(const std::string& s)
{
    // Little-endian IEEE single taken apart by hand: the exponent is byte 3's low 7 bits and byte
    // 2's top bit, less 127, and the mantissa is 23 bits under an implicit 1. Example: 00 00 80 3F
    // gives exponent 0 and mantissa 1, so 1.
    std::string b = s.substr(0, 4);
    b.resize(4, '\0');
    auto B = [&](int i) { return static_cast<unsigned char>(b[size_t(i)]); };
    int e = (B(3) & 127) * 2 + (B(2) & 128) / 128 - 127;
    double m = 1.0 + B(0) * std::ldexp(1.0, -23) + B(1) * std::ldexp(1.0, -15) + (B(2) & 127) * std::ldexp(1.0, -7);
    auto v = static_cast<float>(std::ldexp(m, e));
    if (B(3) >= 128) v = -v;
    // Exactly 32767.0, anything larger in magnitude, and NaN (whose comparisons are false) all
    // give -32768.
    if (v >= -32767.0f && v < 32767.0f) return static_cast<int16_t>(vb::cint(double(v)));
    return -32768;
}

// Assembles the 8 bytes little-endian into one 64-bit word and copies its bits into a double, so
// the host's double must use the same IEEE layout.
double bin_to_radians(const std::string& s)
{
    std::string b = s.substr(0, 8);
    b.resize(8, '\0');
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(b[size_t(i)]);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

int32_t bin_to_double(const std::string& s)
{
    std::string b = s.substr(0, 8);
    b.resize(8, '\0');
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(b[size_t(i)]);
    // Decoded by hand as in bin_to_single_int. The narrowing to float is the single-precision step
    // the header names.
    int e = int((bits >> 52) & 0x7FF) - 1023;
    double m = 1.0 + double(bits & 0xFFFFFFFFFFFFFull) * std::ldexp(1.0, -52);
    auto v = static_cast<float>(std::ldexp(m, e));
    if (bits >> 63) v = -v;
    double semis = std::nearbyint(double(v) / core::semi_rad);   // halves to even (default rounding)
    // A half turn is -180 degrees as much as +180: semicircles wrap around like the receiver's.
    if (!(std::fabs(semis) < 4.0e18)) return 0;
    auto w = static_cast<int64_t>(semis);
    // Keeps the low 32 bits, so values wrap modulo 2^32: +180 degrees (2^31 semicircles) comes out
    // as -2^31.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(w)));
}

std::string single_to_bin(double x)
{
    // Both 0 and -0 give four NULs.
    if (x == 0) return std::string(4, '\0');
    double a = std::fabs(x);
    int e;
    double fr = std::frexp(a, &e);   // a = fr * 2^e, fr in [0.5, 1)
    --e;                             // a = (2 fr) * 2^e, 2 fr in [1, 2)
    double mant = fr * 2.0 - 1.0;
    // Example x = 100: frexp gives 0.78125 and 7, so e = 6 and mant = 0.5625, bits = 0x480000 and
    // be = 133, giving bytes 00 00 C8 42, which is 100.0f.
    auto bits = static_cast<uint32_t>(std::floor(mant * 8388608.0));   // 23 bits, cut off
    int be = e + 127;
    std::string out(4, '\0');
    out[0] = static_cast<char>(bits & 0xFF);
    out[1] = static_cast<char>((bits >> 8) & 0xFF);
    out[2] = static_cast<char>(((bits >> 16) & 0x7F) | ((be & 1) ? 0x80 : 0));
    out[3] = static_cast<char>(((be >> 1) & 0x7F) | (x < 0 ? 0x80 : 0));
    return out;
}

// Example: "ab\0cd" returns "ab" and leaves "cd" in s.
std::string str_cut_nul(std::string& s)
{
    size_t nul = s.find('\0');
    if (nul == std::string::npos) {
        std::string r = std::move(s);
        s.clear();
        return r;
    }
    std::string r = s.substr(0, nul);
    s.erase(0, nul + 1);
    return r;
}

// ---- companions -----------------------------------------------------------------------------

int32_t wpdat(const std::string& field, const std::string& comment)
{
    int32_t t = 0;
    std::string f = field.substr(0, 4);
    // A field of "" or blanks skips the binary read, so only a real 4-byte field is converted.
    if (!vb::trim(f).empty()) t = core::bin_to_long(f);
    if (t == 0) t = core::date_parse(comment);
    // Seconds from time_base to the start of today, plus one.
    if (t == 0) t = static_cast<int32_t>((vb::date_today() - core::time_base) * 86400.0 + 1.0);
    return t;
}

std::string gar_comment_field(const std::string& text)
{
    std::string t = vb::trim(core::pad_right(core::gar_name_conv(text, 1), 40));
    // The decoder clears a comment made only of underscores, so an empty comment comes back empty.
    if (t.empty()) t = std::string(16, '_');
    return core::pad_right(t + std::string(1, '\0'), 40);
}

// Lets the long-ident message show again.
void codec_reset() { long_ident_warned = false; }

// ---- decoding -----------------------------------------------------------------------------------

core::wp_in_rec gar_wpt_decode(const std::string& packet, int dtype, bool* whole)
{
    // Set true first: a bad frame also gives the all-zero record but leaves whole true, and only a
    // failed record_whole sets it false.
    if (whole) *whole = true;
    core::wp_in_rec r;
    r.name = "";
    // Six bytes is the frame with empty data: DLE, id, size, checksum, DLE, ETX.
    if (packet.size() < 6 || static_cast<unsigned char>(packet[0]) != DLE) return core::wp_in_rec{};
    int id = static_cast<unsigned char>(packet[1]);
    const size_t size = static_cast<unsigned char>(packet[2]);
    // The length must match the size byte exactly, so stuffing must already be removed.
    if (packet.size() != size + 6) return core::wp_in_rec{};
    if (id != pid_l002(Pid_Prx_Wpt_Data) && id != pid_l002(Pid_Wpt_Data) && id != pid_l002(Pid_Rte_Wpt_Data))
        return core::wp_in_rec{};
    // the data alone: a field is never read from the checksum and the frame's end
    Data d{packet.substr(3, size)};
    // Checked on the data alone, so a field never reaches into the checksum or the frame end.
    if (!record_whole(RecordKind::Waypoint, dtype, d.d)) {
        if (whole) *whole = false;
        return core::wp_in_rec{};
    }

    // -32768 means no altitude; types without an altitude field keep it.
    r.alt = -32768;
    // Drops D450's 2-byte index so that the D150 offsets below apply; min guards a shorter record.
    if (dtype == 450) d.d.erase(0, std::min<size_t>(2, d.d.size()));

    std::string name, comment, time_field;
    bool use_time = true;           // false: wpdat gets an empty field
    bool time_comment = true;       // false: wpdat gets an empty comment (D150, D450)
    int symbol = -1, display = 0;   // symbol -1: the type carries none
    int cls_off = -1;               // D150/D450 class byte

    // The D100 head shared by most types: name 0..5, latitude 6, longitude 10, time 14..17,
    // comment 18..57.
    auto head = [&] {
        name = d.bytes(0, 6);
        comment = cut_nul(d.bytes(18, 40));
        r.pos = {d.i32(6), d.i32(10)};
        time_field = d.bytes(14, 4);
    };

    switch (dtype) {
    case 101:
        head();
        // A float in metres becomes units of 100 m, e.g. 1000.0 gives 10.
        r.prox = prox_of(d.bytes(58, 4));
        symbol = d.u8(62);
        break;
    case 102:
        head();
        r.prox = prox_of(d.bytes(58, 4));
        symbol = d.i16(62);
        break;
    case 103:
        head();
        symbol = d.u8(58);
        display = d.u8(59);
        break;
    case 104:
        head();
        r.prox = prox_of(d.bytes(58, 4));
        symbol = d.i16(62);
        display = d.u8(64);
        break;
    case 105: {
        std::string ident = d.str(10);
        long_ident_check(ident);
        // The name keeps the first 6 characters and the whole ident goes to the comment.
        name = ident.substr(0, 6);
        comment = ident;
        r.pos = {d.i32(0), d.i32(4)};
        use_time = false;
        symbol = d.i16(8);
        break;
    }
    case 106: {
        size_t next = 0;
        std::string ident = d.str(24, &next);
        std::string link = d.str(next);
        long_ident_check(ident);
        // Ident "ABC" with link "XY" gives "ABC-XY".
        comment = link.empty() ? ident : ident + "-" + link;
        name = comment.substr(0, 6);
        r.pos = {d.i32(14), d.i32(18)};
        use_time = false;
        symbol = d.i16(22);
        break;
    }
    case 107: {
        head();
        symbol = d.u8(58);
        display = d.u8(59);
        r.prox = prox_of(d.bytes(60, 4));
        int c = d.u8(64);
        // Colour 1..3 becomes "&R", "&G" or "&B", with the text cut to 38 so the suffix fits 40.
        // The D107 encoder strips the same suffix.
        if (c >= 1 && c <= 3) comment = vb::left(vb::trim(comment), 38) + "&" + std::string(1, "RGB"[c - 1]);
        break;
    }
    case 108: {
        size_t next = 0;
        std::string ident = d.str(48, &next);
        comment = d.str(next, &next);
        std::string facility = d.str(next, &next);
        std::string city = d.str(next, &next);
        long_ident_check(ident);
        name = ident.substr(0, 6);
        r.pos = {d.i32(24), d.i32(28)};
        use_time = false;
        r.prox = prox_of(d.bytes(40, 4));
        symbol = d.i16(4);
        int dm = d.u8(2);
        display = dm == 1 ? 1 : dm == 2 ? 5 : 3;   // a display byte beyond 2 counts as symbol and name
        // The altitude float, -32768 when out of range.
        r.alt = bin_to_single_int(d.bytes(32, 4));
        int colour = d.u8(1);
        // Colour 255 means none. Other colours cut the comment to 37 to leave room for a
        // 3-character code; a colour of 16 or above is cut but gets no code.
        if (colour != 255) {
            comment = vb::left(comment, 37);
            if (colour < 16) comment += vb::mid(colours108, colour * 3 + 1, 3);
        }
        int cls = d.u8(0);
        // Classes 0x40..0x46 get "@", their letter and the country code at 46..47; any other class
        // byte is the user class and gets no prefix.
        if (cls >= 0x40 && cls <= 0x46) {
            bool empty = comment.empty();
            comment = "@" + std::string(1, "AINVRTD"[cls - 0x40]) + d.bytes(46, 2) + " " + comment;
            // When the waypoint has no comment of its own, one is built from the state at 44..45,
            // the city and the facility.
            if (empty) {
                std::string state = d.bytes(44, 2);
                if (state != "  ") comment += state + " ";
                comment += city;
                if (facility != city) comment += " " + facility;
                // an airport's elevation, when the record has one
                if (cls == 0x40 && r.alt != 0 && r.alt != -32768) comment += vb::str(r.alt) + "M";
            }
        }
        // The name keeps 6 characters and the rest of the ident goes into the comment, after a
        // 5-character prefix if there is one. Example: ident "ABCDEFGH" with comment "@AUS x"
        // gives "@AUS GH x".
        if (ident.size() > 6) {
            std::string rest = ident.substr(6);
            if (!comment.empty() && comment[0] == '@')
                comment = vb::left(comment, 5) + rest + " " + vb::mid(comment, 6);
            else comment = rest + " " + comment;
        }
        break;
    }
    case 150:
    case 450:   // its index skipped above: the rest is laid out as D150, then the distance
        name = d.bytes(0, 6);
        comment = cut_nul(d.bytes(75, 40));
        r.pos = {d.i32(9), d.i32(13)};
        use_time = false;
        time_comment = false;
        r.alt = d.i16(17);
        if (dtype == 450) r.prox = prox_of(d.bytes(115, 4));
        // Class byte at 8, with the country code at 6..7 (read below).
        cls_off = 8;
        break;
    case 151:
    case 152:
    case 154:
    case 155: {
        head();
        r.prox = prox_of(d.bytes(58, 4));
        r.alt = d.i16(118);
        if (dtype == 154 || dtype == 155) symbol = d.i16(124);
        if (dtype == 155) display = d.u8(126);
        // D151..D155 fields: class byte 123, country 120..121, state 116..117, city 92..115,
        // facility name 62..91, altitude 118.
        std::string letter = class_letter(class_letters(dtype), d.u8(123));
        if (!letter.empty()) {
            std::string c = "@" + letter + d.bytes(120, 2) + " ";
            std::string state = d.bytes(116, 2);
            if (state != "  ") c += state + " ";
            std::string city = d.text(92, 24), wname = d.text(62, 30);
            c += city;
            if (wname != city) c += " " + wname;
            if (letter == "A") c += vb::str(r.alt) + "M";
            std::string own = vb::trim(comment);
            comment = own.empty() ? c : c + " " + own;
        }
        break;
    }
    case 400:
        head();
        r.prox = prox_of(d.bytes(58, 4));
        break;
    case 403:
        head();
        symbol = d.u8(58);
        display = d.u8(59);
        r.prox = prox_of(d.bytes(60, 4));
        break;
    default:   // D100 and every type without a layout of its own
        head();
        break;
    }

    if (cls_off >= 0) {
        int cls = d.u8(size_t(cls_off));
        // Index 4 is the blank (user) class, and bytes of 7 and above lie beyond the list, so
        // neither gets a prefix.
        if (cls != 4 && cls < 7) comment = "@" + std::string(1, "AINV RT"[cls]) + d.bytes(6, 2) + " " + comment;
    }

    std::string name6 = core::pad_right(name, 6);
    // The name is padded to 6 before the character-set conversion (mode 2; the encoder side uses
    // mode 1).
    name6 = core::gar_name_conv(name6, 2);
    // without a symbol set (gar_symb 0) the program keeps no symbols: the word stays 0
    if (symbol >= 0 && core::gar_symb != 0)
        r.symb_disp = static_cast<int16_t>(core::symb_from_gar(symbol, display, name6));
    // Types without a time field fall back to a date in the comment or to today. D150 and D450
    // also skip the comment, so they always get today.
    r.time = wpdat(use_time ? time_field : std::string(), time_comment ? comment : std::string());
    r.name = name6;
    comment = vb::trim(cut_nul(comment));
    // Undoes gar_comment_field's 16 underscores for an empty comment.
    if (!comment.empty() && comment.find_first_not_of('_') == std::string::npos) comment.clear();
    r.comment = comment;
    return r;
}

// ---- encoding -----------------------------------------------------------------------------------

std::string gar_wpt_encode(const core::wayp_rec& w, int dtype, bool* cut)
{
    // Only the D108 branch can set it true.
    if (cut) *cut = false;
    const std::string symb_low1 = u8s(core::symb_code(w.symb));
    const std::string symb2 = u16s(core::symb_code(w.symb));
    // Units of 100 m go back to metres as a float.
    const std::string dist = single_to_bin(double(w.prox) * 100.0);
    // A mode outside 0..2 is sent as 0.
    const int mode = (w.disp_mode >= 0 && w.disp_mode <= 2) ? w.disp_mode : 0;
    const std::string lat = long_to_bin(w.pos().lat), lon = long_to_bin(w.pos().lon);
    const std::string trimmed_name = vb::trim(w.name());
    const std::string& cmt = w.comment();

    // The D100 head; its time field is sent as four NULs.
    std::string head = w.name() + lat + lon + std::string(4, '\0');

    switch (dtype) {
    case 100: return head + gar_comment_field(cmt);
    case 101: return head + gar_comment_field(cmt) + dist + symb_low1;
    case 102: return head + gar_comment_field(cmt) + dist + symb2;
    case 103: return head + gar_comment_field(cmt) + symb_low1 + u8s(mode);
    case 104: return head + gar_comment_field(cmt) + dist + symb2 + u8s(disp_code(mode));
    case 105: return lat + lon + symb2 + trimmed_name + std::string(1, '\0');
    // 14 zero bytes come before the position, which the decoder reads at 14. The two NULs end the
    // ident and an empty link ident.
    case 106: return std::string(14, '\0') + lat + lon + symb2 + trimmed_name + std::string(2, '\0');
    case 107: {
        std::string c = vb::trim(cmt);
        int colour = 0;
        if (c.size() >= 2) {
            // instr is 1-based: "&G" found at 3 gives colour 2, while "R&" found at 2 is even and
            // rejected.
            long p = vb::instr("&R&G&B", vb::right(c, 2));
            if (p > 0 && p % 2 == 1) {   // only whole codes, not "R&" across two of them
                colour = int((p - 1) / 2 + 1);
                c = vb::left(c, long(c.size()) - 2);
            }
        }
        return head + gar_comment_field(c) + symb_low1 + u8s(mode) + dist + u8s(colour);
    }
    case 108: {
        ClassOf k = class_of(cmt, "AINVRTD", 0, 0x40);
        std::string c = vb::trim(cmt);
        // Takes the last 3 characters plus a blank; if they do not start with '&', it takes the
        // last 2 plus a blank. So "..&DB" gives "&DB " and "..x&R" gives "&R ", either matching a
        // code of colours108.
        std::string key = vb::right(c, 3) + " ";
        if (key[0] != '&') key.erase(0, 1);
        int colour = 255;
        if (key[0] == '&') {
            long p = vb::instr(colours108, key.substr(0, 3));
            if (p > 0) colour = int((p - 1) / 3);
        }
        std::string sent = c;
        // vb::mid is 1-based: this drops the 4 characters "@", letter and country code, and the
        // trim below takes the blank.
        if (k.found) sent = vb::mid(sent, 5);
        if (colour != 255) {
            // Drops 2 characters and then a leftover '&': "abc&DB" and "abc&R" both become "abc".
            sent = vb::left(sent, std::max<long>(0, long(sent.size()) - 2));
            if (!sent.empty() && sent.back() == '&') sent.pop_back();
        }
        sent = vb::trim(core::gar_name_conv(sent, 1));
        if (sent.size() > d108_comment_max) {
            sent.resize(d108_comment_max);
            if (cut) *cut = true;
        }
        // -32768 means no altitude, so the no-value float is sent instead.
        std::string alt = w.alt == -32768 ? no_value_bytes : single_to_bin(w.alt);
        // Offsets match the decoder: class 0, colour 1, display mode 2, symbol 4..5, latitude 24,
        // longitude 28, altitude 32, no-value depth 36, distance 40, blank state 44, country 46,
        // then the ident, the comment and four empty texts, each ended by a NUL.
        return u8s(k.cls) + u8s(colour) + u8s(mode) + u8s(0x60) + symb2 + std::string(6, '\0') +
               std::string(12, '\xFF') + lat + lon + alt + no_value_bytes + dist + "  " + k.cc + trimmed_name +
               std::string(1, '\0') + sent + std::string(1, '\0') + std::string(4, '\0');
    }
    case 150:
    case 450: {
        // Without a prefix the class is 4, the blank in the D150 list.
        ClassOf k = class_of(cmt, class_letters(dtype), 4, 0);
        std::string c = k.found ? vb::mid(cmt, 5) : cmt;
        // Offsets match the decoder: name 0, country 6, class 8, latitude 9, longitude 13,
        // altitude 17..18 as zeros, blanks up to 74, comment at 75. D450 adds the 2-byte index
        // before and the distance after.
        std::string body = w.name() + k.cc + u8s(k.cls) + lat + lon + std::string(2, '\0') + std::string(56, ' ') +
                           gar_comment_field(c);
        if (dtype == 150) return body;
        return std::string(2, '\0') + body + dist;
    }
    case 151:
    case 152:
    case 154:
    case 155: {
        ClassOf k = class_of(cmt, class_letters(dtype), user_class(dtype), 0);
        // Offsets match the decoder: comment 18..57, distance 58, blanks 62..117, altitude 118 as
        // zeros, country 120, a NUL, class 123. D154 and D155 add the symbol at 124, and D155 the
        // display at 126.
        std::string s = head + gar_comment_field(cmt) + dist + std::string(56, ' ') + std::string(2, '\0') + k.cc +
                        std::string(1, '\0') + u8s(k.cls);
        if (dtype >= 154) s += symb2;
        if (dtype == 155) s += u8s(disp_code(mode));
        return s;
    }
    case 400: return head + gar_comment_field(cmt) + dist;
    case 403: return head + gar_comment_field(cmt) + symb_low1 + u8s(mode) + dist;
    // Any other type is sent as the bare 18-byte head: name, position and a zero time.
    default: return head;
    }
}

}   // namespace rlink
