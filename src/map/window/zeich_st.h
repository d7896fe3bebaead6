// The map control panel `zeich_st`: the tool window beside the map window with the display
// options, the scale and sheet controls, the draw, print, close and abort buttons, the status
// label and the menus. The frames of the track tools, the live position and the calibration
// share one place; their contents come with those tools.
#pragma once

#include "platform/single.h"

#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QAction;
class QListWidget;
class QGridLayout;
class QKeyEvent;
class QLayout;
class QTextEdit;

namespace map {

class zeich_st : public QWidget, public platform::SingleInstance<zeich_st, platform::OnCreate::form_load> {
    friend class platform::SingleInstance<zeich_st, platform::OnCreate::form_load>;

public:
    static void unload();   // the panel's command controls forgotten as well

    QGroupBox* Rahmen1 = nullptr;
    QCheckBox *zeigen_w = nullptr, *zeigen_r = nullptr, *zeigen_t = nullptr, *zeigen_k = nullptr;
    QCheckBox *zeigen_g = nullptr, *zeigen_diag = nullptr;
    QListWidget* Routen_m = nullptr;
    QGroupBox* zeich_pu = nullptr;
    QGroupBox* zeich_pos = nullptr;
    QComboBox* play_speed = nullptr;
    QComboBox* rec_interv = nullptr;
    QGroupBox* zeich_cal = nullptr;
    QGroupBox* Rahmen4 = nullptr;
    std::array<QRadioButton*, 3> Massstab_akt{};
    QLineEdit* Massstab_feld = nullptr;
    QCheckBox *gesamt_w = nullptr, *gesamt_r = nullptr, *gesamt_t = nullptr, *gesamt_k = nullptr;
    QCheckBox* quer = nullptr;
    QCheckBox* quer_auto = nullptr;
    QCheckBox* ueber = nullptr;
    QCheckBox* auto_pan = nullptr;
    QScrollBar *blatt_x = nullptr, *blatt_y = nullptr;
    QLabel *blatt_x_num = nullptr, *blatt_y_num = nullptr;
    std::array<QPushButton*, 2> OK{};
    QCheckBox* OK_alle = nullptr;
    QCheckBox* OK_leer = nullptr;
    QPushButton* schliess = nullptr;
    QPushButton* Abbr = nullptr;
    QLabel* aktion = nullptr;
    QLabel* filnam = nullptr;
    QMenuBar* menus = nullptr;
    QMenu *datei = nullptr, *gar = nullptr, *kart = nullptr, *optionen = nullptr, *hilfe = nullptr;
    std::array<QAction*, 3> g_mitt{};

    void Form_Load();
    void Form_Activate();
    void Abbr_Click();
    void OK_Click(int index);
    void schliess_Click();
    void g_mitt_Click(int i);
    // The print group (panel_print.cpp).
    void OK_alle_Click();
    void Massstab_akt_Click(int index);
    void Massstab_feld_Change();
    void Massstab_feld_GotFocus();
    void Massstab_feld_LostFocus();
    void gesamt_Click(QCheckBox* box);
    void quer_Click();
    void quer_auto_Click();
    // Controls -> map::panel and core::map_opts, and back.
    void panel_get();
    void panel_put();
    // The draw, print and close buttons and the menus give way to the abort button while busy.
    void busy_show(bool busy);

    // ---- display options, front rule, value fields and keys (zeich_st_opts.cpp) ---------------
    QGroupBox *Rahmen_w = nullptr, *Rahmen_r = nullptr, *Rahmen_t = nullptr, *rahmen_k = nullptr,
              *Rahmen_diag = nullptr;
    QCheckBox *Zeigen_wn = nullptr, *zeigen_wk = nullptr, *zeigen_wc = nullptr, *zeigen_wkd = nullptr,
              *Zeigen_ws = nullptr, *zeigen_wss = nullptr, *zeigen_wm = nullptr;
    QCheckBox *zeigen_rn = nullptr, *zeigen_rd = nullptr, *zeigen_rs = nullptr, *zeigen_rsum = nullptr,
              *zeigen_rz = nullptr, *zeigen_rt = nullptr, *zeigen_rm = nullptr;
    std::array<QLabel*, 5> route_farbe{};
    std::array<QWidget*, 3> Linie{};   // Linie4, Linie5, Linie6
    QCheckBox *zeigen_p = nullptr, *zeigen_txt = nullptr, *zeigen_meil = nullptr, *zeigen_mg = nullptr,
              *zeigen_zeit = nullptr, *zeigen_uhrp = nullptr, *zeigen_gesch = nullptr, *zeigen_alt = nullptr;
    std::array<QRadioButton*, 2> zeigen_uhr{};
    QLineEdit *meil_feld = nullptr, *zeit_feld = nullptr, *gesch_feld = nullptr, *alt_feld = nullptr;
    QLabel *meil_e = nullptr, *zeit_e = nullptr, *gesch_e = nullptr, *alt_e = nullptr;
    QCheckBox *zeigen_diag_zoom = nullptr, *zeigen_diag_p = nullptr, *zeigen_diag_w = nullptr;
    QRadioButton *zeigen_diag_d = nullptr, *zeigen_diag_t = nullptr, *zeigen_diag_alt = nullptr,
                 *zeigen_diag_s = nullptr;
    QCheckBox *zeigen_k_best = nullptr, *zeigen_k_best4 = nullptr, *zeigen_k_w = nullptr, *zeigen_k_b = nullptr,
              *zeigen_k_h = nullptr;
    QLabel* karte_titel2 = nullptr;
    QCheckBox *zeigen_cal_w = nullptr, *zeigen_cal_g = nullptr, *zeigen_pend = nullptr;
    QMenu* st = nullptr;
    std::array<QAction*, 5> st_sel{};   // item 3 is the separator
    QAction* font_s = nullptr;
    std::array<QAction*, 5> hilf{};

