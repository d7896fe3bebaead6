// The calibration frame's controls inside the map panel and their wiring to the handlers.
#include "map/window/cal_state.h"

#include "app/hooks.h"
#include "core/lang.h"
#include "geo/select.h"
#include "map/window/zeich_st_build.h"
#include "map/window/cal_popups.h"
#include "map/window/mouse.h"
#include "map/window/popups.h"
#include "map/window/zeich.h"
#include "map/window/zeich_st.h"
#include "platform/cp1252.h"
#include "platform/fields.h"
#include "platform/ui.h"
#include "platform/choice_controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace map {

namespace {

// The one frame that get() hands out. The constructor sets it, and the destructor clears it only
// while it still points at that frame.
CalFrame* frame_inst = nullptr;

// The key filter on a latitude or longitude field: the typed character goes through
// cal_key_filter and is inserted as it comes out.
bool coordinate_key(QLineEdit* e, bool lat_field, QKeyEvent* k)
{
    const QString t = k->text();
    // Control and Alt combinations and multi-character texts pass through untouched, so shortcuts
    // keep working.
    if (t.size() != 1 || k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const std::string typed = platform::from_q(t);
    // Control characters such as backspace reach the field unfiltered.
    if (typed.size() != 1 || static_cast<unsigned char>(typed[0]) < 32) return false;
    const std::string field = platform::from_q(e->text());
    // cal_key_filter gets the text before the caret and the whole field, so it can judge the
    // character by where it lands.
    const std::string before = platform::from_q(e->text().left(e->cursorPosition()));
    bool refused = false;
    // A zero result inserts nothing. refused only decides the beep, so a character can be replaced
    // or dropped without one.
    const char c = cal_key_filter(geo::posform_sel, lat_field, before, field, typed[0], refused);
    if (refused) platform::beep();
    if (c != 0) e->insert(platform::to_q(std::string(1, c)));
    // Returning true consumes the key, so only the filtered character reaches the field.
    return true;
}

}   // namespace

void TitleEdit::GotFocus()
{
    const QString t = text();
    // Only a text starting with '<' is selected, up to and including the first '>': 6 characters
    // of "<Mill> x". Without a '>', nothing is selected and the caret goes to the start.
    if (!t.startsWith('<')) return;
    const int close = t.indexOf('>');
    setSelection(0, close < 0 ? 0 : close + 1);
    if (close < 0) setCursorPosition(0);
}

void TitleEdit::focusInEvent(QFocusEvent* e)
{
    // The base handler runs first and the selection is set after it, so the selection is what
    // remains.
    QLineEdit::focusInEvent(e);
    GotFocus();
}

CalFrame::CalFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName("cal_frame");
    // Registering here lets get() return this frame once the panel counts as loaded.
    frame_inst = this;
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    grid_ = new QGridLayout;
    top->addLayout(grid_);
    const char* head_tags[] = {"5670", "5680"};
    // Point 1's heading is red and point 2's blue; the value goes into the style sheet as six hex
    // digits, 0x0000FF as #0000ff.
    const int head_colour[] = {0xFF0000, 0x0000FF};   // RGB: red, blue
    Bezeichnung3 = tagged<QLabel>(this, "Bezeichnung3", "5660");
    T_zone = tagged<QLabel>(this, "T_zone", "4240");
    T_lon = tagged<QLabel>(this, "T_lon", "930");
    T_lat = tagged<QLabel>(this, "T_lat", "940");
    kopiert = tagged<QLabel>(this, "kopiert", "5650");
    // Grid rows: 0 headings, 1 pixel x/y, 3 zone, 4 and 5 latitude and longitude in the order
    // rows_lay_out sets, 6 waypoint list, 7 comment, 8 the fest box.
    grid_->addWidget(Bezeichnung3, 1, 0);
    grid_->addWidget(T_zone, 3, 0);
    grid_->addWidget(kopiert, 6, 0);
    for (int i = 0; i < 2; ++i) {
        const size_t k = size_t(i);
        Punkt_l[k] = tagged<QLabel>(this, "Punkt_l", head_tags[i]);
        Punkt_l[k]->setStyleSheet(
            QString("color: white; background-color: #%1").arg(head_colour[i], 6, 16, QChar('0')));
        x[k] = tagged<QLabel>(this, "x", nullptr);
        y[k] = tagged<QLabel>(this, "y", nullptr);
        x[k]->setText("x = ");
        y[k]->setText("y = ");
        zone[k] = tagged<QLineEdit>(this, "zone", nullptr);
        lon[k] = tagged<QLineEdit>(this, "lon", nullptr);
        lat[k] = tagged<QLineEdit>(this, "lat", nullptr);
        wayp[k] = tagged<QComboBox>(this, "wayp", nullptr);
        // A pick list: its text shows the chosen waypoint, a hand entry (text 6370) or a stored
        // name in angle brackets, but typing changes nothing.
        platform::typed_combo(wayp[k]);
        // Read-only, so the text can be set from code (a bracketed name or a hand entry) but not
        // typed.
        wayp[k]->lineEdit()->setReadOnly(true);
        kom[k] = tagged<QLabel>(this, "kom", nullptr);
        auto* xy = new QHBoxLayout;
        xy->addWidget(x[k]);
        xy->addWidget(y[k]);
        grid_->addWidget(Punkt_l[k], 0, i + 1);
        grid_->addLayout(xy, 1, i + 1);
        grid_->addWidget(zone[k], 3, i + 1);
        grid_->addWidget(wayp[k], 6, i + 1);
        grid_->addWidget(kom[k], 7, i + 1);
        // The frame filters the keys of all three edits of each point; see eventFilter.
        lat[k]->installEventFilter(this);
        lon[k]->installEventFilter(this);
        zone[k]->installEventFilter(this);
        // An edit of any of the point's zone, longitude or latitude calls lat_Change with that
        // point's index.
        for (QLineEdit* e : {zone[k], lon[k], lat[k]})
            connect(e, &QLineEdit::textChanged, this, [i] { lat_Change(i); });
        // Every choice copies, also the same waypoint again after the fields were edited.
        connect(wayp[k], &QComboBox::activated, this, [i] { wayp_Click(i); });
    }
    // Starts with latitude above longitude; a calibration lays the rows out again for its position
    // format.
    rows_lay_out(true);

