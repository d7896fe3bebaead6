// Every window of the program in each language, texted as the language menu texts it: an access
// key ("&" before a letter) leads to one control per window and to one entry per menu, and the
// English interface shows no German text (but the language menu's own names).
#include "all_windows.h"

#include "app/about.h"
#include "app/help.h"
#include "app/op.h"
#include "app/op2.h"
#include "app/sellang.h"
#include "core/lang.h"
#include "edit/choosers.h"
#include "edit/einfueg_q.h"
#include "edit/routen.h"
#include "edit/such.h"
#include "edit/waypoint.h"
#include "formats/selfil.h"
#include "link/garmin_prop.h"
#include "map/window/t_to_r.h"
#include "platform/cp1252.h"
#include "print/selfont.h"
#include "print/selprinter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The access key of a caption: the letter after its first single "&" ("&&" is an "&"), lower
// case; none when it has none.
QChar access_key(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return {};
}

// The captions of one place where a key must be unique: a window's controls with its menu bar's
// titles, or one menu's entries.
struct Scope {
    std::string name;
    std::vector<QString> captions;
};

void menu_scopes(QMenu* m, const std::string& where, std::vector<Scope>& out)
{
    Scope s{where + " / " + m->title().toStdString(), {}};
    for (QAction* a : m->actions()) {
        if (a->isSeparator()) continue;
        s.captions.push_back(a->text());
        if (a->menu()) menu_scopes(a->menu(), where, out);
    }
    out.push_back(s);
}

std::vector<Scope> scopes_of(QWidget* w)
{
    const std::string name = w->property("Form").toString().toStdString();
    std::vector<Scope> out;
    Scope own{name, {}};
    if (auto* mw = qobject_cast<QMainWindow*>(w)) {
        for (QAction* a : mw->menuBar()->actions()) {
            if (!a->isVisible()) continue;
            own.captions.push_back(a->text());
            if (a->menu()) menu_scopes(a->menu(), name, out);
        }
    }
    // the controls the window shows when it opens (a frame shown in place of another brings its own)
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(w)) own.captions.push_back(b->text());
    for (QGroupBox* g : w->findChildren<QGroupBox*>())
        if (g->isVisibleTo(w)) own.captions.push_back(g->title());
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy() && l->isVisibleTo(w)) own.captions.push_back(l->text());
    out.push_back(own);
    return out;
}

// The German texts of the language file that differ from their English ones.
std::set<std::string> german_only_texts()
{
    std::ifstream in(std::string(ROAMKIT_DATA_DIR) + "/roamkit.txt", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::set<std::string> out, english;
    std::string line;
    std::istringstream lines(ss.str());
    std::getline(lines, line);   // the header
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos) continue;
        const std::string de = line.substr(a + 1, b - a - 1), en = line.substr(b + 1);
        if (!en.empty() && de != en) out.insert(de);
        english.insert(en);
    }
    // a German text that is an English one too ("&Edit") is no German word
    for (const std::string& en : english) out.erase(en);
    return out;
}

class AccessKeys : public allwin::AllWindowsTest {
protected:
    // Every window of the program, loaded as it loads when first opened.
    static void load_all()
    {
        edit::WAYPOINT::instance();
        edit::Routen::instance();
        edit::such::instance();
        edit::selwp::instance();
        edit::selrou::instance();
        edit::SelTrack::instance();
        edit::einfueg_q::instance();
        app::About::instance();
        app::Op::instance();
        app::Op2::instance();
        app::sellang::instance();
        formats::selfil::instance();
        rlink::Garmin_prop::instance();
        map::zeich::instance();
        map::zeich_st::instance();
        map::T_to_R::instance();
        map::T_to_R2::instance();
        print::selfont::instance();
        print::Selprinter::instance();
    }
    void language(int k)
    {
        test::Scripted s;
        app::Form1::instance().m_lang_sel[size_t(k)]->trigger();
        EXPECT_EQ(core::lang_akt, k);
    }
};

TEST_F(AccessKeys, EachKeyLeadsToOneControlPerWindowInEachLanguageAndEnglishShowsNoGerman)
{
    load_all();
    const std::set<std::string> german = german_only_texts();
    // the names of the languages in the language menu stay each in its own language
    std::set<std::string> language_names;
    for (QAction* a : app::Form1::instance().m_lang_sel) language_names.insert(platform::from_q(a->text()));
    // names, not words: the receiver's make as the menu bar names it and the default profile
    language_names.insert({"&Garmin", "Standard"});
    // German captions of the windows' design that share a key with another designed caption;
    // they keep their German captions (the English ones are free and do not)
    const std::set<QString> designed_pairs = {
        "&entfernen|Route &einf\u00fcgen...",
        "an &beliebiger Stelle|der &Beschreibung",
        "&Abbrechen|am &Anfang",
        "&Serieller Anschluss|&schreiben...",
        "&Gitterwerte mit Punkt (km)|Einheit f\u00fcr &Geschwindigkeit",
        "&Hintergrund blau|Einheit f\u00fcr &H\u00f6he",
    };
    for (const int k : {1, 0}) {
        language(k);
        SCOPED_TRACE(k == 0 ? "German" : "English");
        int windows = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->property("Form").isValid() || qobject_cast<QMenu*>(w)) continue;
            ++windows;
            for (const Scope& s : scopes_of(w)) {
                // the buttons of one control array share their caption and are one place to go
                std::map<QChar, std::set<QString>> by_key;
                for (const QString& c : s.captions)
                    if (const QChar key = access_key(c); !key.isNull()) by_key[key].insert(c);
                for (const auto& [key, captions] : by_key) {
                    const QStringList both(captions.begin(), captions.end());
                    if (k == 0 && designed_pairs.count(both.join('|'))) continue;
                    EXPECT_EQ(captions.size(), 1u) << s.name << ": Alt+" << QString(key).toStdString() << " in \""
                                                   << both.join("\", \"").toStdString() << "\"";
                }
                if (k != 1) continue;
                for (const QString& c : s.captions) {
                    const std::string t = platform::from_q(c);
                    if (language_names.count(t)) continue;
                    EXPECT_EQ(german.count(t), 0u) << s.name << ": German text \"" << c.toStdString() << "\"";
                }
            }
            if (k != 1) continue;
            for (QLabel* l : w->findChildren<QLabel*>()) {
                const std::string t = platform::from_q(l->text());
                EXPECT_EQ(german.count(t), 0u)
                    << w->property("Form").toString().toStdString() << "." << l->objectName().toStdString()
                    << ": German text \"" << l->text().toStdString() << "\"";
            }
        }
        EXPECT_GE(windows, 18);
    }
}

}   // namespace
