// The singular and plural forms of numbered texts with counts.
#pragma once

#include <array>

namespace core {

// Texts with counts come in forms: a count of exactly 1 takes its singular form, every other
// count (0 too) the plural. `forms` are the text numbers for each set of counts that are 1: the
// first count adds 1 to the place, the second 2, the third 4 (all plural; the first count 1; the
// second; both; the third; ...). A text with one count gives only its first two. The counts are
// those a word of the text follows: in "# of # records" that is the second one alone.
using count_forms = std::array<int, 8>;

constexpr int count_text(const count_forms& forms, long long n1, long long n2 = 0, long long n3 = 0)
{
    return forms[(n1 == 1 ? 1 : 0) + (n2 == 1 ? 2 : 0) + (n3 == 1 ? 4 : 0)];
}

// "# waypoints and # routes read" and "... written" in their four forms.
inline constexpr count_forms wp_rou_read_texts{2530, 2531, 2532, 2533};
inline constexpr count_forms wp_rou_written_texts{2580, 2581, 2582, 2583};

// The texts with one count (the singular follows its count; a second count in the text, where
// there is one, reads the same for every count).
inline constexpr count_forms wp_copied_texts{920, 921};
inline constexpr count_forms sort_cancelled_texts{2190, 2191};
inline constexpr count_forms wp_sorted_texts{2200, 2201};
inline constexpr count_forms track_read_texts{2410, 2411};
inline constexpr count_forms track_written_texts{2490, 2491};
inline constexpr count_forms wp_written_texts{2570, 2571};
inline constexpr count_forms packets_receiving_texts{2660, 2661};
inline constexpr count_forms routes_received_texts{2740, 2741};
inline constexpr count_forms routes_sending_texts{2790, 2791};
inline constexpr count_forms routes_sent_texts{2810, 2811};
inline constexpr count_forms trackpoints_sent_texts{2830, 2831};
inline constexpr count_forms wp_receiving_texts{2840, 2841};
inline constexpr count_forms trackpoints_sending_texts{2860, 2861};
inline constexpr count_forms prox_receiving_texts{2890, 2891};
inline constexpr count_forms prox_keep_texts{2900, 2901};
inline constexpr count_forms prox_sending_texts{2930, 2931};
inline constexpr count_forms wp_sending_texts{2960, 2961};
inline constexpr count_forms wp_sent_broken_texts{2970, 2971};
inline constexpr count_forms unit_holds_more_texts{2980, 2982};
inline constexpr count_forms unit_holds_texts{2981, 2983};
inline constexpr count_forms search_hits_texts{4070, 4071};
inline constexpr count_forms points_deleted_texts{4810, 4811};
inline constexpr count_forms pauses_removed_texts{4820, 4821};
inline constexpr count_forms wp_confirmed_broken_texts{9100, 9104};
inline constexpr count_forms comments_cut_texts{9101, 9105};
inline constexpr count_forms wp_sent_confirmed_texts{9113, 9106};
inline constexpr count_forms no_fix_left_out_texts{9120, 9121};
inline constexpr count_forms utf8_lines_texts{2541, 2542};
inline constexpr count_forms unknown_chars_texts{2537, 2538};
inline constexpr count_forms bad_lines_texts{2535, 2536};
inline constexpr count_forms short_records_texts{9140, 9141};
inline constexpr count_forms no_symbol_lines_texts{1795, 1797};
inline constexpr count_forms more_routes_cut_texts{9301, 9304};
inline constexpr count_forms prox_sent_cancelled_texts{9948, 9949};

inline constexpr count_forms end_lost_records_texts{9115, 9920};
inline constexpr count_forms end_lost_prox_texts{9116, 9921};
inline constexpr count_forms unit_routes_only_texts{3880, 9922};
inline constexpr count_forms points_too_many_texts{1720, 9923};
inline constexpr count_forms route_cut_after_texts{2527, 9927};     // the file, the route; the points
inline constexpr count_forms whole_track_texts{4420, 9928};
inline constexpr count_forms page_wp_printing_texts{2620, 9929};    // the page; the waypoints
inline constexpr count_forms page_rou_printing_texts{2621, 9930};   // the page; the routes
inline constexpr count_forms file_wp_taken_full_texts{9303, 9942};  // the table's size; the waypoints
inline constexpr count_forms wp_taken_full_texts{9457, 9943};       // the table's size; the waypoints

// "# of # records": the word follows the whole count, the second number.
inline constexpr count_forms records_received_of_texts{9110, 9937};
inline constexpr count_forms records_confirmed_of_texts{9111, 9938};
inline constexpr count_forms end_unconfirmed_of_texts{9114, 9939};
// "# of # proximity waypoints": the word follows the whole count, the second number.
inline constexpr count_forms prox_confirmed_of_texts{9130, 9946};
inline constexpr count_forms prox_received_of_texts{9135, 9947};

// The texts whose words follow more than one count.
// The file; the waypoints, the routes kept before its damage.
inline constexpr count_forms read_stop_kept_texts{2525, 9924, 9925, 9926};
// The records confirmed, the whole: "# of # records confirmed; the receiver may hold the first #
// of them" (a first record confirmed of a whole of one is that one).
inline constexpr count_forms records_may_hold_texts{9102, 9944, 9940, 9940};
// ... "or one more": an answer still awaited (of a whole of one, none was confirmed).
inline constexpr count_forms records_may_hold_pending_texts{9103, 9945, 9941, 9941};
// The pages, the waypoints, the routes printed.
inline constexpr count_forms list_printed_texts{2655, 8900, 9931, 9932, 9933, 9934, 9935, 9936};

// A file writer's notices of what the file does not hold as the list does (the first count is
// what they are about; the format's name and the file follow it).
inline constexpr count_forms tp_beyond_pole_texts{9150, 9900};
inline constexpr count_forms wp_no_utm_zone_texts{9310, 9901};
inline constexpr count_forms wp_chars_changed_texts{9350, 9902};
inline constexpr count_forms rp_not_tied_texts{9351, 9903};
inline constexpr count_forms rp_outside_grid_texts{9352, 9904};
inline constexpr count_forms wp_name_repeated_texts{9353, 9905};
inline constexpr count_forms rp_route_copy_texts{9354, 9906};
inline constexpr count_forms wp_text_holds_position_texts{9370, 9907};
inline constexpr count_forms tp_text_holds_position_texts{9371, 9908};
inline constexpr count_forms wp_outside_grid_texts{9400, 9909};
inline constexpr count_forms tp_outside_grid_texts{9401, 9910};
inline constexpr count_forms wp_other_zone_texts{9402, 9911};
inline constexpr count_forms wp_printed_no_pos_texts{9610, 9912};
inline constexpr count_forms rp_printed_no_pos_texts{9611, 9913};

// Every text with a count, each in its forms (the language file holds them all; a text shown
// with a count goes through `count_text` with one of these).
inline constexpr std::array<count_forms, 69> all_count_texts{
    wp_rou_read_texts,      wp_rou_written_texts,  wp_copied_texts,         sort_cancelled_texts,
    wp_sorted_texts,        track_read_texts,      track_written_texts,     wp_written_texts,
    packets_receiving_texts, routes_received_texts, routes_sending_texts,   routes_sent_texts,
    trackpoints_sent_texts, wp_receiving_texts,    trackpoints_sending_texts, prox_receiving_texts,
    prox_keep_texts,        prox_sending_texts,    wp_sending_texts,        wp_sent_broken_texts,
    unit_holds_more_texts,  unit_holds_texts,      search_hits_texts,       points_deleted_texts,
    pauses_removed_texts,   list_printed_texts,   wp_confirmed_broken_texts, comments_cut_texts,
    wp_sent_confirmed_texts, no_fix_left_out_texts, utf8_lines_texts,       unknown_chars_texts,
    bad_lines_texts,        no_symbol_lines_texts, more_routes_cut_texts,   tp_beyond_pole_texts,
    wp_no_utm_zone_texts,   wp_chars_changed_texts, rp_not_tied_texts,      rp_outside_grid_texts,
    wp_name_repeated_texts, rp_route_copy_texts,   wp_text_holds_position_texts, tp_text_holds_position_texts,
    wp_outside_grid_texts,  tp_outside_grid_texts, wp_other_zone_texts,     wp_printed_no_pos_texts,
    rp_printed_no_pos_texts, short_records_texts,  end_lost_records_texts,  end_lost_prox_texts,
    unit_routes_only_texts, points_too_many_texts, route_cut_after_texts,   whole_track_texts,
    page_wp_printing_texts, page_rou_printing_texts, file_wp_taken_full_texts, wp_taken_full_texts,
    records_received_of_texts, records_confirmed_of_texts, end_unconfirmed_of_texts, records_may_hold_texts,
    records_may_hold_pending_texts, read_stop_kept_texts, prox_confirmed_of_texts, prox_received_of_texts,
    prox_sent_cancelled_texts};

}   // namespace core