    fest = tagged<QCheckBox>(this, "fest", "5560");
    grid_->addWidget(fest, 8, 2);
    connect(fest, &QCheckBox::toggled, this, [] { fest_Click(); });

    Rahmen2 = tagged<QGroupBox>(this, "Rahmen2", "5570");
    auto* r2 = new QVBoxLayout(Rahmen2);
    for (size_t k = 0; k < Tip.size(); ++k) {
        // Tips 0 and 4 belong to the frame itself and Tips 1 to 3 to the Rahmen2 group; only Tip 4
        // has a text tag.
        Tip[k] = tagged<QLabel>(k == 0 || k == 4 ? this : static_cast<QWidget*>(Rahmen2), "Tip",
                                k == 4 ? "5580" : nullptr);
        Tip[k]->setText("Text");
        // Auto-fill lets a background colour set later be painted, such as the yellow of Tip 1.
        Tip[k]->setAutoFillBackground(true);
        if (k >= 1 && k <= 3) r2->addWidget(Tip[k]);
    }
    top->addWidget(Tip[0]);
    top->addWidget(Rahmen2);
    auto* scan = new QHBoxLayout;
    scanres = tagged<QComboBox>(this, "scanres", nullptr);
    scan->addWidget(Tip[4]);
    scan->addWidget(scanres);
    top->addLayout(scan);
    connect(scanres, &QComboBox::currentIndexChanged, this, [] { scanres_Click(); });

