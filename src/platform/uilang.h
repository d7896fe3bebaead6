// Qt's own texts and number formats in the program's language: the standard widgets (the file
// dialog's column headers, context menus) take Qt's translation of qtbase, and the file dialog
// writes sizes and dates in the language's locale.
#pragma once

#include <QLocale>
#include <string>

namespace platform {

// `name` is a locale name such as "de" or "en" (from the language file). Qt's translation for
// that language replaces the one installed before; English needs none. Harmless before the
// application object exists (nothing is installed then) and when the translation is missing.
void ui_language_set(const std::string& name);
// The locale of sizes and dates in Qt's dialogs: the system's when it speaks the program's
// language, else that language's own.
QLocale ui_locale();
// The translation file that ui_language_set looks for ("" for English).
std::string ui_translation_file(const std::string& name);

}   // namespace platform
