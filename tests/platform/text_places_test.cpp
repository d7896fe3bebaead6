// The one rule by which a text's "#" places take their arguments, for the language file's texts
// and the platform's own alike.
#include "platform/text_places.h"
#include "platform/ui.h"

#include <gtest/gtest.h>

TEST(TextPlaces, EachArgumentFillsTheNextPlaceOfTheTextItself)
{
    const struct {
        const char* text;
        std::vector<std::string> args;
        const char* filled;
        bool left;
    } cases[] = {
        {"Port # (#): #", {"COM3", "/dev/ttyS2", "busy"}, "Port COM3 (/dev/ttyS2): busy", false},
        {"Datei # und #", {"a#b.wpt", "c"}, "Datei a#b.wpt und c", false},   // a "#" of a name is no place
        {"Der Track # wurde gelesen.", {""}, "Der Track wurde gelesen.", false},
        {"Gelesen: #.", {""}, "Gelesen:.", false},
        {"# neu", {""}, "neu", false},
        {"# von #", {"1"}, "1 von #", true},
        {"ohne Platz", {"x"}, "ohne Platz", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string t = c.text;
        EXPECT_EQ(platform::fill_places(t, c.args), c.left);
        EXPECT_EQ(t, c.filled);
    }
}

// The platform's own texts follow the same rule: an empty argument leaves no doubled blank.
TEST(TextPlaces, ThePlatformsTextsTakeTheSameRule)
{
    const auto keep = platform::numbered_text;
    platform::numbered_text = nullptr;
    EXPECT_EQ(platform::numbered_text_or(9470, "the device cannot be used (#)", {"E5"}),
              "the device cannot be used (E5)");
    EXPECT_EQ(platform::numbered_text_or(9461, "The port # (#) cannot be opened: #", {"COM3", "a#b", ""}),
              "The port COM3 (a#b) cannot be opened:");
    platform::numbered_text = keep;
}
