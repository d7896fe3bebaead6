#include "core/lang.h"

#include <algorithm>
#include <cctype>
#include "core/lang_header.h"

#include "core/globals.h"
#include "core/hooks.h"
#include "core/tokenizer.h"
#include "platform/colors.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/text_places.h"
#include "platform/paths.h"
#include "platform/uilang.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>
#include <QWidget>
#include <filesystem>
#include <stdexcept>

namespace core {

TextArg::TextArg(double v) : present(true), s(vb::cstr(v)) {}

namespace {

struct Table {
    bool loaded = false;
    bool first_done = false;
    bool loading = false;   // a load is under way: the table is neither the old nor the new one
    int lang = -1;
    std::vector<std::string> texts;
    std::vector<bool> told;   // text numbers already told to stand twice (the file stays for the run)
} g;

const char* kKeyword = "$$$txt_mak$$$";

// The language file is missing or damaged: one message, and the program ends with a failure
// code. Nothing looks the texts up again meanwhile (the message box's own buttons included).
[[noreturn]] void fatal(const std::string& msg)
{
    g.loaded = false;
    platform::msgbox(msg, platform::vbCritical);
    platform::end_program(1);
}

std::string folder_text(const std::filesystem::path& dir) { return platform::utf8_to_1252(dir.string()); }

void load_table()
{
    if (!g.first_done && platform::command_line() == kKeyword) lang_file_build();
    auto dir = platform::program_dir();
    auto path = platform::find_file_ci(dir, "roamkit.res");
    if (!path) fatal("File roamkit.res not found in the folder " + folder_text(dir));
    auto bytes = platform::read_file(*path);
    if (!bytes) fatal("File roamkit.res cannot be read in the folder " + folder_text(dir));
    std::string header;
    std::vector<LangRecord> recs;
    try {
        lang_decode(*bytes, header, recs);
    } catch (const std::exception&) {
        fatal("res reading error: " + platform::utf8_to_1252(path->string()));
    }
    if (!g.first_done) {
        std::string h = header;
        if (str_token(h, '\t') != "203") platform::msgbox("Wrong res file for 203", platform::vbCritical);
        str_token(h, '\t');
        lang_anz = token_count(h, '\t');
        for (int i = 1; i <= lang_anz; ++i) {
            std::string cap = str_token(h, '\t');
            if (hooks.lang_menu_add) hooks.lang_menu_add(i, cap);
        }
    }
    // A language the file does not have is the first one, at every load: the number may come
    // from the settings file after the first load, and each text's field is looked for by it.
    if (lang_akt > lang_anz || lang_akt < 0) lang_akt = 0;
    // sized once for the highest number (growing it step by step moved every text again each time)
    int highest = 1000;
    for (const auto& r : recs) highest = std::max(highest, r.number);
    g.texts.assign(size_t(highest) + 101, std::string());
    // Numbers that stand twice, in the order met: each is told once in the run (not again when the
    // texts are loaded for another language), after the table is complete.
    std::vector<int> doubles;
    if (g.told.size() < g.texts.size()) g.told.resize(g.texts.size(), false);
    for (const auto& r : recs) {
        int n = r.number;
        if (n < 0) continue;
        if (!g.texts[size_t(n)].empty() && !g.told[size_t(n)]) {
            g.told[size_t(n)] = true;
            doubles.push_back(n);
        }
        std::string t = token_n(r.text, '\t', lang_akt + 1);
        if (t.empty()) t = token_n(r.text, '\t', 1);
        g.texts[size_t(n)] = t;
    }
    // every text stays, also when a record with a lower number comes last (a file put together
    // out of order)
    g.texts.resize(size_t(highest) + 1);
    g.lang = lang_akt;
    g.loaded = true;
    g.first_done = true;
    g.loading = false;
    platform::std_text = std_text_of;
    platform::numbered_text = [](int n) {
        return g.loaded && !g.loading ? lang_text(n, "#", "#", "#") : std::string();
    };
    // Qt's own widgets speak the language too (text 8790 is its locale name).
    if (g.texts.size() > 8790) platform::ui_language_set(g.texts[8790]);
    // The warnings come after the table is in place: a message box asks for its buttons' texts,
    // which must find the new table and not load it once more.
    for (int n : doubles)
        platform::msgbox("Double text at " + std::to_string(n) + " in the file " +
                             platform::utf8_to_1252(path->filename().string()) + " in the folder " + folder_text(dir),
                         platform::vbCritical);
}

void load()
{
    struct Done {
        ~Done() { g.loading = false; }
    } done;
    g.loading = true;
    load_table();
}

}   // namespace

std::string std_text_of(platform::StdText t)
{
    // Only from a loaded file: a message about a missing file must not look for it again, nor a
    // message shown while the table is being loaded.
    if (!g.loaded || g.loading) return "";
    using platform::StdText;
    switch (t) {
    case StdText::ok: return lang_text(7910);
    case StdText::cancel: return lang_text(7915);
    case StdText::yes: return lang_text(7920);
    case StdText::no: return lang_text(7925);
    case StdText::abort: return lang_text(7930);
    case StdText::retry: return lang_text(7935);
    case StdText::ignore: return lang_text(7940);
    case StdText::open: return lang_text(7945);
    case StdText::save: return lang_text(7950);
    case StdText::look_in: return lang_text(7955);
    case StdText::file_name: return lang_text(7960);
    case StdText::file_type: return lang_text(7965);
    }
    return "";
}

void lang_reset()
{
    g = Table{};
    lang_build_mode = false;
}


std::string lang_text(int number, const TextArg& a1, const TextArg& a2, const TextArg& a3)
{
    auto missing = [number] { return "Missing text " + std::to_string(number); };
    // Asked again while the table is being loaded (by a message about the file): no second load.
    if (g.loading) return missing();
    if (!g.loaded || g.lang != lang_akt) load();
    std::string r;
    if (number >= 0 && number < int(g.texts.size())) r = g.texts[size_t(number)];
    if (r.empty()) {
        if (lang_build_mode) platform::msgbox(missing(), platform::vbCritical);
        return missing();
    }
    // The arguments fill the places by the one rule of platform::fill_places; a place left for
    // an argument the caller did not give makes the text missing.
    std::vector<std::string> args;
    for (const TextArg* a : {&a1, &a2, &a3}) {
        if (!a->present) break;
        args.push_back(a->s);
    }
    if (platform::fill_places(r, args) && args.size() < 3) return missing();
    return r;
}

static std::string shift(const std::string& s, int dir)
{
    std::string r(s);
    for (size_t i = 0; i < r.size(); ++i) {
        int v = ((unsigned char)r[i] + dir * int((i + 1) % 256) + 512) % 256;
        r[i] = char(v);
    }
    return r;
}

static void put16(std::string& out, int v)
{
    uint16_t u = uint16_t(int16_t(v));
    out += char(u & 0xFF);
    out += char(u >> 8);
}

std::string lang_encode(const std::string& txt)
{
    std::vector<std::string> lines;
    size_t i = 0;
    while (i <= txt.size()) {
        size_t e = txt.find('\n', i);
        std::string line = txt.substr(i, e == std::string::npos ? std::string::npos : e - i);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (e == std::string::npos) break;
        i = e + 1;
    }
    std::string out;
    if (lines.empty()) lines.push_back("");
    auto record = [&](const std::string& text, int lineno) {
        if (text.size() > 32767) throw std::runtime_error("line " + std::to_string(lineno) + " is too long");
        put16(out, int(text.size()));
        out += shift(text, +1);
    };
    record(lines[0], 1);
    for (size_t k = 1; k < lines.size(); ++k) {
        std::string line = lines[k];
        if (line.empty()) continue;
        std::string num = str_token(line, '\t');
        int n;
        try {
            n = vb::cint(vb::val(num));
        } catch (const vb::Error&) {
            throw std::runtime_error("line " + std::to_string(k + 1) + ": text number out of range");
        }
        put16(out, n);
        record(line, int(k + 1));
    }
    return out;
}

namespace {

// The record at `p` (a 16-bit length, then the shifted text), `p` moved past it.
std::string lang_record_text(const std::string& res, size_t& p)
{
    if (p + 2 > res.size()) throw std::runtime_error("res reading error");
    const int len = int16_t(uint16_t((unsigned char)res[p] | ((unsigned char)res[p + 1] << 8)));
    p += 2;
    if (len < 0 || p + size_t(len) > res.size()) throw std::runtime_error("res reading error");
    std::string t = shift(res.substr(p, size_t(len)), -1);
    p += size_t(len);
    return t;
}

}   // namespace

std::string lang_decode_header(const std::string& res)
{
    size_t p = 0;
    return lang_record_text(res, p);
}

void lang_decode(const std::string& res, std::string& header, std::vector<LangRecord>& records)
{
    size_t p = 0;
    auto get16 = [&](int& v) {
        if (p + 2 > res.size()) return false;
        v = int16_t(uint16_t((unsigned char)res[p] | ((unsigned char)res[p + 1] << 8)));
        p += 2;
        return true;
    };
    auto get_text = [&](std::string& t) {
        int len;
        if (!get16(len) || len < 0 || p + size_t(len) > res.size()) throw std::runtime_error("res reading error");
        t = shift(res.substr(p, size_t(len)), -1);
        p += size_t(len);
    };
    records.clear();
    get_text(header);
    while (p < res.size()) {
        int n;
        if (!get16(n)) throw std::runtime_error("res reading error");
        LangRecord r{n, {}};
        get_text(r.text);
        records.push_back(std::move(r));
    }
}

void lang_file_build()
{
    lang_build_mode = true;
    auto dir = platform::program_dir();
    auto txt = platform::find_file_ci(dir, "roamkit.txt");
    auto res = platform::find_file_ci(dir, "roamkit.res");
    if (!txt || !res) return;
    std::error_code ec;
    if (std::filesystem::last_write_time(*txt, ec) < std::filesystem::last_write_time(*res, ec)) return;
    if (platform::msgbox("File roamkit.res will be renewed", platform::vbOKCancel) != platform::vbOK) return;
    auto content = platform::read_file(*txt);
    if (!content) return;
    std::string out;
    try {
        out = lang_encode(*content);
    } catch (const std::exception& e) {
        platform::msgbox(e.what(), platform::vbCritical);
        return;
    }
    platform::write_file_atomic(*res, out);
    platform::beep();
}

// ---- texting windows -------------------------------------------------------------------------

static std::string tag_of(const QObject* o)
{
    QVariant v = o->property("Tag");
    return v.isValid() ? platform::from_q(v.toString()) : std::string();
}

static bool is_form_back_color(int c) { return c == 0xFFFF00 || c == 0xC0C0C0; }

// Whether a control stands on a colour given to one of its parents, up to its window.
static bool on_colour(const QWidget* c, const QWidget* window)
{
    for (const QWidget* p = c->parentWidget(); p; p = p->parentWidget()) {
        if (platform::back_color(p)) return true;
        if (p == window) break;
    }
    return false;
}

static QString text_of(const std::string& num) { return platform::to_q(lang_text(int(vb::val(num)), "#", "#", "#")); }

// The window's background. One given a colour of its own by its code keeps it unless that is the
// grey or the cyan, which become back_col. One without shows the style's grey and its controls stand
// on it (check boxes, option buttons, frames and labels paint no background of their own): the blue
// background paints it cyan, marked as the program's, and grey takes the colour away again.
static void form_back_set(QWidget* w)
{
    static const char* const kByProgram = "BackColorForm";
    const auto c = platform::back_color(w);
    if (c && !w->property(kByProgram).isValid()) {
        if (is_form_back_color(*c)) platform::set_back_color(w, back_col);
        return;
    }
    if (back_col == 0xFFFF00) {
        platform::set_back_color(w, back_col);
        w->setProperty(kByProgram, true);
    } else if (c) {
        platform::back_color_clear(w);
        w->setProperty(kByProgram, QVariant());
    }
}

void form_texts_set(QWidget* w)
{
    if (!w) return;
    auto widgets = w->findChildren<QWidget*>();
    auto actions = w->findChildren<QAction*>();
    if (widgets.isEmpty() && actions.isEmpty()) return;
    form_back_set(w);
    std::string wt = tag_of(w);
    if (!wt.empty()) w->setWindowTitle(text_of(wt));
    for (QWidget* c : widgets) {
        bool captioned = qobject_cast<QAbstractButton*>(c) || qobject_cast<QGroupBox*>(c) || qobject_cast<QLabel*>(c);
        const bool stands_on_form =
            qobject_cast<QCheckBox*>(c) || qobject_cast<QRadioButton*>(c) || qobject_cast<QGroupBox*>(c);
        if ((stands_on_form || c->property("BackColor").isValid()) && !platform::back_color_fixed(c)) {
            // The grey background is the style's own where nothing under the control has a
            // colour: a control that paints no background then takes none, not a silver patch.
            if (auto col = platform::back_color(c); col && is_form_back_color(*col)) {
                if (back_col == 0xC0C0C0 && (stands_on_form || qobject_cast<QLabel*>(c)) && !on_colour(c, w))
                    platform::back_color_plain(c);
                else
                    platform::set_back_color(c, back_col);
            }
        }
        std::string tag = tag_of(c);
        if (tag.empty()) continue;
        if (captioned) {
            QString cap = text_of(str_token(tag, ' '));
            if (auto* b = qobject_cast<QAbstractButton*>(c)) b->setText(cap);
            else if (auto* g = qobject_cast<QGroupBox*>(c)) g->setTitle(cap);
            else if (auto* l = qobject_cast<QLabel*>(c)) l->setText(cap);
        }
        if (!tag.empty()) c->setToolTip(text_of(tag));
    }
    for (QAction* a : actions) {
        std::string tag = tag_of(a);
        if (tag.empty()) continue;
        a->setText(text_of(str_token(tag, ' ')));
        if (!tag.empty()) a->setToolTip(text_of(tag));
    }
}

void lang_apply_all()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMenu*>(w)) continue;
        if (!w->property("Form").isValid()) continue;
        form_texts_set(w);
    }
    for (auto& f : lang_after_apply) f();
}

}   // namespace core
