// The list box's text order for Windows-1252 text.
#include "platform/collate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using platform::list_sort_key;
using platform::list_text_less;

namespace {

// The texts in the order the list must give them (Windows-1252 bytes: \xC4 Ä, \xE4 ä, \xD6 Ö,
// \xF6 ö, \xDC Ü, \xFC ü, \xDF ß, \xE9 é, \xE8 è, \xC7 Ç, \xB7 middle dot).
const std::vector<std::string> ordered = {
    "",
    " blank first",   // the blank before everything printed
    "!Bang",
    "* ZAUN",   // the marked-to-top prefixes: "* " before the middle dot
    "-12",
    "_X",   // punctuation before digits and letters
    "\xB7 APFEL",
    "007",
    "1",
    "10",
    "2",
    "a",
    "A",
    "\xE4",   // a, A, ä, Ä: the accent counts after the letter, the case after that
    "\xC4",
    "\xC4RGER",   // ÄRGER with the A words, before ZAUN
    "Arm",
    "\xC7"
    "a va",      // Ça va with C
    "Caf\xE8",   // Cafe with grave, then CAFE with acute: each accent its own mark,
    "CAF\xC9",   // in byte order
    "Cafe x",
    "Masse",
    "Ma\xDF"
    "e",   // Maße as Masse, after it
    "MASSE2",
    "\xD6L",   // ÖL with O
    "Ol\xE9",
    "\xFC"
    "ber",   // über with u
    "Uhr",
    "zebra",
    "ZEBRA",
    "zebras",
};

}   // namespace

TEST(ListOrder, Windows1252TextsSortAsTheirReadersExpect)
{
    for (size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_TRUE(list_text_less(ordered[i], ordered[i + 1]))
            << "'" << ordered[i] << "' before '" << ordered[i + 1] << "'";
        EXPECT_FALSE(list_text_less(ordered[i + 1], ordered[i])) << ordered[i + 1];
    }
    // A shuffled copy sorts back into that order.
    std::vector<std::string> v = ordered;
    std::shuffle(v.begin(), v.end(), std::mt19937(7));
    std::sort(v.begin(), v.end(), list_text_less);
    EXPECT_EQ(v, ordered);
}

TEST(ListOrder, OnlyEqualTextsCompareEqual)
{
    // every byte value once: no two different texts of one byte share a key
    std::vector<std::string> keys;
    for (int b = 0; b < 256; ++b) keys.push_back(list_sort_key(std::string(1, char(b))));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
    EXPECT_EQ(list_sort_key("Stra\xDF"
                            "e"),
              list_sort_key("Stra\xDF"
                            "e"));
    EXPECT_NE(list_sort_key("Strasse"), list_sort_key("Stra\xDF"
                                                      "e"));
}

TEST(ListOrder, NumberColumnsPaddedWithBlanksOrderAsNumbers)
{
    // right-aligned numbers as the sort keys write them, with and without a sign or decimals
    const std::vector<std::string> ordered_numbers = {"   0.5", "   9.9", "  10.0", "  99.5", " 100.0", "1000.0"};
    for (size_t i = 0; i + 1 < ordered_numbers.size(); ++i)
        EXPECT_TRUE(list_text_less(ordered_numbers[i] + " Z", ordered_numbers[i + 1] + " A")) << ordered_numbers[i];
}
