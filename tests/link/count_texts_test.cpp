// The texts with counts read right for one and for more, in both languages, and every count text
// the program shows is picked by its count.
#include "core/count_text.h"
#include "core/globals.h"
#include "core/lang.h"
#include "support/progdir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <cctype>
#include <set>

namespace {

// One row of the table below: the forms of a count text, its other arguments, the count n, and the
// German and English texts expected. shown() lays the arguments out as before, then n, then after,
// and passes only the first three on. For example, read_stop_kept_texts with before {"a.wp"}, n 2
// and after {1} gives the arguments "a.wp", 2, 1.
struct CountCase {
    // The text numbers of one count text: count_text picks one of them from the counts. The first
    // number also names the row in the trace of a failure.
    core::count_forms forms;
    std::vector<core::TextArg> before;   // arguments ahead of the count (the unit's name)
    std::vector<core::TextArg> after;    // arguments after the count
    // The count that picks the form. It is also placed right after `before`, as the argument the
    // text shows where it names the count.
    long long n;
    // The text expected with lang_akt 0. `en` is the one expected with lang_akt 1.
    const char* de;
    const char* en;
    // They stay 0 for texts with a single count and go to count_text unchanged. For example, the
    // list_printed_texts row with after {1, 2}, n 1, n2 1 and n3 2 reads "1 page,1 waypoint,2
    // routes".
    long long n2 = 0, n3 = 0;   // the further counts the words follow (also given in `after`)
};

// Builds the text of one row in one language. It sets the global lang_akt, which stays set after
// the return, so callers set it back. The text number comes from count_text(forms, n, n2, n3). For
// example, records_received_of_texts with before {0} and n 1 passes 0 and 1 and reads "0 of 1
// record received": the word follows the whole count n.
std::string shown(const CountCase& c, int lang)
{
    core::lang_akt = lang;
    std::vector<core::TextArg> a = c.before;
    // The count goes in after `before`, so in packets_receiving_texts "eTrex" is the first
    // argument and the count the second: "eTrex: receiving 2 packets".
    a.emplace_back(c.n);
    a.insert(a.end(), c.after.begin(), c.after.end());
    // A default-built argument fills each of the three slots the row leaves empty, so texts with
    // fewer placeholders go through the same call.
    const core::TextArg none;
    // Arguments past the third are not passed on; every row of the table has at most three.
    return core::lang_text(core::count_text(c.forms, c.n, c.n2, c.n3), a.size() > 0 ? a[0] : none, a.size() > 1 ? a[1] : none,
                           a.size() > 2 ? a[2] : none);
}

}   // namespace

