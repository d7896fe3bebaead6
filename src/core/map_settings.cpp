/*
 * Loads and stores the map window's options in the active profile. Each map key packs several
 * options into one number as mixed-radix digits: map_key_unpack splits a stored number into the
 * shared map_opts, and map_key_pack sums them back. The value list and the font sizes are
 * space-separated token strings, with every bad or missing token falling back to a kept or default
 * value. map_settings_read fills map_opts and font_sizes and then calls the to_panel hook.
 * map_settings_write first calls from_panel, so the panel's edits are what gets stored.
 */
#include "core/map_settings.h"

#include "core/numparse.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "platform/vb.h"

#include <cmath>
#include <stdexcept>

namespace core {

namespace {

using O = MapOptions;
// A check digit is stored as 0..2, an option digit only as 0 or 1, and a flag digit counts any
// nonzero value as 1.
constexpr MapDigit C = MapDigit::check;
constexpr MapDigit P = MapDigit::option;
constexpr MapDigit F = MapDigit::flag;

// Each key lists its fields from the largest weight down, which the unpack's divide-then-remainder
// loop needs. For example, Map_w's default 93 is 81+9+3, so zeigen_wkd, zeigen_wk and Zeigen_wn
// start at 1 and the rest at 0. Each range is the product of the digit bases: 324 for Map_d is
// 3·3·3·3·2·2.
const std::vector<MapKey> kKeys = {
    {"Map_w",
     93,
     2187,
     {{729, &O::zeigen_wss, C, "zeigen_wss", nullptr},
      {243, &O::Zeigen_ws, C, "Zeigen_ws", nullptr},
      {81, &O::zeigen_wkd, C, "zeigen_wkd", nullptr},
      {27, &O::zeigen_wc, C, "zeigen_wc", nullptr},
      {9, &O::zeigen_wk, C, "zeigen_wk", nullptr},
      {3, &O::Zeigen_wn, C, "Zeigen_wn", nullptr},
      {1, &O::zeigen_wm, C, "zeigen_wm", nullptr}}},
    {"Map_r",
     3,
     2187,
     {{729, &O::zeigen_rt, C, "zeigen_rt", nullptr},
      {243, &O::zeigen_rsum, C, "zeigen_rsum", nullptr},
      {81, &O::zeigen_rz, C, "zeigen_rz", nullptr},
      {27, &O::zeigen_rs, C, "zeigen_rs", nullptr},
      {9, &O::zeigen_rd, C, "zeigen_rd", nullptr},
      {3, &O::zeigen_rn, C, "zeigen_rn", nullptr},
      {1, &O::zeigen_rm, C, "zeigen_rm", nullptr}}},
    {"Map_t",
     135,
     13122,
     {{4374, &O::zeigen_txt, C, "zeigen_txt", nullptr},
      {1458, &O::ueber, C, "ueber", nullptr},
      {486, &O::zeigen_uhrp, C, "zeigen_uhrp", nullptr},
      {243, &O::zeigen_uhr, P, "zeigen_uhr(0)", "zeigen_uhr(1)"},
      {81, &O::pos_zeig_on, F, "pos_zeig", nullptr},
      {27, &O::quer, C, "quer", nullptr},
      {9, &O::quer_auto, C, "quer_auto", nullptr},
      {3, &O::zeigen_g, C, "zeigen_g", nullptr},
      {1, &O::zeigen_p, C, "zeigen_p", nullptr}}},
    {"Map_d",
     0,
     324,
     {{108, &O::zeigen_diag_zoom, C, "zeigen_diag_zoom", nullptr},
      {36, &O::zeigen_diag, C, "zeigen_diag", nullptr},
      {12, &O::zeigen_diag_w, C, "zeigen_diag_w", nullptr},
      {4, &O::zeigen_diag_p, C, "zeigen_diag_p", nullptr},
      {2, &O::zeigen_diag_t, P, "zeigen_diag_d", "zeigen_diag_t"},
      {1, &O::zeigen_diag_alt, P, "zeigen_diag_s", "zeigen_diag_alt"}}},
    {"Map_t2", 135, 3, {{1, &O::zeigen_mg, C, "zeigen_mg", nullptr}}},
    {"Map_k",
     135,
     243,
     {{81, &O::zeigen_k_best4, C, "zeigen_k_best4", nullptr},
      {27, &O::zeigen_k_best, C, "zeigen_k_best", nullptr},
      {9, &O::zeigen_k_w, C, "zeigen_k_w", nullptr},
      {3, &O::zeigen_k_b, C, "zeigen_k_b", nullptr},
      {1, &O::zeigen_k_h, C, "zeigen_k_h", nullptr}}},
};

// These are the fallback sizes per slot when a token is missing or out of range. Slots 0..11 must
// lie in 4..20 and slots 12..15 in 1..8.
const std::array<int, 16> kFontDefaults = {8, 8, 8, 8, 6, 5, 6, 6, 6, 6, 12, 12, 2, 2, 1, 3};

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

std::string vals_encode(const std::string& t)
{
    // An empty text becomes a lone "%" so the token is not empty, because the unpack keeps the old
    // text on an empty token. A real '%' is written as "%25", so a lone "%" is unambiguous. Spaces
    // and control characters are escaped (for example "a b" becomes "a%20b"), so one text never
    // splits into two tokens.
    if (t.empty()) return "%";
    static const char* hex = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : t) {
        if (c <= ' ' || c == '%') {
            r += '%';
            r += hex[c >> 4];
            r += hex[c & 15];
        } else {
            r += char(c);
        }
    }
    return r;
}

std::string vals_decode(const std::string& t)
{
    if (t == "%") return {};
    std::string r;
    for (size_t i = 0; i < t.size(); ++i) {
        // A '%' that is not followed by two hex digits is kept as a literal character.
        if (t[i] == '%' && i + 2 < t.size() && hex_digit(t[i + 1]) && hex_digit(t[i + 2])) {
            r += char(std::stoi(t.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            r += t[i];
        }
    }
    return r;
}

}   // namespace

const std::vector<MapKey>& map_keys() { return kKeys; }

const MapKey& map_key(const std::string& name)
{
    for (const auto& k : kKeys)
        if (name == k.key) return k;
    throw std::invalid_argument("no map key " + name);
}

void map_key_unpack(const MapKey& k, long value, MapOptions& o)
{
    // A value at or above the range drops its high part, and a negative value falls back to the
    // key's default.
    long v = value % k.range;
    if (v < 0) v = k.def % k.range;   // callers read 0..32767; never a negative digit
    for (const auto& f : k.fields) {
        int digit = int(v / f.weight);
        v %= f.weight;
        switch (f.kind) {
        case MapDigit::check: o.*f.member = digit; break;
        case MapDigit::option:
            // Any other digit leaves the member as it was.
            if (digit == 0 || digit == 1) o.*f.member = digit;
            break;
        case MapDigit::flag: o.*f.member = digit != 0 ? 1 : 0; break;
        }
    }
}

long map_key_pack(const MapKey& k, const MapOptions& o)
{
    long sum = 0;
    for (const auto& f : k.fields) {
        int v = o.*f.member;
        switch (f.kind) {
        // An out-of-range check value is stored as 0, and an option counts only when it equals 1.
        case MapDigit::check: sum += long(v >= 0 && v <= 2 ? v : 0) * f.weight; break;
        case MapDigit::option: sum += long(v == 1 ? 1 : 0) * f.weight; break;
        case MapDigit::flag: sum += long(v != 0 ? 1 : 0) * f.weight; break;
        }
    }
    return sum;
}

std::string map_vals_pack(const MapOptions& o)
{
    std::string r;
    for (size_t i = 0; i < 4; ++i) {
        if (i > 0) r += " ";
        // The unpack reads each of the four slots as a text token followed by a check token.
        r += vals_encode(o.vals_text[i]) + vb::str(o.vals_check[i]);
    }
    return r;
}

void map_vals_unpack(const std::string& value, MapOptions& o)
{
    std::string rest = value;
    for (size_t i = 0; i < 4; ++i) {
        std::string t = str_token(rest, ' ');
        // An empty token keeps the old text. A check token that is missing or not exactly 0 or 1
        // (it reads as -1) keeps the old check.
        if (!t.empty()) o.vals_text[i] = vals_decode(t);
        const double c = std::nearbyint(ini_number(str_token(rest, ' ')).value_or(-1));
        if (c == 0 || c == 1) o.vals_check[i] = int(c);
    }
}

int font_size_min(int i) { return i < 12 ? 4 : 1; }
int font_size_max(int i) { return i < 12 ? 20 : 8; }

void font_sizes_unpack(const std::string& value)
{
    // An empty stored value is parsed from font_sizes_default instead. For example, a token "9" in
    // slot 12 exceeds 8, so the slot gets 2.
    std::string rest = value.empty() ? font_sizes_default : value;
    for (int i = 0; i < 16; ++i) {
        std::string t = str_token(rest, ' ');
        double v = is_numeric(t) ? std::nearbyint(ini_number(t).value_or(-1)) : -1;
        font_sizes[size_t(i)] = (v >= font_size_min(i) && v <= font_size_max(i)) ? int(v) : kFontDefaults[size_t(i)];
    }
}

std::string font_sizes_pack()
{
    std::string r;
    for (int v : font_sizes) r += ini_num(v);
    return r;
}

void map_settings_read()
{
    const std::string& p = profil_akt;
    for (const auto& k : kKeys) map_key_unpack(k, ini_get_num(p, k.key, k.def, 0, 32767), map_opts);
    // The play speed and the recording interval are clamped to -1 up to the last item index.
    map_opts.play_speed = int(ini_get_num(p, "Map_play", map_play_default, -1, map_play_items - 1));
    map_opts.rec_interv = int(ini_get_num(p, "Map_rec", map_rec_default, -1, map_rec_items - 1));
    map_vals_unpack(ini_get(p, "Map_vals"), map_opts);
    font_sizes_unpack(ini_get(p, "Font_size"));
    if (map_settings_hooks.to_panel) map_settings_hooks.to_panel();
}

void map_settings_write()
{
    if (map_settings_hooks.from_panel) map_settings_hooks.from_panel();
    const std::string& p = profil_akt;
    // Without an active profile nothing is stored, although from_panel has already run.
    if (p.empty()) return;
    for (const auto& k : kKeys) ini_put(p, k.key, ini_num(map_key_pack(k, map_opts)));
    ini_put(p, "Map_play", ini_num(map_opts.play_speed));
    ini_put(p, "Map_rec", ini_num(map_opts.rec_interv));
    ini_put(p, "Map_vals", map_vals_pack(map_opts));
    ini_put(p, "Font_size", font_sizes_pack());
    ini_put(p, "st_options", ini_num(st_options_pack()));
}

void map_settings_reset()
{
    map_opts = MapOptions{};
    map_open = false;
    font_sizes = kFontDefaults;
    // With the hooks cleared, read and write stop touching the panel until new hooks are set.
    map_settings_hooks = MapSettingsHooks{};
}

}   // namespace core
