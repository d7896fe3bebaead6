// Numbered texts: the table of the chosen language, the lookup with "#" placeholders, the two
// language files and the texting of windows from their controls' "Tag" property.
#pragma once

#include "platform/ui.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace core {

inline int lang_akt = 0;               // chosen language, 0 = first column
inline int lang_anz = 0;               // number of further languages in the file's header
inline bool lang_build_mode = false;   // every missing text is reported
inline const std::string lang_sep = "\t";

// An optional argument of lang_text: a text, or a number in its plain text form.
struct TextArg {
    bool present = false;
    std::string s;
    TextArg() = default;
    TextArg(const std::string& v) : present(true), s(v) {}
    TextArg(const char* v) : present(true), s(v) {}
    TextArg(int v) : present(true), s(std::to_string(v)) {}
    TextArg(long v) : present(true), s(std::to_string(v)) {}
    TextArg(long long v) : present(true), s(std::to_string(v)) {}
    TextArg(double v);
};

std::string lang_text(int number, const TextArg& a1 = {}, const TextArg& a2 = {}, const TextArg& a3 = {});
// The platform dialogs' standard buttons and labels in the chosen language (platform::std_text
// is set to it once the language file is loaded); "" before that.
std::string std_text_of(platform::StdText t);

// roamkit.txt -> roamkit.res bytes (throws std::runtime_error on a line that cannot be encoded).
std::string lang_encode(const std::string& txt);
// roamkit.res bytes -> header line and records (number, text); throws on damage.
struct LangRecord {
    int number;
    std::string text;
};
void lang_decode(const std::string& res, std::string& header, std::vector<LangRecord>& records);

void lang_file_build();
void form_texts_set(QWidget* w);
void lang_apply_all();

// The main window's language menu gets one item per further language at the first load
// (hooks.lang_menu_add in core/hooks.h).
// Windows that need more after texting (colour marks of their own) hook in here.
inline std::vector<std::function<void()>> lang_after_apply;

void lang_reset();   // back to "nothing loaded" (tests, language switch)

}   // namespace core
