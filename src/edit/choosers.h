// The small choosers of a transfer, a printout or an edit. `selwp`: which waypoints (all or the
// marked ones) and which routes (all or the chosen ones) are sent to the receiver or printed,
// and, when sending, the receiver's slot for the first route. `selrou`: routes from a list (the
// sort by routes, inserting a route into another). `SelTrack`: which sections of a received track
// log are kept. Each is modal; its own buttons hide it and the caller reads its controls. They
// stay loaded, so the check boxes and the route choice come back at the next showing.
#pragma once

#include "link/transfers.h"
#include "platform/single.h"

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace edit {

class selwp : public QDialog, public platform::SingleInstance<selwp, platform::OnCreate::form_load> {
    Q_OBJECT
    friend class platform::SingleInstance<selwp, platform::OnCreate::form_load>;
public:
    QCheckBox* ausw_w = nullptr;       // "Waypoints"
    QCheckBox* ausw_wm = nullptr;      // only the marked waypoints
    QCheckBox* ausw_r = nullptr;       // "Routen"
    QCheckBox* ausw_rm = nullptr;      // only the routes chosen in the list
    QListWidget* Routen_m = nullptr;   // line i = route i
    QScrollBar* gar_v = nullptr;       // receiver slot of the first route sent
    QLabel* gar_t = nullptr;           // the slots the routes go to
    QPushButton* OK = nullptr;
    QPushButton* Abbr = nullptr;
    int count = 0;          // routes that will be sent
    bool sending = false;   // shown for sending (else for printing)

    // Caption by text number: 1340 sending, 970 printing.
    void set_caption(int text);
    void Form_Load();
    void Form_Activate();
    void gar_v_Change();
    void Routen_m_Click();
    void ausw_r_Click();
    void ausw_rm_Click();
    void ausw_w_Click();
    void ausw_wm_Click();
    void OK_Click();
    void Abbr_Click();
    void reject() override { Abbr_Click(); }

    // What the dialog's controls say now.
    rlink::SendChoice choice() const;

private:
    selwp();
    void count_routes();
    void gar_t_show();
    void slot_visibility();
    void list_open(bool open);
};

class selrou : public QDialog, public platform::SingleInstance<selrou, platform::OnCreate::form_load> {
    Q_OBJECT
    friend class platform::SingleInstance<selrou, platform::OnCreate::form_load>;
public:
    QListWidget* Routen_m = nullptr;   // line i = route i
    QPushButton* OK = nullptr;

    void Form_Load();
    void Form_Activate();
    void OK_Click()
    {
        dismissed = false;
        hide();
    }
    // Escape and the window's close button: the chooser is dismissed and chooses nothing.
    void reject() override
    {
        dismissed = true;
        hide();
    }
    bool dismissed = false;   // closed without OK

private:
    selrou();
};

class SelTrack : public QDialog, public platform::SingleInstance<SelTrack, platform::OnCreate::form_load> {
    Q_OBJECT
    friend class platform::SingleInstance<SelTrack, platform::OnCreate::form_load>;
public:
    QListWidget* Tracklist = nullptr;
    QLabel* Label1 = nullptr;
    std::vector<QPushButton*> OK;   // 0 "Alle", 1 "Nur markierte"

    void Form_Load();
    void Form_Activate();
    void OK_Click(int index);
    // Escape and the window's close button: the chooser is dismissed and keeps no section.
    void reject() override
    {
        dismissed = true;
        hide();
    }
    bool dismissed = false;   // closed without one of the two buttons

private:
    SelTrack();
};

// Refills a route list from the route table, keeping the choice it showed: lines 0.. are the
// routes up to the first one without points; a line is chosen when it was chosen before (on the
// very first filling only the first line is).
void route_list_refill(QListWidget* list);

// Shows `selwp` for sending (caption 1340) or printing (970).
void selwp_show(int caption);
// Shows `selrou` with a caption; one character per route of the table, "1" chosen, "0" not.
// Dismissed (Escape, the close button), it chooses no route and the list keeps the choice it
// offered.
std::string selrou_choose(const std::string& caption);
// Shows `SelTrack` with one line per track section, the last one selected; which lines are kept
// (none when it was dismissed).
std::vector<bool> seltrack_choose(const std::vector<std::string>& lines);

// Fills the send job's and the track download's entries of the choosers.
void choosers_install();
// Unloads the choosers (tests).
void choosers_reset();

}   // namespace edit
