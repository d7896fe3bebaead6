/*
 * Tests the tokenizer's string helpers against fixed cases. str_token takes the first field off a
 * string and leaves the rest in that same string. token_count and token_n count the fields and
 * pick one of them, and the Tokens walk must give what repeated str_token calls give. File-name,
 * padding and NUL-cutting helpers are checked last.
 */
#include "core/tokenizer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace core;

TEST(Tokenizer, StrTokenTakesFieldsInPlace)
{
    // Each case holds the source, the separator, the field str_token returns and what is left in
    // the string afterwards.
    struct {
        std::string src;
        char sep;
        std::string field, rest;
    } cases[] = {
        {"a,b", ',', "a", "b"},      {"b", ',', "b", ""},      {"a\r\nb,c", ',', "a", "b,c"},
        {"a\r\n", ',', "a\r\n", ""},   // no separator at all: CR stays in the field
        {",b", ',', "", "b"},        {",\nb", ',', "", "b"},   {"   x  y ", ' ', "x", " y"},
        {"y", ' ', "y", ""},         {"", ',', "", ""},        {"a b,c", ',', "a b", "c"},
        {"a,,b", ',', "a", ",b"},    {"a$b$", '$', "a", "b$"},
    };
    for (auto& c : cases) {
        std::string s = c.src;
        EXPECT_EQ(str_token(s, c.sep), c.field) << '"' << c.src << '"';
        EXPECT_EQ(s, c.rest) << '"' << c.src << '"';
    }
    // The second call works on the rest " y"; its leading space is passed over, so it gives "y"
    // and empties the string.
    std::string s = "   x  y ";
    str_token(s, ' ');
    EXPECT_EQ(str_token(s, ' '), "y");
    EXPECT_EQ(s, "");
}

TEST(Tokenizer, CountAndNthField)
{
    // A trailing separator adds no field, but a leading one counts as an empty first field, so
    // ",a" gives 2.
    EXPECT_EQ(token_count("a,b,", ','), 2);
    EXPECT_EQ(token_count(",a", ','), 2);
    EXPECT_EQ(token_count("", ','), 0);
    EXPECT_EQ(token_count("   ", ' '), 1);
    EXPECT_EQ(token_count("a$b$c$", '$'), 3);
    // token_n counts fields from 1; 0 or a number past the last field gives an empty string.
    EXPECT_EQ(token_n("a,b", ',', 3), "");
    EXPECT_EQ(token_n("a,b", ',', 0), "");
    EXPECT_EQ(token_n("a,b", ',', 2), "b");
    EXPECT_EQ(token_n("203\tDeutsch\tEnglish", '\t', 3), "English");
}

TEST(Tokenizer, WalkGivesTheFieldsOfRepeatedStrToken)
{
    // The walk without copies takes the same fields as str_token in a loop, and leaves the same
    // rest after each one.
    const struct {
        const char* text;
        char sep;
    } cases[] = {
        {"a$b$c$", '$'},
        {"a$$b", '$'},
        {"$", '$'},
        {"a\r\nb$c\r$d", '$'},
        {"a\rb", '$'},
        {"x\r$\ny$", '$'},
        {"  a  b   c  ", ' '},
        {"   ", ' '},
        {"a \nb", ' '},
        {"a,\n,b,", ','},
        {"WP1   $WP1   @ABC$", '$'},
        {"", ','},
    };
    for (const auto& c : cases) {
        std::string src = c.text;
        // After each next(), rest() must equal the string that str_token left, so both walks stop
        // together.
        Tokens t(c.text, c.sep);
        std::vector<std::string> walked, taken;
        while (!src.empty()) {
            ASSERT_FALSE(t.empty()) << c.text;
            taken.push_back(str_token(src, c.sep));
            walked.emplace_back(t.next());
            EXPECT_EQ(std::string(t.rest()), src) << c.text;
        }
        EXPECT_TRUE(t.empty()) << c.text;
        EXPECT_EQ(walked, taken) << c.text;
        // The count and each numbered field must also agree with the fields taken.
        EXPECT_EQ(token_count(c.text, c.sep), int(taken.size())) << c.text;
        for (size_t n = 0; n < taken.size(); ++n) EXPECT_EQ(token_n(c.text, c.sep, int(n + 1)), taken[n]);
    }
}

TEST(Tokenizer, FileNames)
{
    // The extension starts at the last dot, even a dot in a directory name.
    EXPECT_EQ(file_ext("/my.dir/file"), ".dir/file");
    EXPECT_EQ(file_ext("readme"), "");
    EXPECT_EQ(file_strip_ext("a.b.wp"), "a.b");
    EXPECT_EQ(file_strip_ext("readme"), "readme");
    EXPECT_EQ(file_name("/data/a.wp"), "a.wp");
    EXPECT_EQ(file_name("a.wp"), "a.wp");
    EXPECT_EQ(file_dir("/data/a.wp"), "/data");
    EXPECT_EQ(file_dir("/a.wp"), "/");
    std::string cur = std::filesystem::current_path().string();
    // A relative name's directory is resolved against the current directory.
    EXPECT_EQ(file_dir("a.wp"), cur);
    EXPECT_EQ(file_dir("sub/a.wp"), cur + "/sub");
    EXPECT_EQ(file_join("/data", "a.wp"), "/data/a.wp");
    EXPECT_EQ(file_join("/", "a.wp"), "/a.wp");
    EXPECT_EQ(file_join("", "a.wp"), "a.wp");
    // Joining with an absolute name gives that name unchanged.
    EXPECT_EQ(file_join("/data", "/x/y.wp"), "/x/y.wp");
}

TEST(Tokenizer, PadLeftAndNul)
{
    EXPECT_EQ(pad_left(7, 3), "  7");
    // A text longer than the width is kept whole, not cut.
    EXPECT_EQ(pad_left("abcd", 2), "abcd");
    EXPECT_EQ(pad_left(2.5, 5), "  2.5");
    EXPECT_EQ(pad_left(-3, 2), "-3");
    // The length 5 keeps the embedded NUL, so the cut stops at it.
    EXPECT_EQ(str_cut_nul(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(str_cut_nul("abc"), "abc");
}
