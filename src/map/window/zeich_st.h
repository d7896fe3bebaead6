// The map control panel `zeich_st`: the tool window beside the map window with the display
// options, the scale and sheet controls, the draw, print, close and abort buttons, the status
// label and the menus. The frames of the track tools, the live position and the calibration
// share one place; their contents come with those tools.
#pragma once

#include <QWidget>

#include <array>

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

namespace map {

class zeich_st : public QWidget {
public:
    static zeich_st& instance();
    static bool loaded();
    static void unload();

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
    // Hides the print button and "all sheets" until the next drawing: what a sheet shows changed.
    void print_lock();
    // Controls -> map::panel and core::map_opts, and back.
    void panel_get();
    void panel_put();

protected:
    void changeEvent(QEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    zeich_st();
    void print_group_connect();
    static zeich_st* inst_;
};

// Fills in the main window's entries for the map window and panel and the drawing's hooks.
void map_window_install();

}   // namespace map
