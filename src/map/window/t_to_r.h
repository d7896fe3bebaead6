// The two small dialogs of a route from the track: T_to_R asks for the route name, the first new
// waypoint's name, the distance limit and whether existing waypoints may be used; T_to_R2 asks
// what to do with a route that has as many points as the receiver takes or more. Both are
// hidden, not destroyed, when they close, so their options keep the last choice.
#pragma once

#include "platform/single.h"

#include <QDialog>
#include <string>
#include <vector>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace map {

// "class": the job of the same name (track_route.h) may be declared already.
class T_to_R : public QDialog, public platform::SingleInstance<class T_to_R> {
    Q_OBJECT
    friend class platform::SingleInstance<T_to_R>;
public:
    QGroupBox* Frame1 = nullptr;
    std::vector<QRadioButton*> erzeug;   // 0 existing ones too, where possible; 1 only new ones
    QLabel* Label3 = nullptr;
    QLineEdit* Rounam = nullptr;   // the route name
    QLabel* Label_nam = nullptr;
    QLineEdit* nam = nullptr;   // the first new waypoint's name; empty = cancelled
    QLabel* Label1 = nullptr;
    QLineEdit* limit = nullptr;   // the distance limit
    QLabel* einh = nullptr;       // its unit
    QPushButton* OK = nullptr;
    QPushButton* Abbr = nullptr;

    std::string text(QLineEdit* f) const;
    void set_text(QLineEdit* f, const std::string& s);

    void OK_Click();
    void Abbr_Click();
    // A typed key as the field takes it: what goes in at the caret ("" for nothing).
    std::string nam_KeyPress(const std::string& key);
    std::string Rounam_KeyPress(const std::string& key);

    void reject() override;   // Esc: as Abbr

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    T_to_R();
};

class T_to_R2 : public QDialog, public platform::SingleInstance<T_to_R2> {
    Q_OBJECT
    friend class platform::SingleInstance<T_to_R2>;
public:
    QLabel* anw = nullptr;            // the question
    std::vector<QRadioButton*> akt;   // 0 keep, 1 split, 2 build again larger, 3 discard
    QPushButton* OK = nullptr;

    // The chosen option (0 when none of 1..3 is set).
    int choice() const;
    void OK_Click();
    void reject() override;   // closing by the frame: the options as they stand

protected:
    void keyPressEvent(QKeyEvent* e) override;   // Esc does not close it

private:
    T_to_R2();
};

}   // namespace map
