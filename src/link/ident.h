// Receiver identification: product data, the protocol array (or the receiver's row of the
// product table "Garmin.ini") into the capability table gar_prot, and the settings derived from
// it (proximity waypoints, altitudes, symbol set).
#pragma once

#include "link/link.h"

#include <optional>
#include <string>
#include <string_view>

namespace rlink {

// The unit's name as the program shows it: a product description up to its NUL, control bytes
// as blanks, no blanks at either end (a unit's inner blanks stay). May be empty.
std::string unit_name(std::string_view desc);

// Identifies the receiver on gar_port and fills gar_prot. Returns the product description
// (unit_name; empty for a unit that names itself with nothing), nothing when no receiver answered
// or it fell silent during the identification; without `full` it is cut before "Software",
// "Version" or two blanks.
std::optional<std::string> gar_product(bool full);
// Set by gar_product: the description of a receiver that sent its product data and then not its
// protocol array (gar_product returned nothing), where the product table has no row for it either;
// empty in every other case.
inline std::string gar_product_unfinished;
// The text for an identification that returned nothing: the receiver that did not answer (1110), or the
// one whose protocol array did not come.
std::string gar_product_failure();

// Whether gar_prot names a link and a command protocol the program speaks (L001/L002,
// A010/A011): what an identification must find before anything but itself goes to the receiver.
// Without it the packet ids and command numbers of the receiver are not known.
bool gar_prot_usable();

// After the product data `product` came: acknowledges it, which asks for the protocol array, and
// acknowledges the array. Returns the array; "" when the receiver sent none; nothing when it sent
// its product data again and then no array (it took the ACKs for garbled and gave up: whether it
// has an array is not known).
std::optional<std::string> gar_protocol_array(const std::string& product);

// Applies one protocol entry (tag letter and number) to gar_prot; `col` and `row` carry the
// current column and row between calls (both start at 0).
void gar_prot_apply(char tag, int number, int& col, int& row);

// The row of "Garmin.ini" text for a product id and version: applies its entries to gar_prot and
// returns true, or returns false when no line matches. Lines whose product id or version limit
// is not a number are skipped; an empty line ends the table.
bool garmin_ini_apply(const std::string& text, int product_id, int version);

// Derives gar_prox, gar_alt and gar_symb from the waypoint and proximity data types in gar_prot;
// returns true when any of them changed.
bool gar_derive_settings();

}   // namespace rlink
