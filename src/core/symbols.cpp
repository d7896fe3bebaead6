/*
 * Keeps the table of the current symbol set in the shared symb_* variables and answers look-ups by
 * index, by place (line order) and by receiver code. Every public call first runs ensure_loaded,
 * which clears all the tables and rereads the set's file when gar_symb differs from
 * symb_set_loaded. take_line fills symb_tab by index and symb_order by line order, and load_file
 * then pads every abbreviation. symb_from_gar turns a received code into a waypoint's word; when
 * the code is unknown it asks until answered whether to add it. symb_add then appends the code
 * both to the table and to the file. symbols_reset clears the tables, the answer and the
 * once-a-run warnings.
 */
#include "core/symbols.h"

#include "core/count_text.h"
#include "core/lang.h"
#include "core/numparse.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <cmath>

namespace core {

namespace {

bool write_warned = false;   // the symbol file could not be written (reported once a run)
bool full_warned = false;    // the table had no free index for a new code (reported once a run)

// A waypoint keeps its symbol as display mode * 256 + index in one word: an index above 255
// would spill into the display mode.
constexpr int kIndexMax = 255;

// Set 1 gives "SYMBOL_2.INI" and set 2 gives "SYMBOL_3.INI", as in the header's mapping.
std::string file_name_of(int set) { return "SYMBOL_" + std::to_string(set + 1) + ".INI"; }

// Accepts one to four hex digits in either case, so a code never needs more than 16 bits; an empty
// text is rejected.
bool hex_text(const std::string& s)
{
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// One line of a symbol file into the table; false for a line that is not a symbol.
bool take_line(std::string line)
{
    // The first field is the index, alone or as "index:hexcode"; without a colon the code equals
    // the index.
    std::string f = str_token(line, ' ');
    std::string idx_text = f, code_text;
    auto colon = f.find(':');
    if (colon != std::string::npos) {
        idx_text = f.substr(0, colon);
        code_text = f.substr(colon + 1);
        if (!hex_text(code_text)) return false;
    }
    if (!is_numeric(idx_text)) return false;
    double x = 0;
    try {
        // The index is rounded to the nearest whole number after the numeric check, so "3.6" takes
        // index 4.
        x = std::nearbyint(vb::val(idx_text));
    } catch (const vb::Error&) {
        return false;   // a number beyond a double ("1e400") is no index either
    }
    if (x < 0 || x > kIndexMax) return false;   // a waypoint's word holds no larger index
    int index = int(x);
    int code = code_text.empty() ? index : int(vb::val("&H" + code_text));
    std::string abbr = str_token(line, ' ');
    std::string name = vb::trim(line);
    // A line with a single word after the index makes that word the name with an empty
    // abbreviation; "5 Anchor" gives name "Anchor", abbr "".
    if (name.empty()) {
        name = abbr;
        abbr.clear();
    }
    if (name.empty()) return false;
    // The table grows to the highest index read; indexes skipped in between stay default records
    // with place -1.
    if (index > symb_max) {
        symb_max = index;
        symb_tab.resize(size_t(index) + 1);
    }
    // The place is the new entry's position in symb_order. A later line for the same index
    // overwrites the record and takes a new place, while the earlier place still points at that
    // index.
    symb_order.push_back(index);
    ++symb_order_max;
    SymbRec& r = symb_tab[size_t(index)];
    r.place = symb_order_max;
    r.code = code;
    r.abbr = abbr;
    r.name = name;
    symb_abbr_width = std::max(symb_abbr_width, int(abbr.size()));
    return true;
}

void load_file()
{
    // The file is looked up without regard to case in the program's directory; a missing file
    // gives message 1010, one found but unreadable gives 8840.
    std::string name = file_name_of(gar_symb);
    auto dir = platform::program_dir();
    auto path = platform::find_file_ci(dir, name);
    auto bytes = path ? platform::read_file(*path) : std::nullopt;
    if (!bytes) {
        platform::msgbox(lang_text(path ? 8840 : 1010, name, platform::utf8_to_1252(dir.string())),
                         platform::vbCritical);
        // With symb_file empty, symb_add refuses and symb_from_gar enters nothing.
        symb_file.clear();
        return;
    }
    symb_file = path->string();
    int bad = 0;
    size_t i = 0;
    const std::string& all = *bytes;
    // Splits on '\n' and drops a trailing '\r', so CRLF and LF files read alike; blank lines are
    // skipped and not counted as bad.
    while (i < all.size()) {
        size_t e = all.find('\n', i);
        std::string line = all.substr(i, e == std::string::npos ? std::string::npos : e - i);
        i = e == std::string::npos ? all.size() : e + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (vb::trim(line).empty()) continue;
        if (!take_line(line)) ++bad;
    }
    for (auto& r : symb_tab) {
        // The blank check must come before the padding, which would give gap indexes a non-empty
        // abbreviation. Every line that is taken has a non-empty name, so only indexes with no
        // line match here.
        if (r.abbr.empty() && r.name.empty()) r.place = -1;
        if (int(r.abbr.size()) < symb_abbr_width) r.abbr += std::string(size_t(symb_abbr_width) - r.abbr.size(), ' ');
    }
    if (bad > 0) platform::msgbox(lang_text(count_text(no_symbol_lines_texts, bad), bad, name), platform::vbExclamation);
}

// The table of the current symbol set, loaded when the set changed.
void ensure_loaded()
{
    // With no set, every index is beyond the table, even when the comparison below returns at
    // once.
    if (gar_symb == 0) symb_max = -1;
    // The file is reread only when the set changes. The tables are cleared before loading, so a
    // failed load leaves an empty table and no file.
    if (gar_symb == symb_set_loaded) return;
    symb_set_loaded = gar_symb;
    symb_tab.clear();
    symb_order.clear();
    symb_max = -1;
    symb_order_max = -1;
    symb_abbr_width = 0;
    symb_file.clear();
    if (gar_symb < 1) return;
    load_file();
}

// An index or place below 0 is reported as "Subscript out of range"; true then.
bool negative(int v)
{
    // A negative index would wrap to a huge size_t; instead the error is reported under the name
    // "symb_ext" and the caller returns its empty result.
    if (v >= 0) return false;
    platform::report_error(vb::Error(vb::errSubscript, vb::error_text(vb::errSubscript)), "symb_ext");
    return true;
}

std::string text_of(int index)
{
    // The caller must ensure that index lies in 0..symb_max.
    const SymbRec& r = symb_tab[size_t(index)];
    return r.abbr + " " + r.name;
}

}   // namespace

std::string symb_abbr(int index)
{
    ensure_loaded();
    if (negative(index)) return {};
    // An index inside the table that no line defines returns its blank padded abbreviation, not
    // "?".
    return index > symb_max ? "?" : symb_tab[size_t(index)].abbr;
}

std::string symb_text(int index)
{
    ensure_loaded();
    if (negative(index)) return {};
    return index > symb_max ? "?" : text_of(index);
}

std::string symb_text_at(int place)
{
    ensure_loaded();
    if (negative(place)) return {};
    if (place > symb_order_max || place >= int(symb_order.size())) return "?";
    int index = symb_order[size_t(place)];
    return index > symb_max ? "?" : text_of(index);
}

int symb_code(int index)
{
    ensure_loaded();
    if (negative(index)) return 0;
    return index > symb_max ? 0 : symb_tab[size_t(index)].code;
}

int symb_place(int index)
{
    ensure_loaded();
    if (negative(index)) return 0;
    return index > symb_max ? -1 : symb_tab[size_t(index)].place;
}

int symb_at(int place)
{
    ensure_loaded();
    if (negative(place)) return 0;
    // Only the place is range-checked; the index stored there is returned as it is.
    return place >= int(symb_order.size()) ? -1 : symb_order[size_t(place)];
}

int symb_index_of(int code)
{
    ensure_loaded();
    for (int i = 0; i <= symb_max; ++i) {
        const SymbRec& r = symb_tab[size_t(i)];
        // indexes without a line hold no symbol, whatever their (empty) code
        if (r.place >= 0 && r.code == code) return i;
    }
    return -1;
}

std::string symb_info()
{
    ensure_loaded();
    // Set 1 with highest index 15 gives " 1 15".
    return vb::str(symb_set_loaded) + vb::str(symb_max);
}

int symb_add(int code, const std::string& name)
{
    ensure_loaded();
    if (symb_file.empty()) return -1;
    int slot = -1;
    // The lowest gap up to index 255 is reused before the table grows.
    for (int i = 0; i <= symb_max && i <= kIndexMax; ++i)
        if (symb_tab[size_t(i)].place == -1) {
            slot = i;
            break;
        }
    // The add fails only when no gap is free and the table already reaches 255; below that the
    // table grows by one.
    if (slot < 0 && symb_max >= kIndexMax) {
        // No index a waypoint can hold is free (the shipped larger set uses all of 0 to 255).
        if (!full_warned) {
            full_warned = true;
            platform::msgbox(lang_text(9600, file_name(symb_file), vb::trim(name)), platform::vbExclamation);
        }
        return -1;
    }
    if (slot < 0) {
        slot = ++symb_max;
        symb_tab.resize(size_t(symb_max) + 1);
    }
    // Only the low 16 bits are kept, read as signed; 0x1FFFF becomes 0xFFFF, i.e. -1.
    int16_t code16 = int16_t(uint16_t(code & 0xFFFF));
    symb_order.push_back(slot);
    ++symb_order_max;
    SymbRec& r = symb_tab[size_t(slot)];
    r.abbr = "??";
    // Padding keeps the new abbreviation as wide as the loaded ones; symb_abbr_width itself is not
    // widened.
    if (int(r.abbr.size()) < symb_abbr_width) r.abbr += std::string(size_t(symb_abbr_width) - 2, ' ');
    r.name = "<" + name + ">";
    r.code = code16;
    r.place = symb_order_max;

    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", unsigned(uint16_t(code16)));
    std::string line = vb::format(slot, "00") + ":" + hex + " ?? " + r.name + "\r\n";
    // The whole file is rewritten with the line appended; a missing final newline is added first
    // so that the new line does not join the last one.
    std::string old = platform::read_file(symb_file).value_or("");
    if (!old.empty() && old.back() != '\n') old += "\r\n";
    // A failed write is warned of once a run; the table entry stays either way.
    if (!platform::write_file_atomic(symb_file, old + line) && !write_warned) {
        write_warned = true;
        platform::msgbox(lang_text(1796, file_name(symb_file)), platform::vbExclamation);
    }
    return slot;
}

std::variant<std::string, int> symb_ext(int value, int mode)
{
    switch (mode) {
    case 0: return symb_abbr(value);
    case 1: return symb_text(value);
    case 11: return symb_text_at(value);
    case 2: return symb_code(value);
    case 3: return symb_place(value);
    case 31: return symb_at(value);
    case 32: return symb_index_of(value);
    case 4: return symb_info();
    // Unknown modes still load the table before returning an empty text.
    default: ensure_loaded(); return std::string();
    }
}

int symb_ext(int code, const std::string& name) { return symb_add(code, name); }

int symb_from_gar(int code, int display, const std::string& wp_name)
{
    int mode;
    // For set 2, display 1 gives mode 1, display 5 gives mode 2 and anything else mode 0; other
    // sets keep displays 0 to 2 and map the rest to 0.
    if (gar_symb == 2) mode = display == 1 ? 1 : display == 5 ? 2 : 0;
    else mode = (display >= 0 && display <= 2) ? display : 0;
    int index = symb_index_of(code);
    // Without a symbol file nothing can be entered (its absence was told when the table was
    // loaded): symbol 0 with its display mode, without a question.
    if (index < 0 && gar_symb != 0 && symb_file.empty()) return mode * 256;
    if (index < 0 && gar_symb != 0) {
        // The question is asked only while no answer is stored; a yes adds a second message naming
        // the file.
        if (symb_add_answer == 0) {
            symb_add_answer = platform::msgbox(lang_text(1780, wp_name), platform::vbYesNo | platform::vbExclamation);
            if (symb_add_answer == platform::vbYes)
                platform::msgbox(lang_text(1790, file_name_of(gar_symb)), platform::vbExclamation);
        }
        if (symb_add_answer != platform::vbYes) return 0;
        index = symb_add(code, wp_name);
        // When the add fails, symbol 0 is used with the computed display mode.
        if (index < 0) index = 0;
    }
    // Mode 2 with index 7 gives 2 * 256 + 7 = 519.
    return mode * 256 + index;
}

std::string dspl_suffix(int mode)
{
    if (mode == 0) return " + " + lang_text(1650);
    if (mode == 2) return " + " + lang_text(1800);
    return {};
}

void symbols_reset()
{
    symb_tab.clear();
    symb_max = -1;
    symb_order.clear();
    symb_order_max = -1;
    // Setting the loaded set back to 0 makes the next look-up with a set reload its file.
    symb_set_loaded = 0;
    symb_abbr_width = 0;
    symb_file.clear();
    symb_add_answer = 0;
    write_warned = false;
    full_warned = false;
}

}   // namespace core
