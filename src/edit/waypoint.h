// The waypoint dialog `WAYPOINT`: edits one waypoint of the table or creates a new one. It is
// modal; the caller fills its fields and sets core::wayp_akt (fill / fill_new do that as the
// main window and the map do), shows it with platform::show_modal and reads the table after it
// hides. OK checks the input, settles a name conflict, stores the record, renames the waypoint
// in the routes, moves the reference point and offers to carry symbol, display mode and
// proximity over to the other marked waypoints; Abbr closes without storing.
//
// Positions are typed in the main window's position format and datum, optionally split into a
// fixed default prefix and a signed rest (relative entry); every change is parsed at once and
// shows the distance and bearing from a base point and the three nearest waypoints. Typing a
// distance and a bearing places the waypoint from the base point instead.
#pragma once

#include "core/waypoints.h"
#include "edit/wp_fields.h"
#include "platform/single.h"

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace edit {

// The base point of the distance and bearing entry; its name is emptied (NUL, "never set")
// whenever the dialog closes, and it then falls back to the reference point.
inline core::refp_rec wp_base;
// The state of the check box `relativ` kept from one opening to the next (the map callers set
// it to false before showing the dialog).
inline bool wp_relativ_keep = false;
// The dialog was loaded: its position is written at exit ([Main] "pos_wp").
inline bool wp_win_loaded = false;

class WAYPOINT : public QDialog, public platform::SingleInstance<WAYPOINT, platform::OnCreate::form_load> {
    Q_OBJECT
    friend class platform::SingleInstance<WAYPOINT, platform::OnCreate::form_load>;
public:
    // ---- controls ------------------------------------------------------------------------------
    QLineEdit* nam = nullptr;
    QLineEdit* kom = nullptr;
    QLabel* kom_b = nullptr;
    QGroupBox* alt = nullptr;   // "Höhe"
    QLineEdit* alt_feld = nullptr;
    QLabel* alt_m = nullptr;
    QGroupBox* symb_r = nullptr;   // "Symbol"
    QComboBox* symb = nullptr;
    std::vector<QRadioButton*> Symbmode;   // 0 symbol + name, 1 symbol only, 2 symbol + comment
    QGroupBox* prox = nullptr;
    QCheckBox* Prox_akt = nullptr;
    QLineEdit* Prox_feld = nullptr;
    QLabel* prox_km = nullptr;
    QLabel* Dat = nullptr;
    QLabel* dat_type = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Abbr = nullptr;
    // position
    QLineEdit* zone = nullptr;
    QLabel* zone_halt = nullptr;
    QLabel* T_zone = nullptr;
    QWidget* lat_feld = nullptr;
    QLineEdit* lat = nullptr;
    QLineEdit* lat_rel = nullptr;
    QLabel* TT_lat_rel = nullptr;
    QLabel* T_lat = nullptr;
    QWidget* lon_feld = nullptr;
    QLineEdit* lon = nullptr;
    QLineEdit* lon_rel = nullptr;
    QLabel* TT_lon_rel = nullptr;
    QLabel* T_lon = nullptr;
    QPushButton* Vorgabe = nullptr;   // "&Vorgabe setzen"
    QCheckBox* relativ = nullptr;     // "Vorgabe &zeigen"
    // distance and bearing
    QGroupBox* refp = nullptr;   // "von" + base point
    QLineEdit* dist = nullptr;
    QLineEdit* bear = nullptr;
    QLabel* dist_km = nullptr;
    QCheckBox* Massstab_akt = nullptr;   // "Maßstab"
    QLineEdit* Massstab_feld = nullptr;
    std::vector<QLabel*> naechst;   // 0..2 nearest waypoints, 3 "nächste:"

    // ---- state of one opening ------------------------------------------------------------------
    bool pos_typing = false;    // a position field has the focus
    bool rel_typing = false;    // lat_rel or lon_rel has the focus
    bool dist_typing = false;   // dist or bear has the focus
    bool prox_typing = false;   // Prox_feld has the focus
    int16_t prox_val = 0;       // proximity distance being edited, units of 100 m
    // 0 closed; 1 open, position unchanged; 2 position changed; 3 a second (relative) part changed;
    // -1 the dialog rewrites its own position texts
    int16_t edit_state = 0;
    bool symb_changed = false;
    bool mode_changed = false;
    bool prox_changed = false;
    int16_t caret_pos = 0;   // caret last remembered in lat or lon

    // ---- what a caller does before showing -----------------------------------------------------
    // Fills every field from waypoint i and sets wayp_akt = i; OK disabled.
    void fill(int i);
    // A new waypoint (wayp_akt = wayp_anz + 1): empty name and comment, the default prefixes as
    // position texts (or the texts of `p` when given), no altitude, no time. OK is enabled when a
    // position is given or both default prefixes are set.
    void fill_new(const core::pos_rec* p = nullptr);

    // The main window's form of the same: its field texts in, and back out after the dialog hid.
    void fill_fields(const WpDialogFields& f);
    void fields_read(WpDialogFields& f) const;

    // Program texts of the fields (Windows-1252).
    static std::string text(const QLineEdit* e);
    static void set_text(QLineEdit* e, const std::string& s);

    // ---- handlers ------------------------------------------------------------------------------
    void Form_Load();
    void Form_Activate();
    void OK_Click();
    void Abbr_Click();

    // A typed key through a field's key filter: `key` is replaced (empty = swallowed); `first`
    // gets a letter to insert before it. Enter acts as Abbr.
    void nam_KeyPress(std::string& key, std::string& first);
    void kom_KeyPress(std::string& key, std::string& first);
    void lat_KeyPress(std::string& key);
    void lon_KeyPress(std::string& key);
    void rel_KeyPress(std::string& key);   // lat_rel, lon_rel, dist, bear, Prox_feld
    void zone_KeyPress(std::string& key);

    void nam_Change();
    void kom_Change();
    void alt_feld_Change();
    void symb_Click();
    void Symbmode_Click(int index);
    void Prox_akt_Click();
    void Prox_feld_Change();
    void lat_Change();
    void lon_Change();
    void zone_Change();
    void lat_rel_Change();
    void lon_rel_Change();
    void relativ_Click();
    void Vorgabe_Click();
    void dist_Change();
    void bear_Change();
    void Massstab_akt_Click();
    void Massstab_feld_Change();
    void Massstab_feld_GotFocus();
    void Massstab_feld_LostFocus();
    void naechst_Click(int index);
    void naechst_DblClick(int index);

    // Focus of the position, distance and proximity fields (the typing flags).
    void pos_GotFocus(QLineEdit* field);
    void pos_LostFocus(QLineEdit* field);

    // Distance and bearing of the typed position from the base point; the three nearest waypoints.
    void wp_show_relpos();
    void wp_show_nearest();
    void wp_show_prox();
    void prox_show_filled();

    // The position of the texts (zone, lon + TAB + lon_rel, lat + TAB + lat_rel); false when
    // they name no place.
    bool pos_parse(core::pos_rec& out);
    // The same when the texts name a place as OK would take them (geo::pos_text_fault); false,
    // with nothing to show, for empty texts and texts OK refuses.
    bool typed_pos(core::pos_rec& out);
    // The keys of the waypoints shown in naechst(0..2).
    std::string naechst_key[3];

    // The modal show runs the first activation.
    int exec() override;
    // Esc and the window's close box cancel.
    void reject() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    WAYPOINT();
    void closing();
    // The typed position and altitude can be stored; otherwise a message names the field.
    bool values_possible();
    void ok_store();
    void main_change(QLineEdit* field);
    void rel_change(QLineEdit* field);
    void pos_write(const core::pos_rec& p);
    void ok_edited();
    void hint_renew_zone();
    void hint_renew_gk();
    void pos_key(std::string& key, bool is_lat);
    bool mm_mode() const;
    static bool base_set();
    void frames_place();
    void blocks_place(bool lat_first);
    void nearest_hide();

    int own_write_ = 0;        // > 0 while the dialog rewrites its own texts
    bool rel_guard_ = false;   // the "+" put in front of a second part
    bool kom_two_lines_ = false;
    std::string nam_prev_;   // the name's text after its last change
    bool nearest_running_ = false;
    bool nearest_restart_ = false;
    std::string full_lon_, full_lat_, full_zone_;   // whole texts while relative entry is on
    int nam_h_ = 24, nam_y_ = 0;
};

// The main window's "&Edit" (an index of the table) and "ne&uer Waypoint" (a negative index):
// fills the dialog as a caller does and shows it modally. Afterwards wayp_akt is the stored
// waypoint, unchanged (cancelled edit) or -1 (cancelled new waypoint).
void wayp_dialog(int index);
// A new waypoint at a given position, stored unchanged unless edited (the map's click, the mean
// of the marked waypoints): relative entry starts switched off.
void wayp_dialog_at(const core::pos_rec& p);

// Shows the dialog modally with these fields and reads them back afterwards (the contract is
// app::hooks.wp_dialog_show's).
void wp_dialog_show(WpDialogFields& f);
// Shows the search dialog modally.
void such_show();

// Fills in the hooks of core and the receiver link that the editing dialogs serve (start-up); the
// main window's entries are filled by the main window itself (app::edit_wire).
void edit_install();

// Back to the state at program start: the dialog unloaded, its globals cleared (tests).
void waypoint_reset();

}   // namespace edit
