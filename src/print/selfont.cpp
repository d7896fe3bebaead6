/*
 * Builds and runs the modal font-size dialog: sixteen horizontal bars, each paired with a label
 * that shows its value, laid out as one row per drawing kind with the screen entry on the left and
 * the printer entry on the right. Form_Load copies core::font_sizes into the bars. Any bar change
 * refreshes its own label. "Standard" resets the bars from the default string. OK copies all bars
 * back and saves the map settings, while Abbr leaves the stored sizes untouched; both then hide
 * and unload the dialog.
 */
#include "print/selfont.h"

#include "core/lang.h"
#include "core/map_settings.h"
#include "core/tokenizer.h"
#include "platform/ui.h"
#include "print/centre.h"
#include "platform/vb.h"
#include "platform/choice_controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

namespace print {

void selfont::unload()
{
    // deleteLater defers the deletion to the event loop, because OK_Click and Abbr_Click call
    // unload from inside the dialog's own button handlers.
    if (inst_) inst_->deleteLater();
    inst_ = nullptr;
}

selfont::selfont()
{
    setObjectName("selfont");
    setModal(true);
    setProperty("Tag", "3710");
    auto* g = new QGridLayout(this);
    // Headings: rows 0..5 text kinds, 6 screen, 7 printer, 8 line width, 9 track, 10 routes.
    const char* tags[] = {"260", "1450", "3790", "3730", "3780", "3770", "3760", "3750", "3740", "3730", "1450"};
    for (int i = 0; i < 11; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QString("Bezeichnung1_%1").arg(i));
        l->setProperty("Tag", tags[i]);
        Bezeichnung1.push_back(l);
    }
    // Headings 6 and 7 each span two columns, over the number and bar pairs of the screen entries
    // (columns 1–2) and the printer entries (columns 3–4).
    g->addWidget(Bezeichnung1[6], 0, 1, 1, 2);
    g->addWidget(Bezeichnung1[7], 0, 3, 1, 2);
    // Each entry gets its own range from core::font_size_min/max. The lambda captures i, so every
    // bar updates only its own label.
    for (int i = 0; i < 16; ++i) {
        auto* n = new QLabel(this);
        n->setObjectName(QString("num_%1").arg(i));
        n->setMinimumWidth(24);
        QScrollBar* b = platform::value_bar(Qt::Horizontal, this);
        b->setObjectName(QString("ausw_%1").arg(i));
        b->setRange(core::font_size_min(i), core::font_size_max(i));
        b->setMinimumWidth(100);
        num.push_back(n);
        ausw.push_back(b);
        connect(b, &QScrollBar::valueChanged, this, [this, i] { ausw_Change(i); });
    }
    // Rows: the six text kinds, the line-width heading, routes and track line widths.
    auto row = [&](int r, QLabel* head, int entry) {
        // Row r puts the even (screen) entry in columns 1–2 and the following odd (printer) entry
        // in columns 3–4; for example, row(3, …, 4) shows entries 4 and 5.
        g->addWidget(head, r, 0);
        g->addWidget(num[size_t(entry)], r, 1);
        g->addWidget(ausw[size_t(entry)], r, 2);
        g->addWidget(num[size_t(entry + 1)], r, 3);
        g->addWidget(ausw[size_t(entry + 1)], r, 4);
    };
    // Text kinds fill rows 1–6 with entries 0–11. Row 7 holds only the line-width heading. Row 8
    // pairs heading 10 with entries 12 and 13, and row 9 pairs heading 9 with entries 14 and 15.
    for (int k = 0; k < 6; ++k) row(k + 1, Bezeichnung1[size_t(k)], 2 * k);
    g->addWidget(Bezeichnung1[8], 7, 0);
    row(8, Bezeichnung1[10], 12);
    row(9, Bezeichnung1[9], 14);
    Befehl1 = new QPushButton(this);
    Befehl1->setObjectName("Befehl1");
    Befehl1->setProperty("Tag", "790");
    OK = new QPushButton(this);
    OK->setObjectName("OK");
    OK->setProperty("Tag", "30");
    OK->setDefault(true);
    Abbr = new QPushButton(this);
    Abbr->setObjectName("Abbr");
    Abbr->setProperty("Tag", "2350");
    g->addWidget(Befehl1, 10, 0);
    g->addWidget(OK, 10, 3);
    g->addWidget(Abbr, 10, 4);
    connect(Befehl1, &QPushButton::clicked, this, [this] { Befehl1_Click(); });
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(Abbr, &QPushButton::clicked, this, [this] { Abbr_Click(); });
}

void selfont::Form_Load()
{
    core::form_texts_set(this);
    adjustSize();
    centre(this);
    for (int i = 0; i < 16; ++i) {
        // A stored size outside the bar's range is put on the nearest end of the range.
        const int v = std::clamp(core::font_sizes[size_t(i)], core::font_size_min(i), core::font_size_max(i));
        ausw[size_t(i)]->setValue(v);
        // setValue emits valueChanged only when the value actually changes, so the label is filled
        // explicitly for bars whose value stays the same.
        ausw_Change(i);
    }
}

void selfont::ausw_Change(int index) { num[size_t(index)]->setText(QString::number(ausw[size_t(index)]->value())); }

void selfont::Befehl1_Click()
{
    std::string d = core::font_sizes_default;
    // Each pass reads the next blank-separated value from the local copy d, in entry order.
    // setValue refreshes the labels through valueChanged, and nothing is stored until OK is
    // clicked.
    for (int i = 0; i < 16; ++i) ausw[size_t(i)]->setValue(int(vb::val(core::str_token(d, ' '))));
}

void selfont::OK_Click()
{
    // All sixteen values are stored before the profile is written, so the saved settings hold the
    // whole table.
    for (int i = 0; i < 16; ++i) core::font_sizes[size_t(i)] = ausw[size_t(i)]->value();
    core::map_settings_write();
    hide();
    unload();
}

void selfont::Abbr_Click()
{
    hide();
    unload();
}

void font_s_Click()
{
    platform::show_modal(&selfont::instance());
    // The dialog unloads itself on OK and Abbr; a dialog closed otherwise is unloaded here.
    if (selfont::loaded()) selfont::unload();
}

}   // namespace print
