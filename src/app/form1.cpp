#include "app/form1.h"

#include "core/lang.h"
#include "platform/cp1252.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace app {

Form1* Form1::inst_ = nullptr;

Form1& Form1::instance()
{
    if (!inst_) inst_ = new Form1();
    return *inst_;
}

bool Form1::loaded() { return inst_ != nullptr; }

void Form1::unload()
{
    delete inst_;
    inst_ = nullptr;
}

static QAction* tagged(QMenu* m, const char* tag)
{
    auto* a = m->addAction(QString());
    a->setProperty("Tag", tag);
    return a;
}

static QMenu* tagged_menu(QMenuBar* bar, const char* tag)
{
    auto* m = bar->addMenu(QString());
    m->menuAction()->setProperty("Tag", tag);
    return m;
}

Form1::Form1()
{
    setProperty("Form", "Form1");
    setWindowTitle("Roamkit");
    auto* bar = menuBar();
    datei = tagged_menu(bar, "340");
    Wayp_Datei_lesen = tagged(datei, "350");
    Wayp_Datei_Speich.push_back(tagged(datei, "360"));
    Wayp_Datei_Speich.push_back(tagged(datei, "370"));
    druck = tagged(datei, "380");
    bbb = tagged_menu(bar, "450");
    pr = tagged_menu(bar, "780");
    m_lang = bar->addMenu("Sprache / Language");
    m_lang_sel.push_back(m_lang->addAction("&English"));
    m_lang_sel[0]->setCheckable(true);
    Hilfe = tagged_menu(bar, "820");

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    auto* buttons = new QHBoxLayout;
    Routen_akt = new QPushButton(central);
    Routen_akt->setProperty("Tag", "250");
    zeich_akt = new QPushButton(central);
    zeich_akt->setProperty("Tag", "240");
    buttons->addWidget(Routen_akt);
    buttons->addWidget(zeich_akt);
    buttons->addStretch();
    v->addLayout(buttons);
    wayp = new QListView(central);
    v->addWidget(wayp);
    filnam = new QLabel(central);
    v->addWidget(filnam);
    setCentralWidget(central);
    resize(800, 560);
}

void Form1::m_lang_sel_add(int index, const std::string& caption)
{
    if (index < int(m_lang_sel.size())) return;
    auto* a = m_lang->addAction(platform::to_q(caption));
    a->setCheckable(true);
    m_lang_sel.push_back(a);
}

}  // namespace app
