#include "core/name_charset.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// A name field's key handler: clear first, convert, filter, insert first, type the key.
std::string typed(std::string_view keys, bool allow_blank)
{
    std::string field;
    for (char c : keys) {
        std::string key(1, c), first;
        key_umlaut(key, first);
        key_name_filter(key, allow_blank);
        field += first + key;
    }
    return field;
}

}   // namespace

TEST(NameCharset, UmlautTable)
{
    // Windows-1252: Ä Ö Ü ß Å Ø Æ and their lower-case forms.
    struct {
        const char* key;
        const char* first;
        const char* out;
    } cases[] = {
        {"\xC4", "A", "E"}, {"\xE4", "A", "E"}, {"\xD6", "O", "E"},    {"\xF6", "O", "E"},
        {"\xDC", "U", "E"}, {"\xFC", "U", "E"}, {"\xDF", "S", "S"},    {"\xC5", "A", "A"},
        {"\xE5", "A", "A"}, {"\xD8", "O", "E"}, {"\xF8", "O", "E"},    {"\xC6", "A", "E"},
        {"\xE6", "A", "E"}, {"a", "x", "A"},    {"\xE9", "x", "\xC9"},   // others: first untouched
    };
    for (auto& c : cases) {
        std::string key = c.key, first = "x";
        key_umlaut(key, first);
        EXPECT_EQ(first, c.first) << c.key;
        EXPECT_EQ(key, c.out) << c.key;
    }
}

TEST(NameCharset, KeyFilter)
{
    struct {
        const char* key;
        bool blank;
        const char* out;
    } cases[] = {
        {"\b", false, "\b"}, {"\r", false, "\r"}, {"a", false, "A"}, {"Z", false, "Z"},    {"7", false, "7"},
        {"-", false, "-"},   {" ", true, " "},    {" ", false, "-"}, {"\xE4", false, "-"},   // ä without key_umlaut
        {"@", true, "-"},    {".", true, "-"},    {"_", false, "-"}, {"\xE9", true, "-"},
    };
    for (auto& c : cases) {
        std::string key = c.key;
        key_name_filter(key, c.blank);
        EXPECT_EQ(key, c.out) << int((unsigned char)c.key[0]);
    }
}

TEST(NameCharset, ConvertsWholeTextsKeepingTheLength)
{
    struct {
        const char* in;
        int mode;
        const char* out;
    } cases[] = {
        {" AB C", 2, "-AB C"},
        {" AB C", 1, " AB C"},
        {" AB C", 0, "-AB-C"},
        {"@ab", 2, "@AB"},
        {"a@b", 2, "A-B"},
        {"@ ab", 2, "@-AB"},   // the "@" does not count as the first non-blank
        {"M\xFCller", 1, "MELLER"},
        {"Stra\xDF"
         "e 1",
         1, "STRASE 1"},
        {"caf\xE9!", 1, "CAF--"},
        {"", 1, ""},
        {"", 2, ""},
    };
    for (auto& c : cases) EXPECT_EQ(gar_name_conv(c.in, c.mode), c.out) << c.in << " mode " << c.mode;
    // Every byte, after a blank and after a letter, in every mode: what the two key filters make
    // of it as a typed key (the second letter of a spelt-out umlaut).
    for (int mode = 0; mode <= 2; ++mode)
        for (int b = 1; b < 256; ++b)
            for (const char* before : {" ", "A"}) {
                std::string key(1, char(b)), first;
                key_umlaut(key, first);
                key_name_filter(key, mode == 1 || (mode == 2 && (before[0] != ' ' || b != ' ')));
                std::string want = gar_name_conv(before, mode) + key;
                EXPECT_EQ(gar_name_conv(std::string(before) + char(b), mode), want) << b << " mode " << mode;
            }
    // Typing the same characters into a name field spells the umlaut with two letters.
    EXPECT_EQ(typed("M\xFCller", false), "MUELLER");
    EXPECT_EQ(typed("Gro\xDF"
                    "e See",
                    true),
              "GROSSE SEE");
}
