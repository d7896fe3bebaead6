#include "link/ident.h"

#include "core/bytes.h"
#include "core/lang.h"
#include "core/tokenizer.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace rlink {

namespace {

bool one_of(int v, std::initializer_list<int> set) { return std::find(set.begin(), set.end(), v) != set.end(); }

// A whole number in decimal digits with an optional sign; nullopt for anything else or beyond
// 16 bits.
std::optional<int> whole_number(const std::string& s)
{
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i >= s.size() || s.size() - i > 6) return std::nullopt;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return std::nullopt;
    int v = std::stoi(s);
    if (v < -32768 || v > 32767) return std::nullopt;
    return v;
}

// A decimal number ("2.5", "3", "3.01"); nullopt for anything else.
std::optional<double> decimal_number(const std::string& s)
{
    bool digit = false, dot = false;
    for (char c : s) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c == '.' && !dot) dot = true;
        else return std::nullopt;
    }
    if (!digit) return std::nullopt;
    return vb::val(s);
}

void apply_entry(const std::string& field, int& col, int& row)
{
    if (field.size() < 2) return;
    auto n = whole_number(field.substr(1));
    if (!n) return;
    gar_prot_apply(field[0], *n, col, row);
}

}   // namespace

void gar_prot_apply(char tag, int number, int& col, int& row)
{
    auto v = static_cast<int16_t>(number);
    switch (tag) {
    case 'L':
    case 'l': gar_prot(0, 0) = v; break;
    case 'A':
    case 'a':
        col = number / 100;
        if (col < 0 || col > 4) col = 5;   // protocols without a column (A500 and above)
        else gar_prot(col + 1, 0) = v;
        row = 0;
        break;
    case 'D':
    case 'd':
        if (col >= 0 && col <= 4 && row <= 2) gar_prot(col + 1, row + 1) = v;
        ++row;
        break;
    default: break;
    }
}

bool garmin_ini_apply(const std::string& text, int product_id, int version)
{
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? text.size() + 1 : nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;   // an empty line ends the table
        std::string rest = line;
        auto id = whole_number(core::str_token(rest, ' '));
        if (!id) continue;
        int limit = 32000;
        rest = vb::trim(rest);
        if (!rest.empty() && rest[0] == '<') {
            rest.erase(0, 1);
            auto lim = decimal_number(core::str_token(rest, ' '));
            if (!lim || *lim * 100 > 32767) continue;
            limit = vb::cint(*lim * 100);
        }
        if (*id != product_id || version >= limit) continue;
        int col = 0, row = 0;
        while (!rest.empty()) {
            std::string f = core::str_token(rest, ' ');
            if (!f.empty()) apply_entry(f, col, row);
        }
        return true;
    }
    return false;
}

bool gar_derive_settings()
{
    int wt = gar_prot(2, 1), pt = gar_prot(5, 1);
    bool prox = one_of(wt, {101, 102, 104, 107, 108, 151, 152, 154, 155}) || one_of(pt, {400, 403, 450});
    bool alt = one_of(wt, {108, 150, 151, 152, 154, 155});
    int symb = one_of(wt, {101, 102, 104, 105, 106, 108, 154, 155}) ? 2 : one_of(wt, {103, 107}) ? 1 : 0;
    bool changed = prox != gar_prox || alt != gar_alt || symb != gar_symb;
    gar_prox = prox;
    gar_alt = alt;
    gar_symb = symb;
    return changed;
}

std::optional<std::string> gar_protocol_array(const std::string& product)
{
    // The ACK of the product data asks for the array. A receiver that got that ACK garbled sends
    // its product data again (the wait for the array ends on it too): acknowledged once more, the
    // array follows. Only a receiver that sends nothing after its product data came once has no
    // array; one that sent it again and then fell silent is not identified, nor is one whose
    // frames came damaged where the array belongs (each NAKed until it gave up, or one begun and
    // never ended): that may have been its array.
    std::string a;
    bool again = false;
    const long damaged_before = gar_damaged;
    for (int k = 0; k <= gar_retries; ++k) {
        a = gar_send(Pid_Ack_Byte, Pid_Product_Data, Pid_Protocol_Array, false);
        if (a != product) break;
        again = true;
    }
    if (a.size() < 2 || static_cast<unsigned char>(a[1]) != Pid_Protocol_Array) {
        if (again || gar_damaged != damaged_before || !rx_buf.empty()) return std::nullopt;
        return std::string();
    }
    // the receiver waits for the ACK of the array as of every packet
    gar_ack(a);
    return a;
}

