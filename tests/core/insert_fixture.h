// Set-up of the insertion, deletion and save tests: the model fixture plus a stand-in for the
// main window's list (lines in insertion order, each with its item number and marking), the
// receiver options switched off, and helpers that answer the duplicate-name dialog.
#pragma once

#include "model_fixture.h"

#include "core/save.h"
#include "core/settings.h"
#include "core/symbols.h"
#include "core/wayp_insert.h"
#include "edit/einfueg_q.h"

#include <QCheckBox>
#include <QRadioButton>

#include <algorithm>
#include <string>
#include <vector>

namespace test {

// The main list: lines in the order they were added.
struct FakeList {
    struct Line {
        int item;
        bool marked;
    };
    std::vector<Line> lines;
    int adds = 0;   // lines built (added or renewed)

    void attach()
    {
        core::main_list.count = [this] { return int(lines.size()); };
        core::main_list.item = [this](int l) { return lines.at(size_t(l)).item; };
        core::main_list.set_item = [this](int l, int it) { lines.at(size_t(l)).item = it; };
        core::main_list.marked = [this](int l) { return lines.at(size_t(l)).marked; };
        core::main_list.unmark_all = [this] {
            for (auto& l : lines) l.marked = false;
        };
        core::main_list.find = [this](int it) {
            for (size_t l = 0; l < lines.size(); ++l)
                if (lines[l].item == it) return int(l);
            return -1;
        };
        core::main_list.add = [this](int it, bool m) {
            lines.push_back({it, m});
            ++adds;
        };
        core::main_list.remove = [this](int l) { lines.erase(lines.begin() + l); };
    }
    void mark_items(std::initializer_list<int> items)
    {
        for (auto& l : lines) l.marked = std::find(items.begin(), items.end(), l.item) != items.end();
    }
    std::vector<int> marked_items() const
    {
        std::vector<int> r;
        for (auto& l : lines)
            if (l.marked) r.push_back(l.item);
        return r;
    }
};

class InsertTest : public ModelTest {
protected:
    FakeList list;
    void SetUp() override
    {
        ModelTest::SetUp();
        resets();
        list.attach();
    }
    void TearDown() override
    {
        resets();
        ModelTest::TearDown();
    }
    // An empty list again (the table, its routes and every hook), the list stand-in attached.
    void fresh()
    {
        core::model_reset();
        edit::einfueg_q_install();
        list.lines.clear();
        list.attach();
    }
    static void resets()
    {
        core::wayp_insert_reset();
        core::save_reset();
        edit::einfueg_q_reset();
        edit::einfueg_q_install();
        core::settings_reset();
        core::symbols_reset();
    }

    // A waypoint as a reader hands it over.
    static core::wp_in_rec rec(const std::string& name, const std::string& comment, core::pos_rec p, int32_t time = 0,
                               int16_t prox = 0, int16_t symb_disp = 0, int16_t alt = -32768)
    {
        core::wp_in_rec r;
        r.name = name;
        r.comment = comment;
        r.pos = p;
        r.time = time;
        r.prox = prox;
        r.symb_disp = symb_disp;
        r.alt = alt;
        return r;
    }

    // Inserts a whole batch: start call, the records, end call; returns the summary.
    static std::string batch(std::vector<core::wp_in_rec> recs, int start, int insert, int end)
    {
        core::wp_in_rec r;
        if (start) core::wayp_einfueg(r, start);
        for (auto& x : recs) core::wayp_einfueg(x, insert);
        core::wayp_einfueg(r, end);
        return r.comment;
    }
};

// A scripted answer of the duplicate-name dialog: the option, the two check boxes and, for
// option 2, the name typed into the rename box (empty: the proposal stays).
inline std::function<int(QWidget*)> answer(int choice, bool ohne = false, bool nur = false, std::string name = "")
{
    return [=](QWidget* w) {
        auto* q = static_cast<edit::einfueg_q*>(w);
        q->Form_Activate();
        q->wp_sel_Click(choice);
        if (ohne) {
            q->ohne->setChecked(true);
            q->ohne_Click();
            q->nur->setChecked(nur);
        }
        if (!name.empty()) q->set_nam_text(name);
        q->OK_Click();
        return platform::ModalAccepted;
    };
}

}   // namespace test
