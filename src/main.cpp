#include "app/about.h"
#include "app/form1.h"
#include "core/lang.h"
#include "link/link.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    if (argc > 1) platform::set_command_line(argv[1]);
    auto ini = platform::program_dir() / "roamkit.ini";
    core::lang_akt = int(platform::profile_get_int(ini, "Main", "Lang3", 0));
    auto& f = app::Form1::instance();
    rlink::link_install();
    core::lang_menu_add = [](int i, const std::string& cap) { app::Form1::instance().m_lang_sel_add(i, cap); };
    core::lang_text(11);
    if (core::lang_akt < int(f.m_lang_sel.size())) f.m_lang_sel[size_t(core::lang_akt)]->setChecked(true);
    core::lang_apply_all();
    app::about_show(app::AboutFrom::Startup);
    f.show();
    return qapp.exec();
}
