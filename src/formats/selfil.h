// The file dialog `selfil`: the one window through which every file is chosen. The caller writes
// a job code ("W_O", "W_C", "T_O", "T_C" or "K_O") into the label `akt` and a proposed path into
// core::selfil_name, sets the caption and shows the window modally; the window offers the job's
// formats (the eight foreign ones in the order last used), the last eight files of the kind, the
// system's file dialog and, for writing, what to write. It leaves the chosen path in
// core::selfil_name ("" after a cancel), the chosen format entry in `filform` and, for the
// writing jobs, the option letters in `akt`.
#pragma once

#include "platform/single.h"

#include <QDialog>
#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace formats {

class selfil : public QDialog, public platform::SingleInstance<selfil> {
    Q_OBJECT
    friend class platform::SingleInstance<selfil>;
public:
    QLabel* akt = nullptr;         // job code in, option letters out (hidden)
    QComboBox* filnam = nullptr;   // file name; its list holds the recent files
    QLabel* pathnam = nullptr;     // folder of the chosen path, shortened
    QLabel* Bezeichnung1 = nullptr;
    QComboBox* filform = nullptr;   // format entries; item data = foreign slot 1..8 or 0
    QLabel* Bezeichnung4 = nullptr;
    QPushButton* durch = nullptr;       // the system's file dialog
    QPlainTextEdit* beschr = nullptr;   // description of the chosen file and button hints
    QComboBox* Trenn = nullptr;         // separator of the own text list
    QGroupBox* ausw = nullptr;          // what to write (waypoint writing only)
    QCheckBox* ausw_w = nullptr;
    QCheckBox* ausw_wm = nullptr;
    QCheckBox* ausw_r = nullptr;
    QCheckBox* ausw_rm = nullptr;
    QListWidget* Routen_m = nullptr;
    QCheckBox* ausw_b = nullptr;    // only the marked track section (track writing only)
    std::vector<QPushButton*> OK;   // 0 OK, 1 cancel, 2 append, 3 match

    // State between the window's events.
    std::string sel_path;          // chosen path; several names joined by "|" (core::selfil_files)
    bool several_chosen = false;   // the system's dialog returned several files (a "|" may stand in a name)
    std::string sel_dir;
    std::string sel_kind = "W";   // "W", "T" or "K"
    bool sel_write = false;
    std::string sel_current;   // the current file of the kind
    bool sel_exists = false;
    bool sel_is_current = false;
    int ok_hint = 0;
    std::array<std::string, 8> recent_list;
    std::string format_order;
    std::string filter_list;   // filters of the system dialog, "description|patterns|..."

    std::string akt_text() const;
    void set_akt(const std::string& s);
    std::string filform_text() const;   // the chosen entry
    std::string filnam_text() const;
    void set_filnam_text(const std::string& s);
    std::string beschr_text() const;
    int beschr_color() const;   // background, blue-green-red

    // Event handlers.
    void Form_Activate();
    void filform_Click();
    void filnam_Change();
    void filnam_Click();
    void durch_Click();
    void OK_Click(int index);
    void OK_MouseMove(int index);
    void OK_GotFocus(int index) { OK_MouseMove(index); }
    void Form_MouseMove();
    void ausw_MouseMove() { Form_MouseMove(); }
    void ausw_w_Click() { file_examine(); }
    void ausw_wm_Click() { file_examine(); }
    void ausw_r_Click() { file_examine(); }
    void ausw_rm_Click() { file_examine(); }

    void file_examine();

protected:
    void showEvent(QShowEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override;   // Escape and the window's close button: as Abbr

private:
    selfil();
    void format_add(const std::string& entry, int slot);
    void recent_files_fill();
    void recent_files_store(const std::string& path);
    void path_label_set(const std::string& path);
    void file_name_complete();
    // pathnam shows the folder the chosen path leads to (a name typed with a folder of its own, or
    // a whole path, takes the file there rather than into sel_dir).
    void folder_show();
    std::string shorten(std::string item, const QWidget* w) const;
    void set_beschr(const std::string& text, int color);
    void hint_set(const std::string& text, int color);   // a button's hint in the description
    bool examine_busy_ = false;
    std::string beschr_text_;        // the description as composed (CR LF line ends)
    std::vector<int> recent_slot_;   // recent slot of each item of filnam's list
    std::string names_shown_;        // the names part path_label_set put into filnam
};

// What the callers read after the window closed.
std::string selfil_format_word();    // second word of the chosen entry
int selfil_trenn_index();            // 0 TAB, 1 ";", 2 ","
int selfil_routes_count();           // lines of the route list
bool selfil_route_selected(int i);   // line i of the route list chosen

// The run-wide value of [Main] "user_form", read at the first activation.
void selfil_reset();

}   // namespace formats