    auto* stretch = new QHBoxLayout;
    Label1 = tagged<QLabel>(this, "Label1", "5640");
    dehn_w = platform::value_bar(Qt::Horizontal, this);
    dehn_w->setObjectName("dehn_w");
    // Tenths of a percent, so the stretch runs from -20.0% to +20.0%.
    dehn_w->setRange(-200, 200);
    dehn_w->setValue(0);
    dehn_t = tagged<QLabel>(this, "dehn_t", "5630");
    stretch->addWidget(Label1);
    stretch->addWidget(dehn_w, 1);
    stretch->addWidget(dehn_t);
    top->addLayout(stretch);
    connect(dehn_w, &QScrollBar::valueChanged, this, [] { dehn_w_Change(); });

    karte_titel = tagged<TitleEdit>(this, "karte_titel", nullptr);
    top->addWidget(karte_titel);
    // The title is one line of the calibration file: a pasted line break becomes a blank.
    connect(karte_titel, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Texts without line breaks return at once, which also ends the second call caused by
        // setText below.
        if (!t.contains(QLatin1Char('\r')) && !t.contains(QLatin1Char('\n'))) return;
        QString one = t;
        one.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        one.replace(QLatin1Char('\r'), QLatin1Char(' '));
        one.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The caret moves back by the characters removed: pasting "a\r\nb" with the caret after b
        // turns length 4 into 3 and moves the caret from 4 to 3.
        const int caret = karte_titel->cursorPosition() - int(t.size() - one.size());
        karte_titel->setText(one);
        // The clamp keeps the caret inside the new text when removed breaks lay after it.
        karte_titel->setCursorPosition(std::clamp(caret, 0, int(one.size())));
    });

    auto* buttons = new QHBoxLayout;
    // Index 0 is OK, 1 preview and 2 cancel, as cal_ok_Click reads them.
    const char* ok_tags[] = {"30", "5610", "2350"};
    for (int i = 0; i < 3; ++i) {
        cal_ok[size_t(i)] = tagged<QPushButton>(this, "cal_ok", ok_tags[i]);
        buttons->addWidget(cal_ok[size_t(i)]);
        connect(cal_ok[size_t(i)], &QPushButton::clicked, this, [i] { cal_ok_Click(i); });
    }
    top->addLayout(buttons);
}

CalFrame::~CalFrame()
{
    // A newer frame may already have replaced the pointer, and its registration is kept.
    if (frame_inst == this) frame_inst = nullptr;
}

// Returns no frame while the panel is not loaded, even when one was built.
CalFrame* CalFrame::get() { return zeich_st::loaded() ? frame_inst : nullptr; }

void CalFrame::rows_lay_out(bool lat_first)
{
    // Latitude goes to row 4 and longitude to row 5 when lat_first, and the other way round
    // otherwise.
    const int lat_row = lat_first ? 4 : 5, lon_row = lat_first ? 5 : 4;
    grid_->addWidget(T_lat, lat_row, 0);
    grid_->addWidget(T_lon, lon_row, 0);
    for (int i = 0; i < 2; ++i) {
        grid_->addWidget(lat[size_t(i)], lat_row, i + 1);
        grid_->addWidget(lon[size_t(i)], lon_row, i + 1);
    }
    // Tab order: zone, upper field, lower field of point 1, then of point 2.
    QWidget* prev = nullptr;
    for (size_t i = 0; i < 2; ++i) {
        QWidget* upper = lat_first ? static_cast<QWidget*>(lat[i]) : lon[i];
        QWidget* lower = lat_first ? static_cast<QWidget*>(lon[i]) : lat[i];
        for (QWidget* w : {static_cast<QWidget*>(zone[i]), upper, lower}) {
            // The first widget has no predecessor, so the chain starts at point 1's zone field.
            if (prev) setTabOrder(prev, w);
            prev = w;
        }
    }
}

