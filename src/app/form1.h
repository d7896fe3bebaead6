// The main window `Form1`: the waypoint list with its heading and counts, the position-format,
// datum and zone boxes, the sort key, the reference point, and the menus of files, receiver,
// editing, system options, profiles and help. It is the start-up window: Form_Load runs the
// whole start of the program, and closing it ends the program after the questions about
// unsaved data.
//
// Menu and control arrays are vectors indexed by their fixed element numbers; a free number holds
// a hidden entry, so every element is a valid object.
#pragma once

#include "core/waypoints.h"
#include "platform/single.h"

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTimer;

namespace platform {
class Comm;
}

namespace app {

class VbCombo;
class WaypListModel;
class WaypListView;

class Form1 : public QMainWindow, public platform::SingleInstance<Form1> {
    Q_OBJECT
    friend class platform::SingleInstance<Form1>;
public:
    static void unload();

    // ---- menus ---------------------------------------------------------------------------------
    QMenu* datei = nullptr;   // "&Datei"
    QAction* Wayp_Datei_lesen = nullptr;
    std::vector<QAction*> Wayp_Datei_Speich;   // 0 save, 1 save as
    QAction* druck = nullptr;
    QAction* Ende = nullptr;   // "Programm &beenden"

    QMenu* gar = nullptr;   // "&Garmin"
    QAction* Wayp_Garmin_lesen = nullptr;
    QAction* R_Garmin_Lesen = nullptr;
    QAction* T_Garmin_Lesen = nullptr;
    QAction* Wayp_Garmin_Speichern = nullptr;
    QAction* gar_ident = nullptr;     // receiver properties
    QMenu* menu_ser = nullptr;        // "&Serieller Anschluss"
    std::vector<QAction*> menu_com;   // 1..8 the ports, 9 the search (0 unused)
    QAction* pc = nullptr;            // set the PC clock from the receiver
    QAction* gar_off = nullptr;       // switch the receiver off

    QMenu* bbb = nullptr;   // "&Bearbeiten"
    QAction* suchen = nullptr;
    QAction* neu_mitt = nullptr;
    QAction* wayp_neu = nullptr;
    QMenu* Zeit_LS = nullptr;        // time zone of this list
    std::vector<QAction*> Zeit_LZ;   // 0..5
    QAction* Zeit_LH = nullptr;
    QAction* mark_inv = nullptr;
    QAction* mark_g = nullptr;
    QAction* B_loesch = nullptr;
    QAction* B_kop = nullptr;
    QAction* B_einfueg = nullptr;

    QMenu* mg = nullptr;   // "S&ystem"
    QMenu* ei_dist = nullptr;
    std::vector<QAction*> einh;   // 0 km, 1 mi, 2 nm
    QMenu* ei_s = nullptr;
    std::vector<QAction*> einh_s;   // 0 km/h, 1 mph, 2 kt
    QMenu* ei_alt = nullptr;
    std::vector<QAction*> einh_alt;   // 0 m, 1 ft
    QAction* dotyes = nullptr;        // grid values in kilometres
    QAction* back_b = nullptr;        // blue background
    QAction* backup = nullptr;        // backup files
    QMenu* Zeit_S = nullptr;          // home time zone
    std::vector<QAction*> Zeit_Z;     // 0..5
    QAction* Zeit_H = nullptr;
    QMenu* m_lang = nullptr;            // "Sprache / Language"
    std::vector<QAction*> m_lang_sel;   // one per language of the language file

    QMenu* pr = nullptr;          // "&Profil"
    std::vector<QAction*> prof;   // one per profile
    QAction* prof_t = nullptr;    // separator
    size_t prof_in_menu = 1;      // prof[0 .. prof_in_menu) are in the menu, the rest go in when it shows
    // Profiles beyond what the screen's height holds (text 9421): they follow the menu's own
    // items in one scrolling list, so that the commands below the separator stay on the screen.
    QMenu* prof_more = nullptr;
    size_t prof_in_more = 0;   // prof[prof_in_menu .. prof_in_menu + prof_in_more) are in prof_more
    QAction* prof_loesch = nullptr;
    QAction* prof_neu = nullptr;

    QMenu* Hilfe = nullptr;       // "&Hilfe"
    std::vector<QAction*> hilf;   // 0..11 (1 and 3 unused, 4 and 6 separators)

    // ---- controls ----------------------------------------------------------------------------
    QPushButton* Routen_akt = nullptr;
    QPushButton* zeich_akt = nullptr;
    VbCombo* posform = nullptr;
    VbCombo* Datum = nullptr;
    VbCombo* zone = nullptr;
    QLabel* profil_anz = nullptr;
    QGroupBox* Rahmen1 = nullptr;   // "Waypoints"
    QLineEdit* wayp_titel = nullptr;
    QLabel* filnam = nullptr;
    QLabel* Bezeichnung3 = nullptr;   // "Sortiert nach"
    VbCombo* sort = nullptr;
    QCheckBox* sort_oben = nullptr;
    QLabel* refp_h = nullptr;   // "Referenzpunkt"
    VbCombo* refp = nullptr;
    QLabel* head = nullptr;
    WaypListView* wayp = nullptr;
    WaypListModel* wayp_model = nullptr;
    QLabel* anz = nullptr;
    std::vector<QPushButton*> Edit_w;   // 0 edit, 1 new
    QPushButton* R_W_einfueg = nullptr;
    QTimer* wayp_big_timer = nullptr;

