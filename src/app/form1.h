// The main window.
#pragma once

#include <QMainWindow>
#include <vector>

class QAction;
class QListView;
class QMenu;
class QPushButton;
class QLabel;

namespace app {

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    static Form1& instance();
    static bool loaded();
    static void unload();

    // menus
    QMenu* datei = nullptr;
    QAction* Wayp_Datei_lesen = nullptr;
    std::vector<QAction*> Wayp_Datei_Speich;
    QAction* druck = nullptr;
    QMenu* bbb = nullptr;
    QMenu* pr = nullptr;
    QMenu* m_lang = nullptr;
    std::vector<QAction*> m_lang_sel;
    QMenu* Hilfe = nullptr;

    // controls
    QListView* wayp = nullptr;
    QPushButton* Routen_akt = nullptr;
    QPushButton* zeich_akt = nullptr;
    QLabel* filnam = nullptr;

    void m_lang_sel_add(int index, const std::string& caption);

private:
    Form1();
    static Form1* inst_;
};

}  // namespace app
