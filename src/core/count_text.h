// The singular and plural forms of numbered texts with counts.
#pragma once

#include <array>

namespace core {

// Texts with counts come in forms: a count of exactly 1 takes its singular form, every other
// count (0 too) the plural. `forms` are the text numbers for: all counts plural; the first count
// 1; the second count 1; both 1 (a text with one count gives only its first two).
constexpr int count_text(const std::array<int, 4>& forms, long long n1, long long n2 = 0)
{
    return forms[(n1 == 1 ? 1 : 0) + (n2 == 1 ? 2 : 0)];
}

// "# waypoints and # routes read" and "... written" in their four forms.
inline constexpr std::array<int, 4> wp_rou_read_texts{2530, 2531, 2532, 2533};
inline constexpr std::array<int, 4> wp_rou_written_texts{2580, 2581, 2582, 2583};

}   // namespace core
