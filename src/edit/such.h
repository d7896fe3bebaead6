// The search dialog `such`: marks the main list's waypoints whose name or comment holds a search
// text, at the beginning or anywhere, as a new marking or added to the existing one. The main
// window shows it modally (platform::show_modal(&such::instance())); it stays loaded and is
// hidden after each search.
#pragma once

#include "platform/single.h"

#include <QDialog>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace edit {

class such : public QDialog, public platform::SingleInstance<such, platform::OnCreate::form_load> {
    Q_OBJECT
    friend class platform::SingleInstance<such, platform::OnCreate::form_load>;
public:
    QLineEdit* stext = nullptr;
    std::vector<QCheckBox*> nam;      // 0 "des &Namens", 1 "der &Beschreibung"
    std::vector<QRadioButton*> Anf;   // 0 "am &Anfang", 1 "an &beliebiger Stelle"
    QCheckBox* mark = nullptr;        // add to the existing marking
    QPushButton* OK = nullptr;
    QPushButton* Abbr = nullptr;
    bool stop = false;   // set by Abbr while a search runs

    void Form_Load();
    void Form_Activate();
    // A typed key through the filter: returns what goes in at the caret.
    std::string stext_KeyPress(const std::string& key);
    void nam_Click(int index);
    void OK_Click();
    void Abbr_Click();

    int exec() override;
    void reject() override { Abbr_Click(); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    such();
    int progress_w_ = 0;   // width of the progress bar drawn over the dialog's top, 0 none
};

void such_reset();

}   // namespace edit
