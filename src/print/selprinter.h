// The printer set-up of every print run and its dialog `Selprinter`: the choice of the printer
// (the system's printers and the PDF file target), black-and-white printing, the printer's own
// settings (the page set-up for that printer, guarded by a marker in the settings file), then the
// page in millimetres, its orientation and the check that it is large enough.
#pragma once

#include "platform/single.h"

#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace print {

class Selprinter : public QDialog, public platform::SingleInstance<Selprinter, platform::OnCreate::form_load> {
    Q_OBJECT
    friend class platform::SingleInstance<Selprinter, platform::OnCreate::form_load>;
public:
    static void unload();

    QLabel* Label1 = nullptr;
    QListWidget* psel = nullptr;   // device names of the printers
    QCheckBox* sw = nullptr;       // black and white
    QPushButton* prop = nullptr;   // the printer's own settings
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    int printer_index = -1;   // line of the current printer at the last activation

    void Form_Load();
    void Form_Activate();
    void OKButton_Click();
    void CancelButton_Click();
    void prop_Click();
    void reject() override { CancelButton_Click(); }

    int list_index() const;   // psel's ListIndex (-1: nothing chosen)
    void set_list_index(int i);

private:
    Selprinter();
};

// The settings key of the guard marker for a printer ([Main] "Printer_prop " + device name), with
// the characters a key cannot hold ("=", "[", "]", line breaks) replaced by "_".
std::string printer_prop_key(const std::string& device);

// Shows the printer choice when `choose`, puts the page into millimetres and the orientation, and
// checks the page. True when printing may go on; false on a cancelled choice, a declined page
// check or any failure.
bool printer_setup(bool landscape, bool choose);

}   // namespace print