    void zeigen_w_Click();
    void zeigen_r_Click();
    void zeigen_t_Click();
    void zeigen_k_Click();
    void zeigen_diag_Click();
    void zeigen_w_MouseMove();
    void zeigen_r_MouseMove();
    void zeigen_t_MouseMove();
    void zeigen_k_MouseMove();
    void zeigen_diag_MouseMove();
    void zeigen_wc_Click();
    void Zeigen_ws_Click();
    void zeigen_wss_Click();
    void zeigen_wm_Click();
    void zeigen_rd_Click();
    void zeigen_rsum_Click();
    void zeigen_rz_Click();
    void zeigen_rm_Click();
    void zeigen_meil_Click();
    void zeigen_zeit_Click();
    void zeigen_uhr_Click();
    void zeigen_gesch_Click();
    void zeigen_alt_Click();
    void zeigen_k_best_Click();
    void zeigen_k_best4_Click();
    void zeigen_k_b_Click();
    void zeigen_cal_w_Click();
    void zeigen_cal_g_Click();
    void zeigen_pend_Click();
    void st_sel_Click(int index);
    void Form_KeyUp(int key, int shift);
    void Form_MouseMove();
    void auto_pan_Click();
    void font_s_Click();
    void hilf_Click(int index);
    void print_controls_hide();   // OK(1) and OK_alle
    // The panel at least as wide as its menu bar with every menu shown.
    void menus_fit();
    // The route list five lines high and its colour marks one line high each, beside them.
    void route_rows_fit();
    // The stored options: controls from core::map_opts (running their handlers) and back.
    void options_to_panel();
    void options_from_panel();

    // ---- Edit Track frame (zeich_st_edit.cpp) ---------------------------------------------------
    QPushButton* Edit_t = nullptr;
    QScrollBar* punkt_index = nullptr;
    QCheckBox *Pause = nullptr, *Abschnitt = nullptr, *beschr = nullptr, *handz = nullptr;
    QGroupBox* Farbe_box = nullptr;
    std::array<QRadioButton*, 7> Farbe{};   // 1..6; element 0 unused
    QLineEdit* beschr_feld = nullptr;
    std::array<QPushButton*, 6> first{};
    std::array<QPushButton*, 3> Bearb{};
    QTextEdit* ausw = nullptr;
    QPushButton* play = nullptr;
    QLabel* play_stat = nullptr;
    QPushButton* schliess_pu = nullptr;
    QLineEdit* track_titel = nullptr;
    QMenu *Bereich = nullptr, *loeschen = nullptr, *nwp = nullptr;
    std::array<QAction*, 6> mark{};
    std::array<QAction*, 7> loesch{};   // no item 2
    std::array<QAction*, 3> neu_WP{};

    void Edit_t_Click();
    void Abschnitt_Click();
    void Farbe_Click(int index);
    void beschr_Click();
    void beschr_feld_Change();
    void first_Click(int index);
    void Bearb_Click(int index);
    void handz_Click();
    void st_menu_show(bool show);

protected:
    void changeEvent(QEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void keyReleaseEvent(QKeyEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    zeich_st();
    void print_group_connect();
    void build_options(QGridLayout* selection);
    void build_edit_track();
    void hover(QCheckBox* box, QGroupBox* frame, bool show);
    void filters_install();
    void options_follow();
    bool loading_ = true;   // the designed states are being set: no handlers run
    QLayout* route_marks_ = nullptr;   // the column of the route colour marks
};

// The height of one line of the panel's route list.
int route_row_height(const QWidget& list);

// Check box values as the design counts them: 0 unchecked, 1 checked, 2 grey.
int check_value(const QCheckBox* b);
// Sets a value; a different value runs the box's handler as a click does.
void check_set(QCheckBox* b, int v);

// Commands of the panel that other parts of the map window own; unset they do nothing.
struct PanelCommandHooks {
    std::function<void()> karte_oeffnen;        // the open-map command
    std::function<void()> track_datei_lesen;    // the track file command
    std::function<void()> track_garmin_lesen;   // the track from the receiver
    std::function<bool()> akt_pos_checked;      // the live position menu item is checked
    std::function<bool()> cal_changed;          // the calibration points changed since the preview
    std::function<void()> font_dialog;          // the font sizes and line widths dialog
};
inline PanelCommandHooks panel_command_hooks;

// A key typed into a calibration zone field: blanks dropped (0), letters in upper case.
int zone_key(int key);
// A key typed into a number field: "," becomes ".".
int decimal_key(int key);

// Fills in the main window's entries for the map window and panel and the drawing's hooks.
void map_window_install();
// The stored options' binding (core::map_settings_hooks) and the track tools' hooks that the
// panel fills (the point scroll bar, evaluation box, Edit Track controls, limit fields).
void panel_options_install();
void edit_track_panel_install();
// The range marking's pen and lines drawn onto the map window's backing store.
void stretch_draw_install();
// The drawing position of track point i; false when nothing is drawn or it cannot be placed.
bool track_point_drawn_xy(int i, float& x, float& y);

}   // namespace map