// The language file's texts as the program shows them, for a count of 1 and of 2 (the count picks
// the text; the texts below are written out by hand).
TEST(CountTexts, EveryCountTextReadsRightForOneAndForTwo)
{
    // The program directory is set up first and the language state reset after it, both before any
    // lang_text call below.
    test::ProgramDir dir;
    core::lang_reset();
    // Each count text appears with a count of 1 and of 2, so the form for one and the form for
    // more are both checked. list_printed_texts runs all eight mixes of 1 and 2 over its three
    // counts, and records_may_hold_pending_texts also has a row with a count of 0.
    const CountCase cases[] = {
        {core::wp_copied_texts, {}, {}, 1, "1 Waypoint kopiert.", "1 waypoint copied."},
        {core::wp_copied_texts, {}, {}, 2, "2 Waypoints kopiert.", "2 waypoints copied."},
        {core::sort_cancelled_texts, {}, {}, 1, "Abgebrochen: 1 Waypoint, die \xfc" "brigen nur mit Namen",
         "Cancelled: 1 waypoint, the others with their names only"},
        {core::sort_cancelled_texts, {}, {}, 2, "Abgebrochen: 2 Waypoints, die \xfc" "brigen nur mit Namen",
         "Cancelled: 2 waypoints, the others with their names only"},
        {core::wp_sorted_texts, {}, {}, 1, "1 Waypoint sortiert", "1 waypoint sorted"},
        {core::wp_sorted_texts, {}, {}, 2, "2 Waypoints sortiert", "2 waypoints sorted"},
        {core::track_read_texts, {}, {}, 1, "1 Trackpunkt gelesen", "1 track point read"},
        {core::track_read_texts, {}, {}, 2, "2 Trackpunkte gelesen", "2 track points read"},
        {core::track_written_texts, {}, {}, 1, "1 Trackpunkt geschrieben", "1 track point written"},
        {core::track_written_texts, {}, {}, 2, "2 Trackpunkte geschrieben", "2 track points written"},
        {core::wp_written_texts, {}, {}, 1, "1 Wegpunkt geschrieben", "1 waypoint written"},
        {core::wp_written_texts, {}, {}, 2, "2 Wegpunkte geschrieben", "2 waypoints written"},
        {core::packets_receiving_texts, {"eTrex"}, {}, 1, "eTrex: 1 Paket wird empfangen", "eTrex: receiving 1 packet"},
        {core::packets_receiving_texts, {"eTrex"}, {}, 2, "eTrex: 2 Pakete werden empfangen",
         "eTrex: receiving 2 packets"},
        {core::routes_received_texts, {}, {}, 1, "1 Route empfangen.", "1 route received."},
        {core::routes_received_texts, {}, {}, 2, "2 Routen empfangen.", "2 routes received."},
        {core::routes_sending_texts, {"eTrex"}, {}, 1, "eTrex: 1 Route wird gesendet", "eTrex: sending 1 route"},
        {core::routes_sending_texts, {"eTrex"}, {}, 2, "eTrex: 2 Routen werden gesendet", "eTrex: sending 2 routes"},
        {core::routes_sent_texts, {}, {}, 1, "1 Route gesendet.", "1 route sent."},
        {core::routes_sent_texts, {}, {}, 2, "2 Routen gesendet.", "2 routes sent."},
        {core::trackpoints_sent_texts, {}, {}, 1, "1 Trackpunkt gesendet", "1 track point sent"},
        {core::trackpoints_sent_texts, {}, {}, 2, "2 Trackpunkte gesendet", "2 track points sent"},
        {core::wp_receiving_texts, {"eTrex"}, {}, 1, "eTrex: 1 Waypoint wird empfangen", "eTrex: receiving 1 waypoint"},
        {core::wp_receiving_texts, {"eTrex"}, {}, 2, "eTrex: 2 Waypoints werden empfangen",
         "eTrex: receiving 2 waypoints"},
        {core::trackpoints_sending_texts, {"eTrex"}, {}, 1, "eTrex: 1 Trackpunkt wird gesendet",
         "eTrex: sending 1 track point"},
        {core::trackpoints_sending_texts, {"eTrex"}, {}, 2, "eTrex: 2 Trackpunkte werden gesendet",
         "eTrex: sending 2 track points"},
        {core::prox_receiving_texts, {}, {}, 1, "1 Ann\xe4herungs-Waypoint wird empfangen",
         "Receiving 1 proximity waypoint"},
        {core::prox_receiving_texts, {}, {}, 2, "2 Ann\xe4herungs-Waypoints werden empfangen",
         "Receiving 2 proximity waypoints"},
        {core::prox_keep_texts, {}, {}, 1, "1 Ann\xe4herungs-Waypoint empfangen. \xdc" "bernehmen?",
         "1 proximity waypoint received. Keep it?"},
        {core::prox_keep_texts, {}, {}, 2, "2 Ann\xe4herungs-Waypoints empfangen. \xdc" "bernehmen?",
         "2 proximity waypoints received. Keep them?"},
        {core::prox_sending_texts, {"eTrex"}, {}, 1, "eTrex: 1 Ann\xe4herungs-Waypoint wird gesendet",
         "eTrex: sending 1 proximity waypoint"},
        {core::prox_sending_texts, {"eTrex"}, {}, 2, "eTrex: 2 Ann\xe4herungs-Waypoints werden gesendet",
         "eTrex: sending 2 proximity waypoints"},
        {core::wp_sending_texts, {"eTrex"}, {}, 1, "eTrex: 1 Waypoint wird gesendet", "eTrex: sending 1 waypoint"},
        {core::wp_sending_texts, {"eTrex"}, {}, 2, "eTrex: 2 Waypoints werden gesendet", "eTrex: sending 2 waypoints"},
        {core::wp_sent_broken_texts, {}, {}, 1, "\xdc" "bertragung abgebrochen: 1 Waypoint gesendet.",
         "Transfer broken off: 1 waypoint sent."},
        {core::wp_sent_broken_texts, {}, {}, 2, "\xdc" "bertragung abgebrochen: 2 Waypoints gesendet.",
         "Transfer broken off: 2 waypoints sent."},
        {core::unit_holds_more_texts, {}, {1}, 1, "Der Empf\xe4nger hat jetzt 1 Waypoint (1 mehr).",
         "The receiver now holds 1 waypoint (1 more)."},
        {core::unit_holds_more_texts, {}, {1}, 2, "Der Empf\xe4nger hat jetzt 2 Waypoints (1 mehr).",
         "The receiver now holds 2 waypoints (1 more)."},
        {core::unit_holds_texts, {}, {}, 1, "Der Empf\xe4nger hat jetzt 1 Waypoint.", "The receiver now holds 1 waypoint."},
        {core::unit_holds_texts, {}, {}, 2, "Der Empf\xe4nger hat jetzt 2 Waypoints.",
         "The receiver now holds 2 waypoints."},
        {core::points_deleted_texts, {}, {}, 1, "1 Punkt wurde gel\xf6scht.", "1 point was deleted."},
        {core::points_deleted_texts, {}, {}, 2, "2 Punkte wurden gel\xf6scht.", "2 points were deleted."},
        {core::pauses_removed_texts, {}, {}, 1, "1 Pause wurde entfernt.", "1 pause was removed."},
        {core::pauses_removed_texts, {}, {}, 2, "2 Pausen wurden entfernt.", "2 pauses were removed."},
        {core::wp_confirmed_broken_texts, {}, {}, 1,
         "\xdc" "bertragung abgebrochen: 1 Waypoint best\xe4tigt, ein weiterer ist vielleicht gespeichert.",
         "Transfer broken off: 1 waypoint confirmed, one more may have been stored."},
        {core::wp_confirmed_broken_texts, {}, {}, 2,
         "\xdc" "bertragung abgebrochen: 2 Waypoints best\xe4tigt, ein weiterer ist vielleicht gespeichert.",
         "Transfer broken off: 2 waypoints confirmed, one more may have been stored."},
        {core::comments_cut_texts, {}, {}, 1, "1 Kommentar gek\xfcrzt auf die L\xe4nge, die der Empf\xe4nger speichert.",
         "1 comment cut to the length the receiver stores."},
        {core::comments_cut_texts, {}, {}, 2, "2 Kommentare gek\xfcrzt auf die L\xe4nge, die der Empf\xe4nger speichert.",
         "2 comments cut to the length the receiver stores."},
        {core::wp_sent_confirmed_texts, {}, {}, 1, "1 Waypoint gesendet und best\xe4tigt.",
         "1 waypoint sent and confirmed."},
        {core::wp_sent_confirmed_texts, {}, {}, 2, "2 Waypoints gesendet und best\xe4tigt.",
         "2 waypoints sent and confirmed."},
        {core::no_fix_left_out_texts, {}, {}, 1, "1 Punkt ohne Positionsbestimmung ausgelassen.",
         "1 point without a position fix left out."},
        {core::no_fix_left_out_texts, {}, {}, 2, "2 Punkte ohne Positionsbestimmung ausgelassen.",
         "2 points without a position fix left out."},
        {core::no_symbol_lines_texts, {}, {"S.INI"}, 1,
         "1 Zeile der Datei S.INI enth\xe4lt kein Symbol und wurde \xfc" "bersprungen.",
         "1 line of the file S.INI holds no symbol and was skipped."},
        {core::no_symbol_lines_texts, {}, {"S.INI"}, 2,
         "2 Zeilen der Datei S.INI enthalten kein Symbol und wurden \xfc" "bersprungen.",
         "2 lines of the file S.INI hold no symbol and were skipped."},
        {core::more_routes_cut_texts, {}, {}, 1, "1 weitere Route wurde ebenso gek\xfcrzt.",
         "1 more route was cut short in the same way."},
        {core::more_routes_cut_texts, {}, {}, 2, "2 weitere Routen wurden ebenso gek\xfcrzt.",
         "2 more routes were cut short in the same way."},
        {core::tp_beyond_pole_texts, {}, {"t.t"}, 1,
         "1 Trackpunkt hat keine m\xf6gliche Position (Breite jenseits von 90\xb0) und wurde nicht geschrieben. Die "
         "Datei t.t enth\xe4lt alle anderen.",
         "1 track point has no possible position (latitude beyond 90\xb0) and was not written. The file t.t holds all "
         "the others."},
        {core::tp_beyond_pole_texts, {}, {"t.t"}, 2,
         "2 Trackpunkte haben keine m\xf6gliche Position (Breite jenseits von 90\xb0) und wurden nicht geschrieben. Die "
         "Datei t.t enth\xe4lt alle anderen.",
         "2 track points have no possible position (latitude beyond 90\xb0) and were not written. The file t.t holds "
         "all the others."},
        {core::wp_printed_no_pos_texts, {}, {"MGRS"}, 1,
         "1 Waypoint liegt au\xdf" "erhalb des Gebiets des Positionsformats \"MGRS\": seine Positionsspalten blieben leer.",
         "1 waypoint lies outside the area of the position format \"MGRS\": its position columns were left empty."},
        {core::wp_printed_no_pos_texts, {}, {"MGRS"}, 2,
         "2 Waypoints liegen au\xdf" "erhalb des Gebiets des Positionsformats \"MGRS\": ihre Positionsspalten blieben leer.",
         "2 waypoints lie outside the area of the position format \"MGRS\": their position columns were left empty."},
        {core::rp_printed_no_pos_texts, {}, {"MGRS"}, 1,
         "1 Routenpunkt liegt au\xdf" "erhalb des Gebiets des Positionsformats \"MGRS\": er wurde ohne Position gedruckt.",
         "1 route point lies outside the area of the position format \"MGRS\": it was printed without a position."},
        {core::rp_printed_no_pos_texts, {}, {"MGRS"}, 2,
         "2 Routenpunkte liegen au\xdf" "erhalb des Gebiets des Positionsformats \"MGRS\": sie wurden ohne Position "
         "gedruckt.",
         "2 route points lie outside the area of the position format \"MGRS\": they were printed without a position."},
        // the pages, the waypoints and the routes printed: each count picks its word
        {core::list_printed_texts, {}, {1, 1}, 1, "Gedruckt:1 Seite,1 Waypoint,1 Route", "Printed:1 page,1 waypoint,1 route", 1, 1},
        {core::list_printed_texts, {}, {1, 2}, 1, "Gedruckt:1 Seite,1 Waypoint,2 Routen", "Printed:1 page,1 waypoint,2 routes", 1, 2},
        {core::list_printed_texts, {}, {2, 1}, 1, "Gedruckt:1 Seite,2 Waypoints,1 Route", "Printed:1 page,2 waypoints,1 route", 2, 1},
        {core::list_printed_texts, {}, {2, 2}, 1, "Gedruckt:1 Seite,2 Waypoints,2 Routen", "Printed:1 page,2 waypoints,2 routes", 2, 2},
        {core::list_printed_texts, {}, {1, 1}, 2, "Gedruckt:2 Seiten,1 Waypoint,1 Route", "Printed:2 pages,1 waypoint,1 route", 1, 1},
        {core::list_printed_texts, {}, {1, 2}, 2, "Gedruckt:2 Seiten,1 Waypoint,2 Routen", "Printed:2 pages,1 waypoint,2 routes", 1, 2},
        {core::list_printed_texts, {}, {2, 1}, 2, "Gedruckt:2 Seiten,2 Waypoints,1 Route", "Printed:2 pages,2 waypoints,1 route", 2, 1},
        {core::list_printed_texts, {}, {2, 2}, 2, "Gedruckt:2 Seiten,2 Waypoints,2 Routen", "Printed:2 pages,2 waypoints,2 routes", 2, 2},
        {core::end_lost_records_texts, {}, {}, 1,
         "1 Datensatz empfangen; das Ende der \xdc" "bertragung kam nicht an (nicht best\xe4tigt).",
         "1 record received; the end of the transfer did not arrive (not confirmed)."},
        {core::end_lost_records_texts, {}, {}, 2,
         "Alle 2 Datens\xe4tze empfangen; das Ende der \xdc" "bertragung kam nicht an (nicht best\xe4tigt).",
         "All 2 records received; the end of the transfer did not arrive (not confirmed)."},
        {core::end_lost_prox_texts, {}, {}, 1,
         "1 Ann\xe4herungs-Waypoint empfangen; das Ende seiner \xdc" "bertragung kam nicht an (nicht best\xe4tigt).",
         "1 proximity waypoint received; the end of its transfer did not arrive (not confirmed)."},
        {core::end_lost_prox_texts, {}, {}, 2,
         "Alle 2 Ann\xe4herungs-Waypoints empfangen; das Ende ihrer \xdc" "bertragung kam nicht an (nicht best\xe4tigt).",
         "All 2 proximity waypoints received; the end of their transfer did not arrive (not confirmed)."},
        {core::unit_routes_only_texts, {}, {}, 1, "Das Ger\xe4t hat nur 1 Route!", "The receiver has only 1 route!"},
        {core::unit_routes_only_texts, {}, {}, 2, "Das Ger\xe4t hat nur 2 Routen!", "The receiver has only 2 routes!"},
        {core::points_too_many_texts, {}, {}, 1, "<1 Punkt zu viel>", "<1 point too many>"},
        {core::points_too_many_texts, {}, {}, 2, "<2 Punkte zu viel>", "<2 points too many>"},
        {core::route_cut_after_texts, {"r.gd", "Open"}, {}, 1,
         "Die Datei r.gd endet mitten in der Route Open (nach 1 Punkt): sie ist wohl abgeschnitten. Was davor stand, "
         "wurde \xfc" "bernommen.",
         "The file r.gd ends inside the route Open (after 1 point): it seems to have been cut short. What stood before "
         "was taken."},
        {core::route_cut_after_texts, {"r.gd", "Open"}, {}, 2,
         "Die Datei r.gd endet mitten in der Route Open (nach 2 Punkten): sie ist wohl abgeschnitten. Was davor stand, "
         "wurde \xfc" "bernommen.",
         "The file r.gd ends inside the route Open (after 2 points): it seems to have been cut short. What stood before "
         "was taken."},
        {core::whole_track_texts, {}, {}, 1, "ganzer Track, 1 Punkt", "whole track, 1 point"},
        {core::whole_track_texts, {}, {}, 2, "ganzer Track, 2 Punkte", "whole track, 2 points"},
        {core::page_wp_printing_texts, {"3"}, {}, 1, "Seite3,1 Waypoint", "Page3,1 waypoint"},
        {core::page_wp_printing_texts, {"3"}, {}, 2, "Seite3,2 Waypoints", "Page3,2 waypoints"},
        {core::page_rou_printing_texts, {"3"}, {}, 1, "Seite3,1 Route", "Page3,1 route"},
        {core::page_rou_printing_texts, {"3"}, {}, 2, "Seite3,2 Routen", "Page3,2 routes"},
        {core::file_wp_taken_full_texts, {1000}, {}, 1,
         "Die Wegpunktliste ist voll (h\xf6" "chstens 1000 Wegpunkte). Aus der Datei wurde 1 Wegpunkt \xfc" "bernommen, "
         "die weiteren nicht.",
         "The waypoint table is full (at most 1000 waypoints). 1 waypoint of the file was taken, no further ones."},
        {core::file_wp_taken_full_texts, {1000}, {}, 2,
         "Die Wegpunktliste ist voll (h\xf6" "chstens 1000 Wegpunkte). Aus der Datei wurden 2 Wegpunkte \xfc" "bernommen, "
         "die weiteren nicht.",
         "The waypoint table is full (at most 1000 waypoints). 2 waypoints of the file were taken, no further ones."},
        {core::wp_taken_full_texts, {1000}, {}, 1,
         "Die Wegpunktliste ist voll (h\xf6" "chstens 1000 Wegpunkte). 1 Wegpunkt wurde \xfc" "bernommen, die weiteren "
         "nicht.",
         "The waypoint table is full (at most 1000 waypoints). 1 waypoint was taken, no further ones."},
        {core::wp_taken_full_texts, {1000}, {}, 2,
         "Die Wegpunktliste ist voll (h\xf6" "chstens 1000 Wegpunkte). 2 Wegpunkte wurden \xfc" "bernommen, die weiteren "
         "nicht.",
         "The waypoint table is full (at most 1000 waypoints). 2 waypoints were taken, no further ones."},
        // "# of # records": the word follows the whole
        {core::records_received_of_texts, {0}, {}, 1, "\xdc" "bertragung unvollst\xe4ndig: 0 von 1 Datensatz empfangen.",
         "Transfer incomplete: 0 of 1 record received."},
        {core::records_received_of_texts, {1}, {}, 2, "\xdc" "bertragung unvollst\xe4ndig: 1 von 2 Datens\xe4tzen empfangen.",
         "Transfer incomplete: 1 of 2 records received."},
        {core::records_confirmed_of_texts, {0}, {}, 1, "\xdc" "bertragung unvollst\xe4ndig: 0 von 1 Datensatz best\xe4tigt.",
         "Transfer incomplete: 0 of 1 record confirmed."},
        {core::records_confirmed_of_texts, {1}, {}, 2,
         "\xdc" "bertragung unvollst\xe4ndig: 1 von 2 Datens\xe4tzen best\xe4tigt.",
         "Transfer incomplete: 1 of 2 records confirmed."},
        {core::end_unconfirmed_of_texts, {1}, {}, 1,
         "Der Empf\xe4nger hat das Ende der \xdc" "bertragung nicht best\xe4tigt: 1 von 1 Datensatz best\xe4tigt. Vielleicht "
         "h\xe4lt er ihn, vielleicht nicht: ein neues Senden kann ihn doppelt speichern.",
         "The receiver did not confirm the end of the transfer: 1 of 1 record confirmed. It may or may not hold it: "
         "sending it again may store it twice."},
        {core::end_unconfirmed_of_texts, {2}, {}, 2,
         "Der Empf\xe4nger hat das Ende der \xdc" "bertragung nicht best\xe4tigt: 2 von 2 Datens\xe4tzen best\xe4tigt. "
         "Vielleicht h\xe4lt er sie, vielleicht nicht: ein neues Senden kann sie doppelt speichern.",
         "The receiver did not confirm the end of the transfer: 2 of 2 records confirmed. It may or may not hold them: "
         "sending them again may store them twice."},
        // the records confirmed and the whole: both counts pick the words
        {core::records_may_hold_texts, {}, {1, 1}, 1,
         "\xdc" "bertragung unvollst\xe4ndig: 1 von 1 Datensatz best\xe4tigt. Der Empf\xe4nger h\xe4lt ihn vielleicht: vor "
         "einem neuen Senden dort l\xf6schen, sonst ist er doppelt.",
         "Transfer incomplete: 1 of 1 record confirmed. The receiver may hold it: delete it there before sending again, "
         "or it will be there twice.",
         1},
        {core::records_may_hold_texts, {}, {2, 1}, 1,
         "\xdc" "bertragung unvollst\xe4ndig: 1 von 2 Datens\xe4tzen best\xe4tigt. Der Empf\xe4nger h\xe4lt vielleicht den "
         "ersten davon: vor einem neuen Senden dort l\xf6schen, sonst ist er doppelt.",
         "Transfer incomplete: 1 of 2 records confirmed. The receiver may hold the first of them: delete it there before "
         "sending again, or it will be there twice.",
         2},
        {core::records_may_hold_texts, {}, {3, 2}, 2,
         "\xdc" "bertragung unvollst\xe4ndig: 2 von 3 Datens\xe4tzen best\xe4tigt. Der Empf\xe4nger h\xe4lt vielleicht die "
         "ersten 2 davon: vor einem neuen Senden dort l\xf6schen, sonst sind sie doppelt.",
         "Transfer incomplete: 2 of 3 records confirmed. The receiver may hold the first 2 of them: delete them there "
         "before sending again, or they will be there twice.",
         3},
        {core::records_may_hold_pending_texts, {}, {1, 0}, 0,
         "\xdc" "bertragung unvollst\xe4ndig: 0 von 1 Datensatz best\xe4tigt. Der Empf\xe4nger h\xe4lt ihn vielleicht "
         "trotzdem: vor einem neuen Senden dort l\xf6schen, sonst ist er doppelt.",
         "Transfer incomplete: 0 of 1 record confirmed. The receiver may hold it all the same: delete it there before "
         "sending again, or it will be there twice.",
         1},
        {core::records_may_hold_pending_texts, {}, {2, 1}, 1,
         "\xdc" "bertragung unvollst\xe4ndig: 1 von 2 Datens\xe4tzen best\xe4tigt. Der Empf\xe4nger h\xe4lt vielleicht den "
         "ersten davon (oder einen mehr): vor einem neuen Senden dort l\xf6schen, sonst sind sie doppelt.",
         "Transfer incomplete: 1 of 2 records confirmed. The receiver may hold the first of them (or one more): delete "
         "those there before sending again, or they will be there twice.",
         2},
        {core::records_may_hold_pending_texts, {}, {3, 2}, 2,
         "\xdc" "bertragung unvollst\xe4ndig: 2 von 3 Datens\xe4tzen best\xe4tigt. Der Empf\xe4nger h\xe4lt vielleicht die "
         "ersten 2 davon (oder einen mehr): vor einem neuen Senden dort l\xf6schen, sonst sind sie doppelt.",
         "Transfer incomplete: 2 of 3 records confirmed. The receiver may hold the first 2 of them (or one more): delete "
         "them there before sending again, or they will be there twice.",
         3},
        // the waypoints and the routes kept before a file's damage
        {core::read_stop_kept_texts, {"a.wp"}, {1}, 1,
         "Die Datei a.wp ist unvollst\xe4ndig oder besch\xe4" "digt. Das Lesen wurde an dieser Stelle beendet; 1 Wegpunkt "
         "und 1 Route davor wurden \xfc" "bernommen.",
         "The file a.wp is incomplete or damaged. Reading stopped there; the 1 waypoint and 1 route before that point "
         "were kept.",
         1},
        {core::read_stop_kept_texts, {"a.wp"}, {2}, 1,
         "Die Datei a.wp ist unvollst\xe4ndig oder besch\xe4" "digt. Das Lesen wurde an dieser Stelle beendet; 1 Wegpunkt "
         "und 2 Routen davor wurden \xfc" "bernommen.",
         "The file a.wp is incomplete or damaged. Reading stopped there; the 1 waypoint and 2 routes before that point "
         "were kept.",
         2},
        {core::read_stop_kept_texts, {"a.wp"}, {1}, 2,
         "Die Datei a.wp ist unvollst\xe4ndig oder besch\xe4" "digt. Das Lesen wurde an dieser Stelle beendet; 2 Wegpunkte "
         "und 1 Route davor wurden \xfc" "bernommen.",
         "The file a.wp is incomplete or damaged. Reading stopped there; the 2 waypoints and 1 route before that point "
         "were kept.",
         1},
        {core::read_stop_kept_texts, {"a.wp"}, {2}, 2,
         "Die Datei a.wp ist unvollst\xe4ndig oder besch\xe4" "digt. Das Lesen wurde an dieser Stelle beendet; 2 Wegpunkte "
         "und 2 Routen davor wurden \xfc" "bernommen.",
         "The file a.wp is incomplete or damaged. Reading stopped there; the 2 waypoints and 2 routes before that point "
         "were kept.",
         2},
    };
    // Each row is shown in both languages. The trace gives the first form number and the count, so
    // a failing row can be found in the table.
    for (const CountCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.forms[0]) + " with " + std::to_string(c.n));
        EXPECT_EQ(shown(c, 0), c.de);
        EXPECT_EQ(shown(c, 1), c.en);
    }
    // lang_akt is global and shown() left it at 1; setting it back to 0 keeps later tests in the
    // language they expect.
    core::lang_akt = 0;
}

