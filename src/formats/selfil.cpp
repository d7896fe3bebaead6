/*
 * Runs the file choice window for reading or writing waypoints or tracks and for opening a map
 * picture: it lists the formats the job allows, the recent files of its kind and a description of
 * the named file. Form_Activate reads the job code from the hidden akt label and builds both
 * lists. Every change of name or format then runs file_name_complete (sel_path with the format's
 * extension), folder_show and file_examine, which checks the file, reads any stored title and sets
 * the description and the buttons. OK_Click leaves the result in core::selfil_name (and, for a
 * write, a letter code in akt), stores the recent list and the format order in the settings file,
 * and hides the window. The free functions at the end let callers read the chosen format word,
 * separator and routes, and selfil_reset drops the window and the cached "user_form" value.
 */
#include "formats/selfil.h"

#include "core/bytes.h"
#include "core/save.h"
#include "core/globals.h"
#include "core/lang.h"
#include "core/routes.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "core/waypoints.h"
#include "formats/format_table.h"
#include "formats/wpfile.h"
#include "core/track.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/fields.h"
#include "platform/profile.h"
#include "platform/ui.h"
#include "platform/vb.h"
#include "platform/choice_controls.h"

#include <QImageReader>
#include <QCheckBox>
#include <QComboBox>
#include <initializer_list>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <fstream>

