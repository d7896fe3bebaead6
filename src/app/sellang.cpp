/*
 * Builds the first-start language dialog, a column of radio buttons with OK below the last.
 * sel_add appends an option below the previous one, captions it, moves OK and refits the dialog.
 * OKButton_Click takes the first checked option as lang_akt, ticks the matching menu entry when
 * the main window is loaded, stores the choice under "Main", "Lang3" and accepts. Closing instead
 * uses language 0 for this run and stores nothing.
 */
#include "app/sellang.h"

#include "app/form1.h"
#include "core/lang.h"
#include "core/settings.h"
#include "platform/cp1252.h"
#include "platform/title.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace app {

sellang::sellang()
{
    setObjectName("sellang");
    setProperty("Form", "sellang");
    setWindowTitle(QStringLiteral("Roamkit user language selection"));
    auto* first = new QRadioButton(this);
    first->setGeometry(24, 16, 260, 24);
    sel.push_back(first);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    // With i 0 no button is added: this captions the first option, places OK and sets the first
    // size.
    sel_add(0, "");
}

void sellang::sel_add(int i, const std::string& caption)
{
    if (i > 0) {
        QRadioButton* prev = sel.back();
        auto* o = new QRadioButton(this);
        o->setGeometry(prev->x(), prev->y() + prev->height(), prev->width(), prev->height());
        o->setVisible(true);
        sel.push_back(o);
    }
    // The caption lands only on an existing button; calls in order 0, 1, 2 make option i the one
    // just appended.
    if (i < int(sel.size())) sel[size_t(i)]->setText(platform::to_q(caption));
    QRadioButton* last = sel.back();
    OKButton->setGeometry(last->x(), last->y() + last->height() + 8, 100, 28);
    // wide enough for the options and for the whole title
    setFixedSize(std::max(310, platform::title_width(*this)), OKButton->y() + 2 * OKButton->height());
}

void sellang::OKButton_Click()
{
    // With no option checked the loop ends without closing.
    for (int i = 0; i < int(sel.size()); ++i) {
        if (!sel[size_t(i)]->isChecked()) continue;
        core::lang_akt = i;
        if (Form1::loaded()) {
            auto& m = Form1::instance().m_lang_sel;
            if (i < int(m.size())) m[size_t(i)]->setChecked(true);
        }
        core::ini_put("Main", "Lang3", core::ini_num(i));
        chosen = true;
        accept();
        return;
    }
}

void sellang::reject()
{
    // Closed without a choice: the first language for this run; the question comes again at the
    // next start.
    core::lang_akt = 0;
    QDialog::reject();
}

}   // namespace app
