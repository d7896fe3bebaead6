// The dialog `selfont`: the sixteen font sizes and line widths of drawings, each once for the map
// window (even entries) and once for the printer (odd entries), stored in the profile.
#pragma once

#include "platform/single.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPushButton;
class QScrollBar;

namespace print {

class selfont : public QDialog, public platform::SingleInstance<selfont, platform::OnCreate::form_load> {
    Q_OBJECT
    friend class platform::SingleInstance<selfont, platform::OnCreate::form_load>;
public:
    static void unload();

    std::vector<QScrollBar*> ausw;       // entry i of the table
    std::vector<QLabel*> num;            // its value
    std::vector<QLabel*> Bezeichnung1;   // row and column headings
    QPushButton* Befehl1 = nullptr;      // "Standard"
    QPushButton* OK = nullptr;
    QPushButton* Abbr = nullptr;

    void Form_Load();
    void ausw_Change(int index);
    void Befehl1_Click();
    void OK_Click();
    void Abbr_Click();
    void reject() override { Abbr_Click(); }

private:
    selfont();
};

// The panel's menu command: shows the dialog modally.
void font_s_Click();

}   // namespace print