bool gar_prot_usable()
{
    const bool link_ok = gar_prot(0, 0) == 1 || gar_prot(0, 0) == 2;
    const bool cmd_ok = gar_prot(1, 0) == 10 || gar_prot(1, 0) == 11;
    return link_ok && cmd_ok;
}

std::string gar_product_failure()
{
    if (!gar_product_unfinished.empty()) return core::lang_text(9112, gar_product_unfinished);
    return core::lang_text(1110);
}

std::string unit_name(std::string_view desc)
{
    std::string name(desc.substr(0, desc.find('\0')));
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return vb::trim(name);
}

std::optional<std::string> gar_product(bool full)
{
    gar_product_unfinished.clear();
    if (gar_port == 0) return std::nullopt;
    platform::WaitCursor busy;
    std::string r = gar_request(Pid_Product_Rqst, "", Pid_Product_Data);
    gar_prot.clear();
    if (r.size() < 11) return std::nullopt;
    int16_t product_id = core::bin_to_int(r.substr(3, 2));
    int16_t version = core::bin_to_int(r.substr(5, 2));
    // the description ends at its NUL; the frame's checksum, DLE and ETX are never part of it
    std::string desc = unit_name(std::string_view(r).substr(7, r.size() - 7 - 3));
    if (!full) {
        std::string low = vb::lcase(desc);
        long p = vb::instr(low, "soft");
        if (p == 0) p = vb::instr(low, "vers");
        if (p == 0) p = vb::instr(desc, "  ");
        if (p > 1) desc = vb::left(desc, p - 1);
    }

    const std::optional<std::string> array = gar_protocol_array(r);
    if (!array) {
        gar_prot.clear();
        gar_product_unfinished = desc.empty() ? vb::trim(vb::str(product_id)) : vb::rtrim(desc);
        return std::nullopt;
    }
    const std::string& a = *array;
    gar_prot(0, 2) = product_id;
    gar_prot(0, 3) = version;
    if (!a.empty()) {
        gar_prot(0, 1) = -1;
        size_t n = static_cast<unsigned char>(a[2]);
        std::string data = a.substr(3, n);
        int col = 0, row = 0;
        for (size_t i = 0; i + 3 <= data.size(); i += 3)
            gar_prot_apply(data[i], core::bin_to_int(data.substr(i + 1, 2)), col, row);
    } else {
        auto dir = platform::program_dir();
        auto file = platform::find_file_ci(dir, "Garmin.ini");
        std::optional<std::string> text;
        if (file) text = platform::read_file(*file);
        if (!text) {
            // Without the table this receiver cannot be used: the job ends here, the program
            // (and whatever it holds) stays.
            platform::msgbox(core::lang_text(file ? 8840 : 1010, "Garmin.ini", platform::utf8_to_1252(dir.string())),
                             platform::vbCritical);
            gar_prot.clear();
            return std::nullopt;
        }
        if (!garmin_ini_apply(*text, product_id, version)) {
            // a unit the table does not know answered and no array came: its array may have been
            // lost on the line (a silence longer than the wait), which is what the user is told
            gar_prot.clear();
            gar_product_unfinished = desc.empty() ? vb::trim(vb::str(product_id)) : vb::rtrim(desc);
            return std::nullopt;
        }
    }

    if (!gar_prot_usable()) {
        platform::msgbox(core::lang_text(1550, vb::str(product_id)), platform::vbCritical);
        return desc;
    }
    if (gar_derive_settings()) {
        settings_write();
        // The sort keys follow the receiver's symbol set and proximity waypoints.
        sort_combo_fill();
    }
    return desc;
}

}   // namespace rlink
