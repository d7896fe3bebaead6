// The receiver properties dialog: what the identification found, the receiver's memory sizes,
// proximity waypoints, altitudes and the symbol set. The controls follow the settings at once;
// OK writes them to the profile.
#pragma once

#include "platform/single.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rlink {

class Garmin_prop : public QDialog, public platform::SingleInstance<Garmin_prop> {
    Q_OBJECT
    friend class platform::SingleInstance<Garmin_prop>;
public:
    static void unload();

    QLabel* msg = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* alt = nullptr;
    std::vector<QRadioButton*> symb;
    QCheckBox* prox = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLineEdit* mwp = nullptr;
    QLineEdit* mrou = nullptr;
    QLineEdit* mwp_rou = nullptr;
    QLineEdit* mprox = nullptr;
    QLineEdit* mtrack = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QCheckBox* alt_zeig = nullptr;
    QPushButton* Command1 = nullptr;

    // The changed marks, cleared on activation.
    bool symb_changed = false;
    bool option_changed = false;
    bool mprox_changed = false;

    // Puts the settings into the controls (without running their handlers) and the message text
    // into `msg`; `warning` gives the message an opaque background.
    void fill(const std::string& text, bool warning);

    void Form_Activate();
    void alt_Click();
    void alt_zeig_Click();
    void prox_Click();
    void symb_Click(int index);
    void mwp_Change();
    void mrou_Change();
    void mwp_rou_Change();
    void mtrack_Change();
    void mprox_Change();
    void Command1_Click();
    // Closed by the window frame or Escape: the values stay in memory, nothing is written.
    void reject() override;

private:
    Garmin_prop();
    bool filling_ = false;
};

// The properties command: identifies the receiver, fills the dialog and shows it modally.
void gar_ident_Click();

}   // namespace rlink
