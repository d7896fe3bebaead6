// The duplicate-name dialog: a waypoint being stored has the key of one already in the list (or
// another name at the same position). It shows both, offers to keep the old one, take the new
// one or keep both with a new name for the new one, and can apply the answer to the rest of the
// batch. The dialog only collects the answer; einfueg_q_fill fills it, shows it and turns the
// answer into its result.
#pragma once

#include "core/waypoints.h"
#include "platform/single.h"

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace edit {

class einfueg_q : public QDialog, public platform::SingleInstance<einfueg_q> {
    Q_OBJECT
    friend class platform::SingleInstance<einfueg_q>;
public:
    QLabel* entf = nullptr;              // distance line; its left edge is the dialog's margin
    std::vector<QRadioButton*> wp_sel;   // 0 keep the old, 1 take the new, 2 keep both
    QLabel* beschr_a = nullptr;          // description of the waypoint in the list
    QLabel* beschr_n = nullptr;          // description of the incoming one
    QWidget* neunam = nullptr;           // rename box
    QLabel* Bezeichnung1 = nullptr;      // "neuer Name"
    QLabel* Bezeichnung2 = nullptr;      // "Beschreibung"
    QLineEdit* nam = nullptr;            // new name
    QPlainTextEdit* kom = nullptr;       // new comment
    QCheckBox* ohne = nullptr;           // do not ask again
    QCheckBox* nur = nullptr;            // ... only for near ones
    QPushButton* OK = nullptr;

    // Texts of the fields as program text (Windows-1252).
    std::string nam_text() const;
    void set_nam_text(const std::string& s);
    std::string kom_text() const;
    void set_kom_text(const std::string& s);
    int choice() const;   // index of the selected option, -1 when none

    void Form_Activate();
    void wp_sel_Click(int index);
    void ohne_Click();
    void OK_Click();
    // A typed key (one character, or a control key) as the name and comment fields filter it;
    // returns the text that goes in at the caret ("" for nothing).
    std::string nam_KeyPress(const std::string& key);
    std::string kom_KeyPress(const std::string& key);
    void nam_Change();
    void kom_Change();

    // The modal show runs the activation first.
    int exec() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    einfueg_q();
    void type_at_caret(QWidget* field, const std::string& text);
    bool changing_ = false;
    int kom_one_line_h_ = 0;
};

// Fills the dialog for a conflict between `old` (in the list) and `neu` (coming in), shows it
// and returns choice + 3 * ohne + 3 * ohne * nur (0..8). idx < 0: called by the insertion (-1,
// or -2 in match mode); idx >= 0: called by the waypoint dialog for the edit of entry idx, which
// the name check leaves out, and the dialog offers no "do not ask again". When the user kept
// both and it is no position conflict, neu's name and comment are the ones the user gave.
int einfueg_q_fill(const core::wayp_rec& old, core::wp_in_rec& neu, int idx);

// Makes the dialog the insertion's duplicate question (core::hooks.einfueg_q).
void einfueg_q_install();

// Destroys the dialog (tests).
void einfueg_q_reset();

}   // namespace edit
