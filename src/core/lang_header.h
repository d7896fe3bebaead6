// The header record of the language file alone, for the language menu at start-up.
#pragma once

#include <string>

namespace core {

// The header record (version, then the languages' names, tab-separated) of the language file's
// bytes `res`, without decoding the texts after it; throws on a damaged header.
std::string lang_decode_header(const std::string& res);

}   // namespace core