// Returns -1 for a widget outside the grid; otherwise its row, such as 4 or 5 for a latitude field
// depending on rows_lay_out.
int CalFrame::row_of(QWidget* w) const
{
    const int idx = grid_->indexOf(w);
    if (idx < 0) return -1;
    int r = 0, c = 0, rs = 0, cs = 0;
    grid_->getItemPosition(idx, &r, &c, &rs, &cs);
    return r;
}

bool CalFrame::eventFilter(QObject* o, QEvent* e)
{
    // Only key presses are filtered; every other event goes to the base handler.
    if (e->type() != QEvent::KeyPress) return QWidget::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    for (size_t i = 0; i < 2; ++i) {
        // The coordinate filter's result decides whether the key still reaches the field.
        if (o == lat[i]) return coordinate_key(lat[i], true, k);
        if (o == lon[i]) return coordinate_key(lon[i], false, k);
        if (o == zone[i]) {
            // The zone field: no blanks, letters in upper case.
            const std::string typed = platform::from_q(k->text());
            if (typed.size() != 1) return false;
            // zone_key returns the key itself to let it pass, 0 to drop it, or another character
            // to insert in its place.
            const int key = zone_key(static_cast<unsigned char>(typed[0]));
            if (key == static_cast<unsigned char>(typed[0])) return false;
            if (key != 0) zone[i]->insert(platform::to_q(std::string(1, char(key))));
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void cal_frame_build(zeich_st& panel)
{
    // The frame's parent is zeich_cal, which owns it.
    auto* frame = new CalFrame(panel.zeich_cal);
    panel.zeich_cal->layout()->addWidget(frame);
    // The frame brings its own check group; the panel's placeholder goes.
    for (QGroupBox* g : panel.zeich_cal->findChildren<QGroupBox*>("Rahmen2", Qt::FindDirectChildrenOnly)) {
        // The frame's own Rahmen2 is a child of the frame, not of zeich_cal, so only the panel's
        // placeholder is found and deleted.
        if (g->parent() == panel.zeich_cal) {
            panel.zeich_cal->layout()->removeWidget(g);
            delete g;
        }
    }
    // Indices outside 0..1, or a missing frame, read as empty text.
    hook_cal_x_label = [](int i) {
        CalFrame* f = CalFrame::get();
        return f && i >= 0 && i < 2 ? platform::from_q(f->x[size_t(i)]->text()) : std::string();
    };
    hook_cal_y_label = [](int i) {
        CalFrame* f = CalFrame::get();
        return f && i >= 0 && i < 2 ? platform::from_q(f->y[size_t(i)]->text()) : std::string();
    };
    hook_cal_preview = [] { cal_preview(); };
    // Only cal_changed 1 counts as changed; 0 and the -1 set while a calibration starts do not.
    panel_command_hooks.cal_changed = [] { return cal_changed == 1; };
    // A left press while calibrating opens the calibration popup; the general popup centres
    // the view on a calibration point.
    mouse_hooks.cal_popup = [] { cal_popup_show(maus_x, maus_y); };
    hook_cal_pan_click = [](int i) { cal_pan_Click(i); };
    panel_command_hooks.karte_oeffnen = [] { karte_oeffnen_Click(); };
    // A change of the position format in the main window ends a calibration, unsaved points
    // and all.
    app::hooks.hook_cal_end = [] { cal_drop(); };
    // The menu entries start with empty texts; their Tag properties carry the language text
    // numbers.
    QAction* open = panel.kart->addAction(QString());
    open->setObjectName("karte_oeffnen");
    open->setProperty("Tag", "7201");
    QAction* cal = panel.kart->addAction(QString());
    cal->setObjectName("karte_kalibrieren");
    cal->setProperty("Tag", "6060");
    // With the frame as context, the actions stop calling once the frame is destroyed.
    QObject::connect(open, &QAction::triggered, frame, [] { karte_oeffnen_Click(); });
    QObject::connect(cal, &QAction::triggered, frame, [] { karte_kalibrieren_Click(); });
}

}   // namespace map
