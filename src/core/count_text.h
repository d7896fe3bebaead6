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

// The texts with one count (the singular follows its count; a second count in the text, where
// there is one, reads the same for every count).
inline constexpr std::array<int, 4> wp_copied_texts{920, 921};
inline constexpr std::array<int, 4> sort_cancelled_texts{2190, 2191};
inline constexpr std::array<int, 4> wp_sorted_texts{2200, 2201};
inline constexpr std::array<int, 4> track_read_texts{2410, 2411};
inline constexpr std::array<int, 4> track_written_texts{2490, 2491};
inline constexpr std::array<int, 4> wp_written_texts{2570, 2571};
inline constexpr std::array<int, 4> packets_receiving_texts{2660, 2661};
inline constexpr std::array<int, 4> routes_received_texts{2740, 2741};
inline constexpr std::array<int, 4> routes_sending_texts{2790, 2791};
inline constexpr std::array<int, 4> routes_sent_texts{2810, 2811};
inline constexpr std::array<int, 4> trackpoints_sent_texts{2830, 2831};
inline constexpr std::array<int, 4> wp_receiving_texts{2840, 2841};
inline constexpr std::array<int, 4> trackpoints_sending_texts{2860, 2861};
inline constexpr std::array<int, 4> prox_receiving_texts{2890, 2891};
inline constexpr std::array<int, 4> prox_keep_texts{2900, 2901};
inline constexpr std::array<int, 4> prox_sending_texts{2930, 2931};
inline constexpr std::array<int, 4> wp_sending_texts{2960, 2961};
inline constexpr std::array<int, 4> wp_sent_broken_texts{2970, 2971};
inline constexpr std::array<int, 4> unit_holds_more_texts{2980, 2982};
inline constexpr std::array<int, 4> unit_holds_texts{2981, 2983};
inline constexpr std::array<int, 4> search_hits_texts{4070, 4071};
inline constexpr std::array<int, 4> points_deleted_texts{4810, 4811};
inline constexpr std::array<int, 4> pauses_removed_texts{4820, 4821};
inline constexpr std::array<int, 4> pages_printed_texts{2655, 8900};
inline constexpr std::array<int, 4> wp_confirmed_broken_texts{9100, 9104};
inline constexpr std::array<int, 4> comments_cut_texts{9101, 9105};
inline constexpr std::array<int, 4> wp_sent_confirmed_texts{9113, 9106};
inline constexpr std::array<int, 4> no_fix_left_out_texts{9120, 9121};
inline constexpr std::array<int, 4> utf8_lines_texts{2541, 2542};
inline constexpr std::array<int, 4> unknown_chars_texts{2537, 2538};
inline constexpr std::array<int, 4> bad_lines_texts{2535, 2536};
inline constexpr std::array<int, 4> short_records_texts{9140, 9141};
inline constexpr std::array<int, 4> no_symbol_lines_texts{1795, 1797};
inline constexpr std::array<int, 4> more_routes_cut_texts{9301, 9304};

// A file writer's notices of what the file does not hold as the list does (the first count is
// what they are about; the format's name and the file follow it).
inline constexpr std::array<int, 4> tp_beyond_pole_texts{9150, 9900};
inline constexpr std::array<int, 4> wp_no_utm_zone_texts{9310, 9901};
inline constexpr std::array<int, 4> wp_chars_changed_texts{9350, 9902};
inline constexpr std::array<int, 4> rp_not_tied_texts{9351, 9903};
inline constexpr std::array<int, 4> rp_outside_grid_texts{9352, 9904};
inline constexpr std::array<int, 4> wp_name_repeated_texts{9353, 9905};
inline constexpr std::array<int, 4> rp_route_copy_texts{9354, 9906};
inline constexpr std::array<int, 4> wp_text_holds_position_texts{9370, 9907};
inline constexpr std::array<int, 4> tp_text_holds_position_texts{9371, 9908};
inline constexpr std::array<int, 4> wp_outside_grid_texts{9400, 9909};
inline constexpr std::array<int, 4> tp_outside_grid_texts{9401, 9910};
inline constexpr std::array<int, 4> wp_other_zone_texts{9402, 9911};
inline constexpr std::array<int, 4> wp_printed_no_pos_texts{9610, 9912};
inline constexpr std::array<int, 4> rp_printed_no_pos_texts{9611, 9913};

// Every text with a count, each in its forms (the language file holds them all; a text shown
// with a count goes through `count_text` with one of these).
inline constexpr std::array<std::array<int, 4>, 50> all_count_texts{
    wp_rou_read_texts,      wp_rou_written_texts,  wp_copied_texts,         sort_cancelled_texts,
    wp_sorted_texts,        track_read_texts,      track_written_texts,     wp_written_texts,
    packets_receiving_texts, routes_received_texts, routes_sending_texts,   routes_sent_texts,
    trackpoints_sent_texts, wp_receiving_texts,    trackpoints_sending_texts, prox_receiving_texts,
    prox_keep_texts,        prox_sending_texts,    wp_sending_texts,        wp_sent_broken_texts,
    unit_holds_more_texts,  unit_holds_texts,      search_hits_texts,       points_deleted_texts,
    pauses_removed_texts,   pages_printed_texts,   wp_confirmed_broken_texts, comments_cut_texts,
    wp_sent_confirmed_texts, no_fix_left_out_texts, utf8_lines_texts,       unknown_chars_texts,
    bad_lines_texts,        no_symbol_lines_texts, more_routes_cut_texts,   tp_beyond_pole_texts,
    wp_no_utm_zone_texts,   wp_chars_changed_texts, rp_not_tied_texts,      rp_outside_grid_texts,
    wp_name_repeated_texts, rp_route_copy_texts,   wp_text_holds_position_texts, tp_text_holds_position_texts,
    wp_outside_grid_texts,  tp_outside_grid_texts, wp_other_zone_texts,     wp_printed_no_pos_texts,
    rp_printed_no_pos_texts, short_records_texts};

}   // namespace core
