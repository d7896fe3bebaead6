// The panel's track file and receiver menus and the track title field. The commands settle their
// questions and hand the work to the job runner ("T_O", "T_L", "T_S") or to the track save.
#include "map/window/panel_cmds.h"

#include "app/entries.h"
#include "app/op.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/map_settings.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/tokenizer.h"
#include "core/track.h"
#include "formats/trackjobs.h"
#include "link/live.h"
#include "map/render/drawing.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include <stdexcept>

namespace map {

namespace {

// Text 1290: add to the track? No (the default) replaces it, Cancel (and Escape) backs out.
int ask_add()
{
    return platform::msgbox(core::lang_text(1290),
                            platform::vbYesNoCancel | platform::vbQuestion | platform::vbDefaultButton2);
}

}   // namespace

void filnam_show(const std::string& text)
{
    if (zeich_st* p = panel_loaded()) p->filnam->setText(platform::to_q(text));
}

void Track_datei_lesen_Click()
{
    try {
        rlink::pos_stop = true;
        if (core::track_anz >= 0 && !core::track_save_before_replace()) return;
        int caption = 6410;
        bool add = false;
        if (core::track_anz >= 0) {
            const int a = ask_add();
            if (a == platform::vbCancel) return;
            add = a == platform::vbYes;
            if (add) caption = 6420;
        }
        // only a file the read takes points from enters the dialog's recent files
        core::RecentKeep recent("T");
        const std::string old_file = core::track_file, old_fmt = core::track_fmt;
        core::selfil_name = core::track_file;
        if (core::selfil_name.empty()) {
            const core::RecentEntry last = core::recent_entry(core::ini_get("Main", "Last_T0"));
            core::selfil_name = last.path;
            core::track_fmt = last.format;
        }
        core::SelfilChoice choice;
        if (core::hooks.selfil_show) choice = core::hooks.selfil_show(caption, "T_O");
        else core::selfil_name.clear();
        if (core::selfil_name.empty()) {
            core::track_fmt = old_fmt;
            return;
        }
        zeich_st* panel = panel_loaded();
        const QString old_label = panel ? panel->filnam->text() : QString();
        if (add) {
            std::string dir = core::file_dir(core::selfil_name);
            core::track_file = !dir.empty() && dir.back() == '/' ? dir : dir + "/";
        } else {
            // the track is replaced when the file gives its first point: a read that stops
            // before leaves the old track, its file name and its changed mark
            formats::track_replace_pending = [] {
                core::track_resize(-1);
                core::track_changed = false;
                core::track_replaced();
            };
            core::track_file = core::selfil_name;
        }
        core::track_fmt = core::token_n(choice.format_text, ' ', 2);
        filnam_show(core::lang_text(1820, core::file_name(core::track_file)));
        // a read that took nothing leaves the track's file name and format as they were
        core::OpenedFileKeep keep(core::track_file, core::track_fmt, old_file, old_fmt, [old_label] {
            formats::track_replace_pending = nullptr;
            if (zeich_st* p = panel_loaded()) p->filnam->setText(old_label);
        });
        app::job_run("T_O");
        recent.used = core::read_took;
        formats::track_replace_pending = nullptr;
        alt_options_set();
    } catch (const std::exception& e) {
        platform::report_error(e, "Track_Datei_lesen_Click");
    }
}

void Track_Datei_speich_Click(int index)
{
    rlink::pos_stop = true;
    core::track_datei_speichern(index);
}

void Track_Garmin_lesen_Click()
{
    // Yes to the add question keeps the track: the received points follow it; Cancel backs out
    const int a = core::track_anz >= 0 ? ask_add() : platform::vbYes;
    if (a == platform::vbCancel) return;
    if (a == platform::vbNo) {
        if (!core::track_save_before_replace()) return;
        // the track is replaced when its first point is received: a download that brings none
        // leaves the old track, its file name and its changed mark
        formats::track_replace_pending = [] {
            core::track_resize(-1);
            core::track_replaced();
            if (zeich_st* p = panel_loaded()) {
                p->track_titel->clear();
                p->track_titel->show();
                p->punkt_index->setValue(0);
            }
            filnam_show(core::lang_text(3730));
            core::track_file.clear();
            if (edit_mode) schliess_pu_Click();
        };
    }
    rlink::pos_stop = true;
    app::job_run("T_L");
    formats::track_replace_pending = nullptr;
    app::clock_message();
    alt_options_set();
}

void Track_Garmin_Speichern_Click()
{
    rlink::pos_stop = true;
    app::job_run("T_S");
}

void track_titel_GotFocus()
{
    zeich_st* p = panel_loaded();
    if (!p) return;
    QLineEdit* t = p->track_titel;
    const QString s = t->text();
    if (!s.startsWith('<')) return;
    t->setCursorPosition(0);
    platform::do_events();
    const int gt = int(s.indexOf('>'));
    if (gt >= 0) t->setSelection(0, gt + 1);
}

void track_titel_KeyPress() { core::track_changed = true; }

bool track_has_alt()
{
    for (int i = 0; i <= core::track_anz; ++i)
        if (core::track_pts[size_t(i)].alt != -32768) return true;
    return false;
}

void alt_options_set()
{
    const bool has = track_has_alt();
    zeich_st* p = panel_loaded();
    if (!p) {
        if (!has) core::map_opts.zeigen_diag_alt = 0;
        return;
    }
    p->zeigen_alt->setVisible(has);
    p->zeigen_diag_alt->setEnabled(has);
    if (!has) p->zeigen_diag_s->setChecked(true);   // the diagram shows the speed
    const bool limit = has && check_value(p->zeigen_alt) == 1;
    p->alt_feld->setVisible(limit);
    p->alt_e->setVisible(limit);
}

}   // namespace map