    // The serial control of the receiver link.
    platform::Comm& garmin();

    // ---- window state -----------------------------------------------------------------------
    int zone_last = 0;                       // zone box choice after the last zone change
    int route_top_last = 0;                  // list timer: top line of the map panel's route list
    std::vector<core::wp_in_rec> copy_buf;   // copy buffer of the marked waypoints
    int copy_max = -1;                       // its highest index, -1 empty

    // ---- start-up and shut-down --------------------------------------------------------------
    void Form_Load();
    // Closing the main window: runs the exit questions; true when the program may end (it has then
    // written its settings). False keeps the window and the program.
    bool Form_QueryUnload();
    void Ende_Click();
    void Form_Resize();

    // ---- position format, datum, zone --------------------------------------------------------
    void posform_Click();
    void Datum_Click();
    void zone_Click();

    // ---- list --------------------------------------------------------------------------------
    void sort_Click();
    // The key (item data of `sort`) the list was last sorted by: a dismissed route chooser puts
    // the box back to it.
    int sort_key_sorted = 0;
    void sort_oben_Click();
    void wayp_Click();
    void wayp_DblClick();
    void wayp_KeyUp(int key, int shift);
    void wayp_MouseMove();
    void wayp_titel_GotFocus();
    void wayp_titel_KeyPress(int ch);
    void refp_GotFocus();
    void refp_h_Click();
    void Rahmen1_Click();
    void Edit_w_Click(int index);
    void R_W_einfueg_Click();
    void B_kop_Click();
    void B_einfueg_Click();
    void B_loesch_Click();
    void mark_g_Click();
    void mark_inv_Click();
    void neu_mitt_Click();
    void wayp_neu_Click();
    void suchen_Click();

    // ---- files, receiver, windows --------------------------------------------------------------
    void Wayp_Datei_lesen_Click();
    void Wayp_Datei_Speich_Click(int index);
    void druck_Click();
    void Wayp_Garmin_lesen_Click();
    void R_Garmin_Lesen_Click();
    void T_Garmin_Lesen_Click();
    void Wayp_Garmin_Speichern_Click();
    void Routen_akt_Click();
    void zeich_akt_Click();
    void wayp_big_timer_Timer();
    void Form_Click();
    void Form_KeyUp(int key, int shift);
    void Form_MouseMove();
    void gar_ident_Click();
    void menu_com_Click(int index);
    void menu_ser_Show();
    void pc_Click();
    void gar_off_Click();

    // ---- units and options, time zones, profiles, language, help -------------------------------
    void einh_Click(int index);
    void einh_s_Click(int index);
    void einh_alt_Click(int index);
    void back_b_Click();
    void backup_Click();
    void dotyes_Click();
    void Zeit_LZ_Click(int index);
    void Zeit_Z_Click(int index);
    void Zeit_LH_Click();
    void Zeit_H_Click();
    void prof_Click(int index);
    void prof_neu_Click();
    void prof_loesch_Click();
    void m_lang_sel_Click(int index);
    void hilf_Click(int index);

    // Adds item `index` of the language menu (the language file's header names the languages).
    void m_lang_sel_add(int index, const std::string& caption);
    // Adds profile item `index` (before the separator) with its caption.
    void prof_add(int index, const std::string& caption);
    // The whole name of profile item `index` (its caption may be shortened); "" outside them.
    std::string prof_name(int index) const;
    // Removes the last profile item.
    void prof_remove_last();
    // The profile list as the settings file holds it now (another running instance may have
    // added or deleted a profile): the items, profil_max, the ticks and the delete entry follow
    // it. A file without a list leaves the menu as it is. Returns the list.
    std::vector<std::string> prof_list_sync();
    // The label profil_anz: the active profile's name while more than one profile exists, a long
    // name shortened with "..." (whole in its tooltip), so that the window stays on the screen.
    void profil_anz_show();
    // Puts the profile items not yet in the menu before its separator (when the menu shows), as
    // many as the screen's height leaves room for; the others go into prof_more.
    void prof_menu_fill();
    // How many profile items the menu holds with its other entries on the screen.
    size_t prof_menu_room() const;
    // The menus that show the settings: unit ticks, option ticks, altitude menu, port ticks.
    void option_menus_show();
    // The list's time-zone menu caption (text 1370 with zone_list).
    void list_zone_caption();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Form1();
    ~Form1() override;
    void build_menus();
    void build_controls();
    void wire();
    bool ending_ = false;         // the exit steps ran: the window may close
    bool declined_end_ = false;   // the exit runs because the conditions were declined: text 70 at the end
};

// Sort keys: the list sort (job "SOR") and the sort-key box.
void wayp_sort();
void wayp_sort_do();
void sort_combo_fill();


// Hooks the window fills into the tables, the settings and the receiver link, the job it
// registers ("SOR") and the port closing after receiver jobs: the start-up installs them
// (Form_Load); tests that work with the window without the start-up call it themselves.
void form1_hooks_install();

// Back to the state at program start: the window unloaded, its hooks and list state cleared.
void form1_reset();

}   // namespace app
