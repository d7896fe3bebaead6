// The language choice of the first start: one option per language of the language file, each
// captioned in its own language, and OK. OK without a choice does nothing.
#pragma once

#include "platform/single.h"

#include <QDialog>
#include <vector>

class QPushButton;
class QRadioButton;

namespace app {

class sellang : public QDialog, public platform::SingleInstance<sellang> {
    Q_OBJECT
    friend class platform::SingleInstance<sellang>;
public:
    std::vector<QRadioButton*> sel;
    QPushButton* OKButton = nullptr;
    bool chosen = false;   // OK took a language

    // Adds option i below the previous one and moves OK below it.
    void sel_add(int i, const std::string& caption);
    void OKButton_Click();

protected:
    void reject() override;   // closing without a choice

private:
    sellang();
};

}   // namespace app