// Every form of every count text is in the language file, in both languages.
TEST(CountTexts, EveryFormIsInTheLanguageFile)
{
    // The same directory and reset as in the test above, so this test does not rest on that one
    // having run first.
    test::ProgramDir dir;
    core::lang_reset();
    // all_count_texts holds the forms of every count text; each form number is looked up in each
    // language.
    for (const auto& forms : core::all_count_texts)
        for (const int t : forms) {
            // A zero in the forms stands for no text, so there is nothing to look up.
            if (t == 0) continue;
            // Language 0 is the German text and 1 the English, as the test above pairs them.
            for (const int lang : {0, 1}) {
                core::lang_akt = lang;
                // Three arguments of 1 fill any placeholders. A result holding "Missing" counts as
                // the text being absent, and the streamed number and language say which one
                // failed.
                EXPECT_EQ(core::lang_text(t, 1, 1, 1).find("Missing"), std::string::npos) << t << " / " << lang;
            }
        }
    // Sets the global language back, as in the test above.
    core::lang_akt = 0;
}

// A count text is shown through `count_text` with its forms: no text number of theirs stands on
// its own in the program's code (comments and strings aside), where it would bypass the count.
TEST(CountTexts, NoCodeNamesACountTextByItsNumber)
{
    // The numbers are kept as decimal strings, so a run of digits cut from a source line can be
    // looked up directly.
    std::set<std::string> numbers;
    for (const auto& forms : core::all_count_texts)
        for (const int t : forms)
            if (t != 0) numbers.insert(std::to_string(t));
    // Characters that can belong to a name or a number literal. '.' is among them, so the digits
    // of 1.5, or a name after a member dot, are not taken as a number standing alone.
    const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; };
    std::string found;
    // Walks every file under the source directory, reading only .cpp and .h files. count_text.h,
    // which this test includes for the forms, is left out of the search.
    for (const auto& e : std::filesystem::recursive_directory_iterator(ROAMKIT_SOURCE_DIR)) {
        const auto ext = e.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        if (e.path().filename() == "count_text.h") continue;
        std::ifstream in(e.path());
        std::string line;
        // Lines are counted from 1, so each hit is reported as file:line: followed by the whole
        // line as written.
        int no = 0;
        while (std::getline(in, line)) {
            ++no;
            // the code of the line: strings and character literals emptied, a comment cut off
            std::string code;
            // A single pass removes both literals and line comments. So "//" inside a string is
            // consumed with the string and does not cut the line, and a quote after "//" is never
            // reached.
            for (size_t i = 0; i < line.size(); ++i) {
                const char c = line[i];
                if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
                if (c == '"' || c == '\'') {
                    // A backslash skips the character after it, so an escaped quote as in "a\"b"
                    // does not end the literal early. A literal still open at the line's end runs
                    // to the end.
                    for (++i; i < line.size() && line[i] != c; ++i)
                        if (line[i] == '\\') ++i;
                    // The literal becomes one space, which keeps the code on either side apart.
                    // The digits of a number inside a string are never seen, and a digit right
                    // after the literal is not read as the tail of a name before it.
                    code += ' ';
                    continue;
                }
                code += c;
            }
            // Finds each run of digits that stands alone. In lang_text(1560), '(' before and ')'
            // after make 1560 a candidate. In x1560 the '1' follows 'x' and is passed over, and
            // each later digit follows a digit. In 0x1560 the run "0" is followed by 'x' and does
            // not count, and the rest follows 'x'.
            for (size_t i = 0; i < code.size();) {
                // A digit right after a word character lies inside a name or a longer literal, so
                // it is passed over.
                if (!std::isdigit(static_cast<unsigned char>(code[i])) || (i > 0 && word(code[i - 1]))) {
                    ++i;
                    continue;
                }
                // j stops on the first non-digit, so code.substr(i, j - i) is the whole run.
                size_t j = i;
                while (j < code.size() && std::isdigit(static_cast<unsigned char>(code[j]))) ++j;
                // The run counts only when nothing word-like follows it, so 1560u and 1560.0 do
                // not match 1560. The run is looked up as a whole, so 15600 is checked as 15600,
                // not as 1560.
                if ((j == code.size() || !word(code[j])) && numbers.count(code.substr(i, j - i)))
                    found += e.path().filename().string() + ":" + std::to_string(no) + ": " + line + "\n";
                // The scan resumes after the run, so no digit inside it is tried again as a start.
                i = j;
            }
        }
    }
    // Comparing with "" puts every hit into the failure message, one per line, rather than only
    // the first.
    EXPECT_EQ(found, "");
}
