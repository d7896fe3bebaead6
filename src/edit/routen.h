// The route editor `Routen`: a modeless window in which the user picks a route of the route table,
// renames, creates, copies (optionally reversed), deletes, moves and colours routes, and works on
// the current route's points and legs: selects lines of the point list and sets speed, course
// correction and instruction of the selected legs, moves and removes points, marks or finds them
// in the main list and splices another route in.
#pragma once

#include "edit/route_legs.h"
#include "platform/single.h"

#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace edit {

class Routen : public QWidget, public platform::SingleInstance<Routen, platform::OnCreate::form_load> {
    friend class platform::SingleInstance<Routen, platform::OnCreate::form_load>;
public:
    QGroupBox* Rahmen1 = nullptr;
    QComboBox* Route = nullptr;
    QPushButton* R_loesch = nullptr;
    QPushButton* hoch = nullptr;
    QPushButton* R_Kop = nullptr;
    std::array<QRadioButton*, 7> Farbe{};   // 1..6
    QLabel* Farbe_box = nullptr;
    QGroupBox* Rahmen2 = nullptr;
    QListWidget* W_Liste = nullptr;
    QLabel* head = nullptr;
    QLabel* foot = nullptr;
    QLabel* vonbis = nullptr;
    QGroupBox* Rahmen4 = nullptr;
    std::array<QPushButton*, 2> R_W_hoch{};   // 0 up, 1 down
    QPushButton* R_W_loesch = nullptr;
    QPushButton* R_W_mark = nullptr;
    QPushButton* R_W_insert = nullptr;
    std::array<QRadioButton*, 3> anz{};
    QCheckBox* Sum = nullptr;
    QGroupBox* Rahmen3 = nullptr;
    QCheckBox* alle = nullptr;
    QLineEdit* speed_feld = nullptr;
    QLabel* speed_eh = nullptr;
    QLineEdit* korr_feld = nullptr;
    QLineEdit* anw = nullptr;
    QPushButton* schliess = nullptr;

    // Set while the control has the focus: only then do its change handlers count as the user's.
    bool speed_focus = false;
    bool korr_focus = false;
    bool anw_focus = false;
    bool alle_focus = false;

    // Rebuilds the point list from the current route (modes as route_list_select).
    void Route_set_W_Liste(int mode);
    void route_combo_fill();
    void route_opt_set();
    // Makes route `i` the current one (the route box's choice).
    void Route_Click(int i);
    void Route_Change();
    void R_Kop_Click();
    void R_loesch_Click();
    void hoch_Click();
    void Farbe_Click(int i);
    void anz_Click(int i);

    // The point list's selection: the shared leg values into the fields, the buttons' states.
    void W_Liste_Click();
    // The current point in the main list.
    void W_Liste_DblClick();
    void R_W_hoch_Click(int index);
    void R_W_loesch_Click();
    void R_W_mark_Click();
    void R_W_insert_Click();
    void speed_feld_Change();
    void korr_feld_Change();
    void anw_Change();
    void alle_Click();
    void speed_feld_GotFocus();
    void speed_feld_LostFocus();
    void korr_feld_GotFocus();
    void korr_feld_LostFocus();
    void anw_GotFocus();
    void anw_LostFocus();
    void alle_GotFocus() { alle_focus = true; }
    void alle_LostFocus() { alle_focus = false; }
    void Form_Activate();

    // The mouse over the window or one of its frames.
    void Form_MouseMove();

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    // The title bar's close button closes as the window's own close button does.
    void closeEvent(QCloseEvent* e) override;

private:
    Routen();
    void Form_Load();
    void set_route_index(int i);
    std::vector<bool> selection() const;
    void leg_changed(Leg kind, QLineEdit* field);
    bool in_change_ = false;
    bool rebuilding_ = false;
};

// Closes the editor: the flag, the window, the main window's add button, the tidied table.
void route_edit_close();
void routen_install();
void routen_reset();

}   // namespace edit
