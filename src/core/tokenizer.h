// The field tokenizer and the file-name helpers (platform/tokenizer.h) under core's names, which
// the tables, formats and windows use.
#pragma once

#include "platform/tokenizer.h"

namespace core {

using platform::file_dir;
using platform::file_ext;
using platform::file_join;
using platform::file_name;
using platform::file_strip_ext;
using platform::pad_left;
using platform::str_cut_nul;
using platform::str_token;
using platform::token_count;
using platform::token_n;
using platform::Tokens;

}   // namespace core