namespace formats {

namespace fs = std::filesystem;

namespace {

// Background colours of the description box: kYellow marks a notice (and the format label when a
// later format is chosen), kRed the overwrite warnings in the confirm button's hint.
constexpr int kYellow = 0xFFFF;
constexpr int kRed = 0xFF;

// "user_form" is read from the settings file once per run and kept here; selfil_reset clears both
// so the next activation reads it again.
bool g_user_form_read = false;
std::string g_user_form;   // [Main] "user_form" of this run

// Paths are native (UTF-8); texts are Windows-1252.
QString qpath(const std::string& p) { return QString::fromStdString(p); }
std::string spath(const QString& p) { return p.toStdString(); }
// Converts a native UTF-8 file name to Windows-1252 so that it can be put into the language texts.
std::string name_text(const std::string& p) { return platform::utf8_to_1252(p); }

std::string lc(const std::string& s) { return vb::lcase(s); }
bool ends_with(const std::string& s, const std::string& e)
{
    // An empty ending always matches, so callers that test patterns skip empty ones.
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The second blank-separated word (runs of blanks count as one).
std::string second_word(const std::string& s) { return core::token_n(s, ' ', 2); }

// An empty path, a folder or a path that cannot be examined all count as no file; the error_code
// keeps the filesystem call from throwing.
bool file_exists(const std::string& p)
{
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(fs::path(p), ec);
}

// The first bytes of a file (enough for every stored title).
std::string file_head(const std::string& p, size_t n)
{
    // A file shorter than n gives a shorter string (gcount); a file that cannot be opened raises
    // vb::Error 75.
    std::ifstream in(fs::path(p), std::ios::binary);
    if (!in) throw vb::Error(75, vb::error_text(75));
    std::string s(n, '\0');
    in.read(s.data(), std::streamsize(n));
    s.resize(size_t(in.gcount()));
    return s;
}

QDateTime file_time(const std::string& p) { return QFileInfo(qpath(p)).lastModified(); }

// The foreign formats' slots 1 to 8 in the order of [Main] "File_order" (blank-separated, the
// last used first). A field that is no slot number ("-1", "abc", "2.5", "1e400") is passed over,
// and so is a slot already listed; the slots the text does not name follow in their own order.
std::vector<int> file_order_slots(const std::string& text)
{
    // Example: "3 x 3 1" gives 3 and 1 (the "x" and the second 3 are skipped), then 2, 4, 5, 6, 7,
    // 8. Index 0 of listed is never used.
    std::vector<int> order;
    std::array<bool, 9> listed{};
    core::Tokens fields(text, ' ');
    while (!fields.empty()) {
        const std::string t(fields.next());
        if (t.empty()) continue;
        const std::optional<double> n = core::ini_number(t);
        // The floor test drops fractions such as 2.5, and the range test drops 0, negatives and
        // infinity.
        if (!n || *n < 1 || *n > 8 || *n != std::floor(*n)) continue;
        const int slot = int(*n);
        if (listed[size_t(slot)]) continue;
        listed[size_t(slot)] = true;
        order.push_back(slot);
    }
    for (int n = 1; n <= 8; ++n)
        if (!listed[size_t(n)]) order.push_back(n);
    return order;
}

}   // namespace

// ---- the window ----------------------------------------------------------------------------------

selfil::selfil()
{
    setObjectName("selfil");
    setProperty("Form", "selfil");
    setWindowTitle(QString::fromUtf8("Öffnen"));
    setMouseTracking(true);

    // akt is never shown: it carries the job code ("W_O", "W_C", "T_O", "T_C", "K_O") into
    // Form_Activate, and OK_Click replaces it with the letters of a write choice.
    akt = new QLabel(this);
    akt->setVisible(false);
    Bezeichnung1 = new QLabel(this);
    Bezeichnung1->setProperty("Tag", "3490");
    filnam = new QComboBox(this);
    filnam->setObjectName("filnam");
    // the name used is the name typed, or a recent file picked from the list
    platform::typed_combo(filnam);
    filnam->setMinimumWidth(360);
    pathnam = new QLabel(this);
    Bezeichnung4 = new QLabel(this);
    Bezeichnung4->setProperty("Tag", "3460");
    filform = new QComboBox(this);
    durch = new QPushButton(this);
    durch->setProperty("Tag", "3390 3391");
    beschr = new QPlainTextEdit(this);
    beschr->setReadOnly(true);
    beschr->setMinimumHeight(70);
    Trenn = new QComboBox(this);
    ausw = new QGroupBox(this);
    ausw->setProperty("Tag", "3440");
    ausw_w = new QCheckBox(ausw);
    ausw_w->setProperty("Tag", "260");
    ausw_wm = new QCheckBox(ausw);
    ausw_wm->setProperty("Tag", "3450");
    ausw_r = new QCheckBox(ausw);
    ausw_r->setProperty("Tag", "1450");
    ausw_rm = new QCheckBox(ausw);
    ausw_rm->setProperty("Tag", "3450");
    Routen_m = platform::choice_list(ausw);
    ausw_b = new QCheckBox(this);
    ausw_b->setProperty("Tag", "3420");
    // Four buttons, each click passing its index to OK_Click: 0 confirms, 1 cancels (as reject
    // does), 2 adds "A" and 3 adds "U" to a write's letters.
    const char* ok_tags[] = {"30", "2350", "3430", "3410"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(this);
        b->setProperty("Tag", ok_tags[i]);
        // Without auto-default a focused button does not take Enter; only the button file_examine
        // makes default does.
        b->setAutoDefault(false);
        b->installEventFilter(this);
        b->setMouseTracking(true);
        // A button passes the pointer's moves it does not take on to the window, which would
        // take them for moves over the window itself and put its hint away at once.
        b->setAttribute(Qt::WA_NoMousePropagation);
        connect(b, &QPushButton::clicked, this, [this, i] { OK_Click(i); });
        OK.push_back(b);
    }

    // layout
    auto* grid = new QGridLayout;
    grid->addWidget(Bezeichnung1, 0, 0);
    grid->addWidget(filnam, 0, 1);
    grid->addWidget(durch, 0, 2);
    grid->addWidget(pathnam, 1, 1, 1, 2);
    grid->addWidget(Bezeichnung4, 2, 0);
    grid->addWidget(filform, 2, 1, 1, 2);
    auto* aw = new QVBoxLayout(ausw);
    aw->addWidget(ausw_w);
    aw->addWidget(ausw_wm);
    aw->addWidget(ausw_r);
    aw->addWidget(ausw_rm);
    aw->addWidget(Routen_m);
    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(beschr);
    left->addWidget(Trenn);
    left->addWidget(ausw_b);
    middle->addLayout(left, 1);
    middle->addWidget(ausw);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (auto* b : OK) buttons->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(middle);
    v->addLayout(buttons);
    // Moves over the route frame are seen by eventFilter and handed to ausw_MouseMove.
    ausw->installEventFilter(this);
    ausw->setMouseTracking(true);

    // editTextChanged also fires on setEditText, so code that fills the field itself blocks the
    // signal first.
    connect(filnam, &QComboBox::editTextChanged, this, [this] { filnam_Change(); });
    connect(filnam, qOverload<int>(&QComboBox::activated), this, [this] { filnam_Click(); });
    connect(filform, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { filform_Click(); });
    connect(durch, &QPushButton::clicked, this, [this] { durch_Click(); });
    connect(ausw_w, &QCheckBox::stateChanged, this, [this] { ausw_w_Click(); });
    connect(ausw_wm, &QCheckBox::stateChanged, this, [this] { ausw_wm_Click(); });
    connect(ausw_r, &QCheckBox::stateChanged, this, [this] { ausw_r_Click(); });
    connect(ausw_rm, &QCheckBox::stateChanged, this, [this] { ausw_rm_Click(); });

    // Parts that come and go with the file and the format keep their place, so that the window
    // and its other controls stay where they are.
    for (QWidget* w :
         std::initializer_list<QWidget*>{beschr, Trenn, ausw_b, ausw, ausw_r, ausw_rm, Routen_m, OK[2], OK[3]}) {
        QSizePolicy sp = w->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
    }

    // load: centred, texted, the separator choice
    core::form_texts_set(this);
    // The size must be final before centring, or the window would sit off centre.
    adjustSize();
    if (auto* s = screen()) move(s->availableGeometry().center() - rect().center());
    // The separator list always holds three entries in this order; selfil_trenn_index reports the
    // chosen index.
    for (const std::string& sep : {core::lang_text(3620), std::string(";"), std::string(",")})
        Trenn->addItem(platform::to_q(core::lang_text(3610, sep)));
    Trenn->setCurrentIndex(0);
    // The window starts with an empty description on the normal background.
    set_beschr("", core::back_col);
}

std::string selfil::akt_text() const { return platform::from_q(akt->text()); }
void selfil::set_akt(const std::string& s) { akt->setText(platform::to_q(s)); }
std::string selfil::filform_text() const { return platform::from_q(filform->currentText()); }
// The field holds a native path (UTF-8), unlike the other texts, which go through
// platform::from_q.
std::string selfil::filnam_text() const { return spath(filnam->currentText()); }
void selfil::set_filnam_text(const std::string& s) { filnam->setEditText(qpath(s)); }
std::string selfil::beschr_text() const { return beschr_text_; }
// Without a colour of its own the box counts as the normal background; durch_Click relies on this
// to tell a plain description from a notice.
int selfil::beschr_color() const { return platform::back_color(beschr).value_or(core::back_col); }

void selfil::hint_set(const std::string& text, int color)
{
    // Unlike set_beschr alone, a hint also makes the box visible, since file_examine hides it when
    // the description is empty.
    set_beschr(text, color);
    beschr->setVisible(true);
}

void selfil::set_beschr(const std::string& text, int color)
{
    // The stored text keeps its CRLF line ends for beschr_text(); only the widget's copy gets
    // "\n".
    beschr_text_ = text;
    beschr->setPlainText(platform::to_q(vb::replace(text, "\r\n", "\n")));
    platform::set_back_color(beschr, color);
}

void selfil::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only a show made by the program rebuilds the lists; a show by the window system (such as
    // restoring from minimized) leaves the user's state as it is.
    if (!e->spontaneous()) Form_Activate();
}

// Escape and the window's close box act as the cancel button.
void selfil::reject() { OK_Click(1); }

void selfil::mouseMoveEvent(QMouseEvent* e)
{
    Form_MouseMove();
    QDialog::mouseMoveEvent(e);
}

// A button's hint shows while the pointer is over it (from its entry on) and when it takes the
// focus; the pointer leaving it, or moving over the window or the frame, puts the hint away.
bool selfil::eventFilter(QObject* o, QEvent* e)
{
    // No event is taken here; everything goes on to the dialog's own filter.
    if (o == ausw && e->type() == QEvent::MouseMove) ausw_MouseMove();
    const auto b = std::find(OK.begin(), OK.end(), o);
    if (b != OK.end()) {
        const int i = int(b - OK.begin());
        switch (e->type()) {
        case QEvent::FocusIn: OK_GotFocus(i); break;
        case QEvent::Enter:
        case QEvent::MouseMove: OK_MouseMove(i); break;
        case QEvent::Leave: Form_MouseMove(); break;
        default: break;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---- activation ----------------------------------------------------------------------------------

void selfil::format_add(const std::string& entry, int slot)
{
    // Example: entry "A B*.x;*.y" gives the item "A B   *.x;*.y" and adds "A B   *.x;*.y|*.x;*.y"
    // to filter_list. An entry without '*' gives an item ending in "   *" and the pattern "*".
    size_t star = entry.find('*');
    std::string head = entry.substr(0, star);
    std::string tail = star == std::string::npos ? std::string() : entry.substr(star + 1);
    std::string item = head + "   " + "*" + tail;
    // The slot is kept as item data: OK_Click reads it to store File_order, 0 meaning a format
    // without slot.
    filform->addItem(platform::to_q(item), slot);
    // filter_list holds text|pattern pairs in the list's order, so the system dialog's filter
    // index is the list index plus 1.
    if (!filter_list.empty()) filter_list += "|";
    filter_list += item + "|" + "*" + tail;
}

void selfil::Form_Activate()
{
    // Activation goes on after a failed step, as the window's handler does.
    auto step = [](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            platform::msgbox(e.what(), platform::vbCritical);
        }
    };
    const std::string job = akt_text();
    // A choice of several files from an earlier showing never carries over.
    several_chosen = false;
    step([&] {
        if (!g_user_form_read) {
            g_user_form = core::ini_get("Main", "user_form");
            if (g_user_form.empty()) g_user_form = "none";
            g_user_form_read = true;
        }
    });
    {
        // While the list is rebuilt its index changes must not run filform_Click; it is run once
        // by hand after the lists are ready.
        QSignalBlocker block(filform);
        filform->clear();
        filter_list.clear();
        const std::vector<int> slot_order = file_order_slots(core::ini_get("Main", "File_order"));
        format_order.clear();
        // format_order becomes " n1 n2 ..." with all eight slots, last used first.
        for (const int n : slot_order) format_order += " " + std::to_string(n);

        if (job == "W_O" || job == "W_C" || job == "T_O" || job == "T_C") {
            bool w = job[0] == 'W';
            // sel_current is the file now loaded for this kind; file_examine compares sel_path
            // with it, ignoring case.
            sel_current = w ? core::wayp_file : core::track_file;
            // the format table's entries of the job, in the places they stand
            auto add_place = [&](FormatPlace place, int slot) {
                // Entries keep the format table's order within one place.
                for (const FileFormat& f : file_formats()) {
                    const char* e = format_entry(f, job);
                    if (e && f.place == place && f.slot == slot) format_add(e, slot);
                }
            };
            // The list order is: own formats, backup formats only when backups are on, own text
            // formats, the slots in File_order order, and the user form only when "user_form" is
            // "corpscon".
            add_place(FormatPlace::Own, 0);
            if (core::backup_on) add_place(FormatPlace::Backup, 0);
            add_place(FormatPlace::OwnText, 0);
            for (const int n : slot_order) add_place(FormatPlace::Slot, n);
            if (g_user_form == "corpscon") add_place(FormatPlace::UserForm, 0);
            filform->setCurrentIndex(0);
            const std::string& fmt = w ? core::wp_fmt : core::track_fmt;
            // The entry whose second word is the loaded format is preselected; with none, the
            // first entry stays.
            for (int i = 0; i < filform->count(); ++i) {
                if (second_word(platform::from_q(filform->itemText(i))) == fmt) {
                    filform->setCurrentIndex(i);
                    break;
                }
            }
            sel_kind = w ? "W" : "T";
            sel_write = job == "W_C" || job == "T_C";
        } else if (job == "K_O") {
            format_add(core::lang_text(3624, "*.gif;*.bmp;*.jpg"), 0);
            // Appended to the pattern just added, so the system dialog's first filter also shows
            // .cal files while the list item names only pictures.
            filter_list += ";*.cal";
            format_add(core::lang_text(3625, "*.cal"), 0);
            // The choice of the last run; one that names no entry is the first, as without the key.
            long m = platform::profile_get_int(core::ini_path(), "Main", "maps_show", 0);
            // The stored index is used only while it names an entry of the two; otherwise the
            // first entry is chosen.
            filform->setCurrentIndex(m >= 0 && m < filform->count() ? int(m) : 0);
            sel_kind = "K";
            sel_write = false;
        }
    }
    step([&] { filform_Click(); });
    Bezeichnung4->setVisible(sel_kind != "K");
    filform->setVisible(sel_kind != "K");
    step([&] { recent_files_fill(); });
    step([&] {
        // The previous result, core::selfil_name, is the starting folder and name.
        path_label_set(core::selfil_name);
        file_examine();
    });
    ausw->setVisible(sel_kind == "W" && sel_write);
    ausw_b->setVisible(sel_kind == "T" && sel_write);
    // The track choice box can only be ticked while core::track_range_shown() is true.
    ausw_b->setEnabled(core::track_range_shown());
    // Every write showing starts from waypoints and routes ticked and the narrower choices off.
    if (sel_write) {
        ausw_w->setChecked(true);
        ausw_r->setChecked(true);
        ausw_wm->setChecked(false);
        ausw_rm->setChecked(false);
        ausw_b->setChecked(false);
        // the route choice survives from one showing to the next
        std::string record;
        for (int i = 0; i <= core::rou_anz && i < Routen_m->count(); ++i)
            record += Routen_m->item(i)->isSelected() ? "S$" : "$";
        if (record.empty()) record = "S";
        Routen_m->clear();
        core::Tokens marks(record, '$');
        for (int i = 0; i <= core::rou_anz && i < int(core::rou.size()); ++i) {
            const core::rou_rec& r = core::rou[size_t(i)];
            // The route list ends at the first record without keys; it also ends at rou_anz and at
            // the size of rou.
            if (r.keys.empty()) break;
            Routen_m->addItem(platform::to_q(vb::trim(r.name.str())));
            if (marks.next() == "S") Routen_m->item(Routen_m->count() - 1)->setSelected(true);
        }
    }
    filnam->setFocus();
    // Selecting the whole name lets the first key typed replace it.
    if (filnam->lineEdit()) filnam->lineEdit()->selectAll();
}

// ---- recent files ----------------------------------------------------------------------------------

std::string selfil::shorten(std::string item, const QWidget* w) const
{
    // Leading folders are dropped one '/' at a time until "..." and the rest fit the widget.
    // Example: "/home/a/b/name" becomes "...a/b/name" if that fits. A text with no '/' left is
    // returned even if it is too wide.
    QFontMetrics fm(w->font());
    int width = w->width();
    bool cut = false;
    while (fm.horizontalAdvance(qpath("..." + item)) > width) {
        size_t p = item.find('/');
        if (p == std::string::npos) break;
        item.erase(0, p + 1);
        cut = true;
    }
    return cut ? "..." + item : item;
}

void selfil::recent_files_fill()
{
    // Each kind has eight keys, Last_W0 to Last_W7 for waypoints and so on, each holding
    // "path|format word".
    for (int i = 0; i < 8; ++i) recent_list[size_t(i)] = core::ini_get("Main", "Last_" + sel_kind + std::to_string(i));
    QSignalBlocker block(filnam);
    filnam->clear();
    recent_slot_.clear();
    for (int i = 0; i < 8; ++i) {
        const std::string& r = recent_list[size_t(i)];
        if (r.empty()) continue;
        filnam->addItem(qpath(shorten(core::recent_entry(r).path, filnam)));
        // recent_slot_ maps a combo index to its recent_list slot, because empty slots get no list
        // item.
        recent_slot_.push_back(i);
    }
    // The field starts empty; path_label_set fills it afterwards.
    filnam->setCurrentIndex(-1);
    filnam->setEditText(QString());
}

void selfil::recent_files_store(const std::string& path)
{
    try {
        // Entries whose file is gone are dropped before the new names go in.
        for (auto& r : recent_list)
            if (!r.empty() && !file_exists(core::recent_entry(r).path)) r.clear();
        const std::string word = second_word(filform_text());
        for (const std::string& name : core::selfil_files(path, several_chosen)) {
            // A name the settings file cannot hold on one line stays out of the list.
            if (name.empty() || !platform::profile_text_ok(name + "|" + word)) continue;
            // A name already in the list moves to the front; a new name drops slot 7. Example:
            // storing c into [a,b,c,...] (found at 2) gives [c,a,b,...]. With several names each
            // goes to the front in turn, so the last name ends up first.
            int j = 7;
            for (int i = 0; i < 8; ++i)
                if (core::recent_entry(recent_list[size_t(i)]).path == name) {
                    j = i;
                    break;
                }
            for (int i = j; i > 0; --i) recent_list[size_t(i)] = recent_list[size_t(i - 1)];
            recent_list[0] = name + "|" + word;
        }
        // The kept entries are written without gaps from Last_…0 on, and the keys left over are
        // removed.
        int k = 0;
        for (const auto& r : recent_list)
            if (!r.empty()) core::ini_put("Main", "Last_" + sel_kind + std::to_string(k++), r);
        for (; k < 8; ++k) core::ini_put("Main", "Last_" + sel_kind + std::to_string(k), std::nullopt);
    } catch (const std::exception&) {
        // the recent list is a convenience: a failure here never stops the choice
    }
}

// ---- the chosen path --------------------------------------------------------------------------------

void selfil::path_label_set(const std::string& path)
{
    // The system dialog's answer "dir\0a\0b" becomes "dir/a|b": the first NUL turns into '/', the
    // others into '|'.
    std::string p = path;
    size_t nul = p.find('\0');
    if (nul != std::string::npos) {
        p[nul] = '/';
        for (char& c : p)
            if (c == '\0') c = '|';
    }
    // the names part: everything after the folder (several names keep their "|")
    const std::vector<std::string> files = core::selfil_files(p, several_chosen);
    std::string names;
    if (files.size() > 1) {
        sel_dir = core::file_dir(files[0]);
        // Example: p "d/a|b" with files[0] "d/a" (3 characters, name "a" 1) gives names =
        // p.substr(2) = "a|b".
        names = p.substr(files[0].size() - core::file_name(files[0]).size());   // files[0] begins p
    } else {
        sel_dir = core::file_dir(p);
        names = core::file_name(p);
    }
    pathnam->setText(qpath(shorten(sel_dir, pathnam)));
    sel_path = vb::trim(p);
    names_shown_ = names;
    set_filnam_text(names);
}

void selfil::file_name_complete()
{
    try {
        // sel_path always becomes the folder joined with the typed name, even when no extension is
        // added.
        std::string typed = vb::trim(filnam_text());
        sel_path = vb::trim(core::file_join(sel_dir, typed));
        if (typed.empty()) return;   // a folder alone gets no extension
        if (sel_kind == "W" || sel_kind == "T") {
            std::string entry = filform_text();
            std::vector<std::string> pats;
            // The patterns are the texts after each '*' up to the next ';', lowercased. Example:
            // item "X Y   *.wp;*.wpb" gives ".wp" and ".wpb".
            for (size_t s = entry.find('*'); s != std::string::npos; s = entry.find('*', s + 1)) {
                size_t e = entry.find(';', s);
                pats.push_back(
                    lc(vb::trim(entry.substr(s + 1, e == std::string::npos ? std::string::npos : e - s - 1))));
            }
            std::string lp = lc(sel_path);
            bool has = false;
            for (const auto& x : pats)
                if (!x.empty() && ends_with(lp, x)) has = true;
            // Example: "tour" becomes "tour.wp", "tour.WPB" stays, and "tour.wpt" becomes
            // "tour.wpt.wp".
            if (!has && !pats.empty()) sel_path += pats[0];
        } else if (sel_kind == "K") {
            // For a map, a calibration name stands for its picture: ".cal" is cut, then an
            // existing .bmp, then an existing .jpg is taken, else .gif. Example: "river.cal" with
            // river.jpg beside it gives "river.jpg".
            if (ends_with(lc(sel_path), ".cal")) sel_path.resize(sel_path.size() - 4);
            std::string ext = lc(core::file_ext(core::file_name(sel_path)));
            if (ext != ".gif" && ext != ".bmp" && ext != ".jpg") {
                if (file_exists(sel_path + ".bmp")) sel_path += ".bmp";
                else if (file_exists(sel_path + ".jpg")) sel_path += ".jpg";
                else sel_path += ".gif";
            }
        }
    } catch (const std::exception&) {
    }
}

void selfil::folder_show()
{
    // With several files the first one's folder is shown; with none, sel_dir.
    const std::vector<std::string> files = core::selfil_files(sel_path, several_chosen);
    pathnam->setText(qpath(shorten(files.empty() ? sel_dir : core::file_dir(files.front()), pathnam)));
}

void selfil::filform_Click()
{
    // The label is highlighted only for a waypoint or track format other than the first entry. The
    // name is then completed again, so the extension follows the new format.
    bool plain = sel_kind == "K" || filform->currentIndex() == 0;
    Bezeichnung4->setAutoFillBackground(!plain);
    if (!plain) platform::set_back_color(Bezeichnung4, kYellow);
    file_name_complete();
    file_examine();
}

void selfil::filnam_Change()
{
    // Names typed over the system dialog's choice are what the text says they are.
    if (several_chosen && filnam_text() != names_shown_) several_chosen = false;
    file_name_complete();
    folder_show();
    file_examine();
}

void selfil::filnam_Click()
{
    int idx = filnam->currentIndex();
    // Indices outside the recent mapping (such as -1 after editing) are ignored.
    if (idx < 0 || idx >= int(recent_slot_.size())) return;
    const core::RecentEntry r = core::recent_entry(recent_list[size_t(recent_slot_[size_t(idx)])]);
    // The picked file's folder becomes the dialog's folder and the field holds its bare name, as
    // after a choice in the system dialog: the list item may be shortened ("...end/name"), and an
    // edit of the field then applies to the picked file's own path.
    {
        // Blocked so that setting the field does not run filnam_Change midway.
        QSignalBlocker block(filnam);
        several_chosen = false;
        path_label_set(r.path);
    }
    const std::string& word = r.format;
    for (int i = 0; i < filform->count(); ++i) {
        // Items whose second word equals the format stored with the entry are selected with the
        // signal blocked, and filform_Click is run by hand.
        if (second_word(platform::from_q(filform->itemText(i))) != word) continue;
        {
            QSignalBlocker block(filform);
            filform->setCurrentIndex(i);
        }
        filform_Click();
    }
    several_chosen = false;
    // The stored full path is restored after filform_Click's completion, so the picked file is
    // used exactly as stored.
    sel_path = r.path;
    folder_show();
    file_examine();
}

// ---- the system's file dialog ------------------------------------------------------------------------

void selfil::durch_Click()
{
    try {
        platform::FileRequest req;
        req.title = platform::from_q(windowTitle());
        req.filter = filter_list;
        // The system dialog counts filters from 1, the list from 0.
        req.filter_index = filform->currentIndex() + 1;
        std::string typed = filnam_text();
        if (!typed.empty()) {
            req.file_name = core::selfil_files(core::file_join(sel_dir, typed), several_chosen).front();
        } else {
            std::string entry = filform_text();
            size_t star = entry.find('*');
            // With an empty field the dialog starts in the folder with the format's patterns as
            // name, e.g. "*.wp;*.wpb".
            req.file_name = core::file_join(sel_dir, star == std::string::npos ? "" : entry.substr(star));
        }
        req.save = sel_write;
        req.multi = sel_write && sel_kind == "W";   // several files only to append or match
        platform::FileAnswer a = platform::file_dialog(req);
        // A cancelled dialog changes nothing.
        if (a.files.empty()) return;   // cancelled
        several_chosen = a.files.size() > 1;
        std::string chosen;
        if (a.files.size() == 1) {
            chosen = a.files[0];
        } else {
            // Several files are only accepted for a waypoint write; otherwise a message is shown
            // and nothing changes.
            if (!(sel_write && sel_kind == "W")) {
                platform::msgbox(core::lang_text(3600), platform::vbCritical);
                return;
            }
            // Example: "/d/a" and "/d/b" give "/d\0a\0b"; a file from another folder keeps its
            // full path. path_label_set turns this form into the shown names.
            std::string dir = core::file_dir(a.files[0]);
            chosen = dir;
            for (const auto& f : a.files) {
                std::string d = core::file_dir(f);
                chosen += std::string(1, '\0') + (d == dir ? core::file_name(f) : f);
            }
        }
        path_label_set(chosen);
        // The filter picked in the dialog becomes the list's format without the signal;
        // filform_Click then runs once for the new name and format together.
        int fi = a.filter_index - 1;
        if (fi >= 0 && fi < filform->count()) {
            QSignalBlocker block(filform);
            filform->setCurrentIndex(fi);
        }
        filform_Click();
        filnam->setFocus();
        // When reading, the choice is confirmed at once if file_examine left the description on
        // the normal background.
        if (!sel_write && beschr_color() == core::back_col) OK_Click(0);
    } catch (const std::exception& e) {
        platform::msgbox(e.what(), platform::vbCritical);
    }
}

// ---- confirm or cancel ------------------------------------------------------------------------------

void selfil::OK_Click(int index)
{
    // Cancelling clears core::selfil_name; the File_order update below still runs.
    if (index == 1) {
        core::selfil_name.clear();
    } else {
        if (sel_write) {
            std::string letters;
            if (sel_kind == "W") {
                // An "M" counts only with the box above it ticked. Example: waypoints, routes and
                // the routes' "M" ticked, then button 3, give "WRMU".
                if (ausw_w->isChecked()) letters += "W";
                if (ausw_wm->isChecked() && ausw_w->isChecked()) letters += "M";
                if (ausw_r->isChecked()) letters += "R";
                if (ausw_rm->isChecked() && ausw_r->isChecked()) letters += "M";
            } else if (sel_kind == "T") {
                if (ausw_b->isChecked()) letters += "B";
            }
            if (index == 2) letters += "A";
            if (index == 3) letters += "U";
            set_akt(letters);
        }
        core::selfil_name = sel_path;
        recent_files_store(sel_path);
        // The map format's index is read back by Form_Activate on the next showing.
        if (sel_kind == "K") core::ini_put("Main", "maps_show", core::ini_num(filform->currentIndex()));
    }
    // The next showing starts with a plain description box.
    platform::set_back_color(beschr, core::back_col);
    // The chosen format's slot goes first, then the other slot numbers in list order, slot 0 left
    // out; file_order_slots reads this back. Example: list slots 0,0,3,1,2 with 1 chosen give
    // 1,3,2.
    int n = filform->currentIndex() >= 0 ? filform->currentData().toInt() : 0;
    if (n > 0) {
        std::string order = core::ini_num(n);
        for (int i = 0; i < filform->count(); ++i) {
            int s = filform->itemData(i).toInt();
            if (s > 0 && i != filform->currentIndex()) order += core::ini_num(s);
        }
        core::ini_put("Main", "File_order", order);
    }
    hide();
}

// ---- hints on the buttons -----------------------------------------------------------------------------

void selfil::OK_MouseMove(int index)
{
    // A button that cannot be pressed shows no hint; the description stays as it is.
    if (!OK[size_t(index)]->isEnabled()) return;
    // ok_hint is the index plus 1 of the button whose hint is up (0 for none), so repeated moves
    // over one button do not rebuild the hint.
    if (ok_hint == index + 1) return;
    ok_hint = index + 1;
    const std::string fname = name_text(core::file_name(sel_path));
    const bool several = core::selfil_files(sel_path, several_chosen).size() > 1;
    if (index == 2) {
        if (sel_kind == "T") hint_set(core::lang_text(3650, fname), kYellow);
        else hint_set(several ? core::lang_text(3630) : core::lang_text(3640, fname), kYellow);
    } else if (index == 3) {
        hint_set(several ? core::lang_text(3660) : core::lang_text(3670, fname), kYellow);
    } else if (index == 0) {
        // "Everything" means tracks without the narrower choice, or waypoints and routes both
        // ticked with neither "M".
        bool everything = sel_kind == "T" ? !ausw_b->isChecked()
                                          : ausw_w->isChecked() && !ausw_wm->isChecked() && ausw_r->isChecked() &&
                                                !ausw_rm->isChecked();
        // Red warnings come only for a write: a partial write over the loaded file, or any write
        // over an existing file. Other cases leave the description as it is.
        if (sel_write && sel_is_current && !everything)
            hint_set(core::lang_text(3680) + core::crlf + core::lang_text(3690, fname), kRed);
        else if (sel_write && sel_exists)
            hint_set(core::lang_text(3680) + core::crlf + core::lang_text(3700, fname), kRed);
    }
}

void selfil::Form_MouseMove()
{
    // The description is only rebuilt when a hint had replaced it.
    if (ok_hint == 0) return;
    ok_hint = 0;
    file_examine();
}

// ---- file examination ---------------------------------------------------------------------------------

void selfil::file_examine()
{
    // file_examine changes check boxes whose signals are connected; the flag stops any call made
    // from inside from starting a second examination.
    if (examine_busy_) return;
    examine_busy_ = true;
    // The destructor resets the flag on every way out, exceptions included.
    struct Clear {
        bool& b;
        ~Clear() { b = false; }
    } clear{examine_busy_};
    ok_hint = 0;   // the description in place of any hint
    const std::string entry = filform_text();
    const std::string fname = name_text(core::file_name(sel_path));
    try {
        int color = core::back_col;
        std::string d;
        platform::set_back_color(beschr, color);
        if (contains(entry, "OziExplorer") && sel_write && sel_kind == "W" && ausw_w->isChecked() &&
            ausw_r->isChecked())
            d = core::lang_text(3500) + core::crlf;

        sel_exists = false;
        const bool several = core::selfil_files(sel_path, several_chosen).size() > 1;
        std::string tp = vb::trim(sel_path);
        // Existence is only checked for a single name not ending in '/', ':' or '.'.
        if (!tp.empty() && !ends_with(tp, "/") && !ends_with(tp, ":") && !ends_with(tp, ".") && !several)
            sel_exists = file_exists(sel_path);

        const std::string lp = lc(sel_path);
        // A picture of a kind the program does not read as a map: said, naming the kinds it reads.
        std::string other_picture;
        if (sel_kind == "K" && !several) {
            const auto read_as_map = [](const std::string& path) {
                const std::string ext = lc(core::file_ext(core::file_name(path)));
                return ext == ".bmp" || ext == ".jpg" || ext == ".gif" || ext == ".cal";
            };
            // the name as typed (completion gave it a picture's extension) or as chosen
            const std::string named = vb::trim(core::file_join(sel_dir, vb::trim(filnam_text())));
            // There are three cases: the completed name is itself an unreadable picture, the name
            // as typed is one, or a same-named picture of another kind lies beside the map.
            if (sel_exists && !read_as_map(sel_path)) other_picture = sel_path;
            else if (!sel_exists && !read_as_map(named) && file_exists(named)) other_picture = named;
            else if (!sel_exists) {
                // a map (its calibration file, or its name) whose picture lies beside it under
                // another name only, such as river.jpeg: the user must rename it to be read
                const std::string stem = lc(core::file_strip_ext(core::file_name(sel_path)));
                std::vector<std::string> found;
                std::error_code ec;
                for (fs::directory_iterator it(fs::path(sel_dir), ec), end; !ec && it != end; it.increment(ec)) {
                    const std::string n = it->path().filename().string();
                    // Candidates have the map's stem (case ignored), an extension the program does
                    // not read, are regular files, and are pictures by Qt's reader.
                    if (lc(core::file_strip_ext(n)) != stem || read_as_map(n) || !it->is_regular_file(ec)) continue;
                    if (!QImageReader::imageFormat(QString::fromStdString(it->path().string())).isEmpty())
                        found.push_back(it->path().string());
                }
                // Sorting makes the first candidate the same on every pass.
                std::sort(found.begin(), found.end());
                if (!found.empty()) other_picture = found.front();
            }
        }
        if (!other_picture.empty()) {
            // A picture that must be renamed counts as no file, so reading stays greyed.
            sel_exists = false;
            d = core::lang_text(9681, core::file_name(other_picture));
            color = kYellow;
        }
        if (sel_exists) {
            if (sel_kind == "W" && (ends_with(lp, ".wp") || ends_with(lp, ".wpb"))) {
                // The title is taken from at most the first 140000 bytes; an empty title keeps the
                // earlier text.
                std::string t = wp_file_title(file_head(sel_path, 140000));
                if (!t.empty()) d = t;
            } else if (sel_kind == "T" && (ends_with(lp, ".t") || ends_with(lp, ".tb"))) {
                std::string h = file_head(sel_path, 17 + 32767);
                // The track header holds "Roamkit track" in bytes 0 to 12, a 16-bit length in
                // bytes 15 to 16 and the title from byte 17 on. Example: a length of 5 gives bytes
                // 17 to 21. A negative length raises an error.
                if (h.size() >= 17 && h.compare(0, 13, "Roamkit track") == 0) {
                    int16_t n = core::bin_to_int(h.substr(15, 2));
                    if (n < 0) vb::raise(vb::errIllegalCall);
                    d = h.substr(17, size_t(n));
                }
            } else if (sel_kind == "K") {
                std::string c = core::file_strip_ext(sel_path) + ".cal";
                if (file_exists(c)) {
                    // A picture newer than its calibration file gets a yellow notice.
                    if (file_time(sel_path) > file_time(c)) {
                        d = core::crlf + core::lang_text(3520);
                        color = kYellow;
                    } else {
                        d = core::lang_text(3530);
                    }
                    std::string h = file_head(c, 70 + 2 + 255);
                    std::string title;
                    if (h.compare(0, 14, "Roamkit mapcal") == 0) {
                        // Binary calibration: a 16-bit length in bytes 70 to 71 and the title from
                        // byte 72; a length outside 1 to 255 gives no title.
                        int16_t n = h.size() >= 72 ? core::bin_to_int(h.substr(70, 2)) : 0;
                        if (n >= 1 && n <= 255) title = h.substr(72, size_t(n));
                    } else {
                        std::ifstream in(fs::path(c), std::ios::binary);
                        std::string l1, l2, l3;
                        std::getline(in, l1);
                        if (!l1.empty() && l1.back() == '\r') l1.pop_back();
                        // Text calibration: a first line "Roamkit cal" with the title on the third
                        // line; a file ending earlier raises an error.
                        if (l1 == "Roamkit cal") {
                            if (!std::getline(in, l2) || !std::getline(in, l3)) vb::raise(vb::errInputPastEnd);
                            if (!l3.empty() && l3.back() == '\r') l3.pop_back();
                            title = l3;
                        }
                    }
                    if (!title.empty()) d += core::crlf + title;
                } else {
                    // A picture without a calibration file is shown in yellow.
                    d = core::lang_text(3540);
                    color = kYellow;
                }
            }
        }
        // A name typed with the extension of another format is looked up with the chosen
        // format's extension added ("tour.wpt" as "tour.wpt.wp"): said, when the name as typed is
        // there, so that the greyed button has its reason.
        if (!sel_exists && !sel_write && !several && (sel_kind == "W" || sel_kind == "T")) {
            const std::string typed = vb::trim(core::file_join(sel_dir, vb::trim(filnam_text())));
            if (typed != sel_path && file_exists(typed)) {
                d = core::lang_text(3575, name_text(core::file_name(typed)), fname);
                color = kYellow;
            }
        }
        // Files the folder holds under names that are not valid UTF-8 can neither be listed nor
        // typed: while no file to read is chosen, the description says how many there are and
        // that they must be renamed, so that the greyed button has its reason.
        if (!sel_exists && !sel_write && !several) {
            const int unnamed = platform::names_not_utf8(fs::path(sel_dir.empty() ? "." : sel_dir));
            if (unnamed > 0) {
                // The count is added to any earlier text on a new line.
                d += (d.empty() ? "" : core::crlf) + core::lang_text(9710, std::to_string(unnamed));
                color = kYellow;
            }
        }
        if (!sel_exists && sel_write) {
            // For a new file the name's text is added to what is there; several new files replace
            // it.
            if (several) d = core::lang_text(3572);
            else d += core::lang_text(3571, fname);
        }
        if (sel_exists) {
            if (sel_kind == "W" || sel_kind == "T") {
                QDate day = file_time(sel_path).date();
                // vb::date_today() counts days from 1899-12-30, so this gives today's date to
                // compare with the file's day.
                const QDate today = QDate(1899, 12, 30).addDays(qint64(vb::date_today()));
                std::string t = core::date_short(vb::date_serial(day.year(), day.month(), day.day()));
                if (day == today) t = core::lang_text(3550);
                else if (day == today.addDays(-1)) t = core::lang_text(3560);
                t = " (" + t + ")";
                // A write describes an existing file as the loaded one or as another, then the
                // date, then the stored title.
                if (sel_write)
                    d = (lp != lc(sel_current) ? core::lang_text(3570, fname) : core::lang_text(3580, fname)) + t +
                        core::crlf + d;
                else d = fname + t + core::crlf + d;
            } else if (sel_kind == "K") {
                d = fname + " " + d;
            }
        }
        set_beschr(d, color);
        beschr->setVisible(!d.empty());

        if (sel_write) {
            // The route boxes are hidden for formats whose entry names PCX5, Garlink, Fugawi or
            // StreetAtlas, and waypoints are then always written.
            bool routes = !contains(entry, "PCX5") && !contains(entry, "Garlink") && !contains(entry, "Fugawi") &&
                          !contains(entry, "StreetAtlas");
            ausw_r->setVisible(routes);
            ausw_rm->setVisible(routes);
            if (!routes) ausw_w->setChecked(true);
            Trenn->setVisible(contains(entry, "Roamkit Text"));
            // A ticked "M" ticks the box above it, and with routes off waypoints are ticked, so at
            // least one of the two stays on.
            if (ausw_rm->isChecked()) ausw_r->setChecked(true);
            if (ausw_wm->isChecked()) ausw_w->setChecked(true);
            Routen_m->setVisible(ausw_rm->isChecked() && ausw_r->isChecked());
            if (!ausw_r->isChecked()) ausw_w->setChecked(true);
            // Confirming needs a typed name with a file part and a single file.
            OK[0]->setEnabled(!filnam_text().empty() && !core::file_name(sel_path).empty() && !several);
            OK[0]->setText(platform::to_q(core::lang_text(sel_exists ? 3590 : 360)));
            bool first = filform->currentIndex() == 0;
            // Append and match need the first format and either an existing file other than the
            // loaded one or several waypoint files; match is for waypoints only.
            bool append = (first && sel_exists && lp != lc(sel_current)) || (first && several && sel_kind == "W");
            OK[2]->setVisible(append);
            OK[3]->setVisible(append && sel_kind == "W");
            sel_is_current = lp == lc(sel_current);
            bool everything = ausw_w->isChecked() && !ausw_wm->isChecked() && ausw_r->isChecked() &&
                              !ausw_rm->isChecked();
            // Enter confirms at once for a new file or a full rewrite of the loaded file;
            // otherwise it is no shortcut.
            OK[0]->setDefault(!sel_exists || (everything && sel_is_current));
        } else {
            Trenn->setVisible(false);
            // Reading can only be confirmed for an existing file.
            OK[0]->setEnabled(sel_exists);
            OK[0]->setText(platform::to_q(core::lang_text(350)));
            OK[0]->setDefault(true);
            OK[2]->setVisible(false);
            OK[3]->setVisible(false);
        }
    } catch (const std::exception&) {
        // Any failure while examining leaves the confirm button greyed.
        OK[0]->setEnabled(false);
    }
}

// ---- what the callers read ------------------------------------------------------------------------------

std::string selfil_format_word() { return selfil::loaded() ? second_word(selfil::instance().filform_text()) : ""; }
// Each reader returns a neutral value while the window is not loaded.
int selfil_trenn_index() { return selfil::loaded() ? selfil::instance().Trenn->currentIndex() : 0; }
int selfil_routes_count() { return selfil::loaded() ? selfil::instance().Routen_m->count() : 0; }
bool selfil_route_selected(int i)
{
    if (!selfil::loaded() || i < 0 || i >= selfil::instance().Routen_m->count()) return false;
    return selfil::instance().Routen_m->item(i)->isSelected();
}

void selfil_reset()
{
    // After a reset the next window reads "user_form" from the settings file again.
    selfil::unload();
    g_user_form_read = false;
    g_user_form.clear();
}

}   // namespace formats
