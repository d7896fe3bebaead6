// Waypoint symbol tables. A waypoint stores the index of its symbol in the table of the
// receiver's symbol set (gar_symb: 0 none, 1 "SYMBOL_2.INI", 2 "SYMBOL_3.INI"), not the receiver's
// symbol code. A symbol file has one symbol a line: "index[:hexcode] abbreviation name"; the
// order of the lines is the order in which symbols are offered.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace core {

struct SymbRec {
    std::string abbr;   // padded with blanks to symb_abbr_width after loading
    std::string name;
    int code = 0;     // the receiver's symbol code (16-bit signed)
    int place = -1;   // position in symb_order; -1 for an index no line defines
};

inline std::vector<SymbRec> symb_tab;   // by index, 0 to symb_max
inline int symb_max = -1;
inline std::vector<int> symb_order;   // index at each place, in the file's line order
inline int symb_order_max = -1;
inline int symb_set_loaded = 0;   // gar_symb for which the table was loaded
inline int symb_abbr_width = 0;
inline std::string symb_file;     // path of the loaded file; empty when none
inline int symb_add_answer = 0;   // answer to the offer to add codes: 0 not asked, 6 yes, 7 no

// Look-ups; the table is (re)loaded first when gar_symb changed. "Beyond the table" results:
std::string symb_abbr(int index);      // padded abbreviation; "?"
std::string symb_text(int index);      // abbreviation, blank, name; "?"
std::string symb_text_at(int place);   // the same for the symbol at a place; "?"
int symb_code(int index);              // receiver code; 0
int symb_place(int index);             // place; -1
int symb_at(int place);                // index at a place; -1
int symb_index_of(int code);           // lowest index with that code; -1
std::string symb_info();               // set and highest index: " 1 15"
// Adds a receiver code the table lacks, named "<name>", and appends it to the symbol file;
// returns the new index, -1 when no symbol file is loaded or when no index from 0 to 255 is free
// (said once a run: a waypoint's word holds no larger index).
int symb_add(int code, const std::string& name);

// One entry for all of the above: mode 0, 1, 11, 2, 3, 31, 32, 4 (other modes give an
// empty text); the second form adds a code with a name.
std::variant<std::string, int> symb_ext(int value, int mode);
int symb_ext(int code, const std::string& name);

// A received symbol code and display value -> display mode * 256 + symbol index. Offers once
// per run to add codes the table lacks; a code that cannot be added gets symbol 0 with its
// display mode.
int symb_from_gar(int code, int display, const std::string& wp_name);

// " + Name" for display mode 0, " + Comment" for 2, empty otherwise.
std::string dspl_suffix(int mode);

void symbols_reset();

}   // namespace core
