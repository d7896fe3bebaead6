// The route editor `Routen`: a modeless window in which the user picks a route of the route table,
// renames, creates, copies (optionally reversed), deletes, moves and colours routes, and sees the
// current route's points in the point list.
#pragma once

#include "platform/single.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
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
    std::array<QRadioButton*, 3> anz{};
    QCheckBox* Sum = nullptr;
    QPushButton* schliess = nullptr;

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

    // The mouse over the window or one of its frames.
    void Form_MouseMove();

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Routen();
    void Form_Load();
    void set_route_index(int i);
    bool in_change_ = false;
};

// Closes the editor: the flag, the window, the main window's add button, the tidied table.
void route_edit_close();
void routen_install();
void routen_reset();

}  // namespace edit
