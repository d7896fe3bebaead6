// The about box: the program's name, picture and version, and the conditions of use that the
// user accepts with OK or declines. A click on the picture arms a one-shot diagnosis of the next
// receive transfer (diag_once).
#pragma once

#include "platform/single.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace app {

inline constexpr int prog_version = 203;   // heads the program's own files and the language file

enum class AboutFrom {
    Startup,   // declining ends the program at once (nothing is loaded yet)
    Menu,      // declining returns false; the caller runs the normal exit
};

// Shows the about box modally and unloads it afterwards. Returns true when the user accepted.
// At start-up the box can only be left with OK or by declining; from the menu, closing the box
// counts as OK.
bool about_show(AboutFrom from);

class About : public QDialog, public platform::SingleInstance<About> {
    Q_OBJECT
    friend class platform::SingleInstance<About>;
public:
    QFrame* textfeld = nullptr;   // frames the upper part
    QLabel* Bild = nullptr;       // the picture, revealed by the activation
    QLabel* Vers = nullptr;       // version text
    QLabel* titel = nullptr;      // the program's name
    QLabel* rechte = nullptr;     // rights notice and conditions of use
    QPushButton* OK = nullptr;
    QPushButton* nicht = nullptr;

    AboutFrom from = AboutFrom::Startup;
    bool declined = false;

    void Form_Load();
    void Form_Activate();   // centres the picture, writes the version, reveals the picture
    void Bild_Click();
    void OK_Click();
    void nicht_Click();
    void reject() override;   // Escape

    // Shows the box and runs its activation once it is on the screen.
    int exec() override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    About();
    bool closed_ = false;
};

// The picture of the about box.
QPixmap about_picture();

}   // namespace app
