// The language choice of the first start: one option per language of the language file, each
// captioned in its own language, and OK. OK without a choice does nothing.
#pragma once

#include <QDialog>
#include <vector>

class QPushButton;
class QRadioButton;

namespace app {

class sellang : public QDialog {
    Q_OBJECT
public:
    static sellang& instance();
    static bool loaded();
    static void unload();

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
    static sellang* inst_;
};

}  // namespace app
