#include "app/op.h"

#include "app/form1.h"
#include "app/op2.h"
#include "app/shell.h"
#include "core/globals.h"
#include "core/lang.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace app {

namespace {

// The job table: code, the procedure's name (for failure reports), whether the option letters
// are passed, the window that counts as entered by the mouse after the job, and whether the
// serial port is closed after it.
struct JobSpec {
    const char* code;
    const char* procedure;
    bool options;
    int window_after;
    bool port_close;
};

constexpr JobSpec kJobs[] = {
    {"W_O", "D_W_Lesen", false, 1, false},       {"W_C", "D_W_Schreiben", true, 1, false},
    {"T_O", "D_T_Lesen_click", false, 2, false}, {"T_C", "D_T_Schreiben", true, 2, false},
    {"DRU", "op_Druck", false, 1, false},        {"SOR", "wayp_sort_do", false, 1, false},
    {"W_L", "G_W_lesen", false, 1, true},        {"W_S", "G_W_schreiben", false, 1, true},
    {"R_L", "G_R_Lesen", false, 1, true},        {"T_L", "G_T_Lesen", false, 2, true},
    {"T_S", "G_T_schreiben", false, 2, true},    {"COM", "gar_port_suchen", false, 1, true},
    {"T_R", "T_to_R", true, 2, false},
};

const JobSpec* job_spec(const std::string& code)
{
    for (const auto& j : kJobs)
        if (code == j.code) return &j;
    return nullptr;
}

std::map<std::string, JobFn>& job_table() { return core::job_procedures(); }

bool g_running = false;

// Runs one step of the job; a failure that the job did not handle itself is reported, and the
// closing steps still run.
void guarded(const std::function<void()>& f, const std::string& procedure)
{
    try {
        f();
    } catch (const std::exception& e) {
        platform::report_error(e, procedure);
    }
}

}   // namespace

void job_register(const std::string& code, JobFn fn)
{
    if (!job_spec(code)) throw std::invalid_argument("unknown job code " + code);
    core::job_register(code, std::move(fn));
}

void jobs_clear() { job_table().clear(); }

bool job_running() { return g_running; }

std::string job_run(const std::string& code, bool show_progress)
{
    Op& op = Op::instance();
    op.set_akt(code);
    if (show_progress) {
        Op2& p = Op2::instance();
        p.show();
        p.raise();
    }
    platform::show_modal(&op);
    return Op::loaded() ? Op::instance().akt_text() : std::string();
}

// ---- the job window as the lower layers reach it ------------------------------------------------

namespace {

class OpJobWindow final : public core::JobWindow {
public:
    std::string run(const std::string& code, bool show_progress) override { return job_run(code, show_progress); }
    void status(const std::string& text) override { Op::instance().set_anz(text); }
    void status_shortened(const std::string& text, size_t at, size_t len) override
    {
        Op::instance().set_anz(text, at, len);
    }
    std::string status_text() override { return Op::instance().anz_text(); }
    void set_result(const std::string& text) override { Op::instance().set_akt(text); }
    void report(const std::string& text) override { Op2::instance().set_anz(text); }
    std::string report_text() override { return Op2::instance().anz_text(); }
    void report2(const std::string& text) override { Op2::instance().set_anz2(text); }
    std::string report2_text() override { return Op2::instance().anz2_text(); }
    void report_lines(int lines) override { Op2::instance().set_lines(lines); }
    void cls() override { Op::instance().cls(); }
    void bar(double share) override
    {
        Op& op = Op::instance();
        op.cls();
        op.draw_bar(progress_w * share);
        op.refresh();
    }
    core::JobCanvas canvas() override
    {
        Op& op = Op::instance();
        return {&op.canvas(), op.pie_x, op.pie_y, op.pie_r, op.fill_color, op.palette().color(QPalette::WindowText)};
    }
    void refresh() override { Op::instance().refresh(); }
    void set_visible(bool visible) override { Op::instance().setVisible(visible); }
};

OpJobWindow g_job_window;
// The job window is the program's job runner from the start: the tables, files and the receiver
// link reach it through core::job_window(). This object file is part of every program that
// runs jobs, as the shell and its tests all use the job window.
[[maybe_unused]] const bool g_job_window_installed = (core::job_window_install(&g_job_window), true);

}   // namespace

// ---- the job window ------------------------------------------------------------------------

Op::Op()
{
    setObjectName("op");
    setProperty("Form", "op");
    setWindowTitle(platform::to_q(platform::app_title));
    akt = new QLabel(this);
    akt->setVisible(false);
    anz = new QLineEdit(this);
    anz->setReadOnly(true);
    anz->setFocusPolicy(Qt::NoFocus);
    // the name's cut depends on the field's font: a new font lays the line out again
    anz->installEventFilter(this);
    Dummy = new QPushButton(this);
    Dummy->setGeometry(-20, -20, 10, 10);   // out of sight; it only holds the focus
    Abbr = new QPushButton(this);
    Abbr->setProperty("Tag", "2350");
    connect(Abbr, &QPushButton::clicked, this, [this] { Abbr_Click(); });
    lay_out();

    core::form_texts_set(this);
}

std::string Op::akt_text() const { return platform::from_q(akt->text()); }
void Op::set_akt(const std::string& s) { akt->setText(platform::to_q(s)); }
std::string Op::anz_text() const { return platform::from_q(anz->text()); }
void Op::set_anz(const std::string& s, size_t at, size_t len)
{
    // A receiver's name may be as long as its product packet (some 250 characters), more than
    // any line holds; what the transfer does and how many records it moves matter more to the
    // user than the name's end. So the name alone gives way, cut at its end and marked with
    // "...", as much as the line needs; the whole text stays in the field's tooltip.
    anz_line_ = s;
    anz_at_ = at;
    anz_len_ = len;
    const QString whole = platform::to_q(s);
    QString shown = whole;
    const QFontMetrics fm = anz->fontMetrics();
    const int room = anz_room();
    if (at < s.size() && len > 0 && fm.horizontalAdvance(whole) > room) {
        len = std::min(len, s.size() - at);
        const QString before = platform::to_q(s.substr(0, at));
        const QString name = platform::to_q(s.substr(at, len));
        const QString after = platform::to_q(s.substr(at + len));
        const QString ell(QChar(0x2026));
        // the width left for the name, then one character less while the line is still too wide
        // (the parts measured apart and together can differ by a pixel)
        int keep = fm.elidedText(name, Qt::ElideRight, room - fm.horizontalAdvance(before + after)).size();
        keep = std::clamp(keep, 0, int(name.size()));
        do {
            QString cut = name.left(keep);
            while (!cut.isEmpty() && cut.back() == QLatin1Char(' ')) cut.chop(1);
            shown = before + (cut.isEmpty() ? QString() : cut + ell) + after;
        } while (keep-- > 0 && fm.horizontalAdvance(shown) > room);
    }
    // A text longer than the field shows its beginning, as a text box shows a text put into it.
    // (the tooltip first: whoever watches the text sees the tooltip that belongs to it)
    anz->setToolTip(shown == whole ? QString() : whole);
    anz->setText(shown);
    anz->setCursorPosition(0);
}

void Op::lay_out()
{
    // Designed for a 9-point font: 480 x 120, wide enough for the transfers' progress lines in
    // both languages with a unit name of about twenty characters and the largest count (a longer
    // name gives way in the line, set_anz). A larger font (a desktop's own setting) enlarges the
    // whole window in proportion, so that its texts, the field and the cancel button keep their
    // room; a smaller one keeps the designed size.
    const double pt = font().pointSizeF();
    const double s = pt > 9 ? pt / 9 : 1.0;
    const auto at = [s](int v) { return int(v * s + 0.5); };
    setFixedSize(at(480), at(120));
    anz->setGeometry(at(8), at(8), width() - 2 * at(8), at(24));
    Abbr->setGeometry((width() - at(100)) / 2, at(84), at(100), at(28));

    canvas_ = QImage(width(), height(), QImage::Format_RGB32);
    cls();
    // The progress pie of the transfers: round, centred, in the room between the text field and
    // the cancel button (whose place it would otherwise share).
    pie_x = float(canvas_.width()) / 2;
    pie_y = float(canvas_.height()) / 2;
    const float room = std::min({pie_x, pie_y - float(anz->geometry().bottom() + 1), float(Abbr->y()) - pie_y});
    pie_r = std::max(room - 2, 1.0f);
    if (!anz_line_.empty()) set_anz(anz_line_, anz_at_, anz_len_);
}

void Op::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange) lay_out();
    QDialog::changeEvent(e);
}

bool Op::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == anz && e->type() == QEvent::FontChange) set_anz(anz_line_, anz_at_, anz_len_);
    return QDialog::eventFilter(watched, e);
}

int Op::anz_room() const
{
    // the room a line edit leaves its text: its contents rectangle less the text margins and the
    // two pixels the field keeps free on either side
    QStyleOptionFrame o;
    o.initFrom(anz);
    const QRect r = anz->style()->subElementRect(QStyle::SE_LineEditContents, &o, anz);
    const QMargins m = anz->textMargins();
    return r.width() - m.left() - m.right() - 4;
}

void Op::cls()
{
    canvas_.fill(palette().color(QPalette::Window));
    update();
}

void Op::draw_bar(double w)
{
    QPainter p(&canvas_);
    p.fillRect(QRectF(0, 0, w, progress_h), fill_color);
    update();
}

void Op::refresh() { update(); }

void Op::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, canvas_);
}

void Op::closeEvent(QCloseEvent* e)
{
    // The window closes itself when the job is over; closing it by hand asks the job to stop.
    if (g_running) {
        e->ignore();
        Abbr_Click();
    } else {
        QDialog::closeEvent(e);
    }
}

void Op::reject()
{
    if (g_running) Abbr_Click();
    else QDialog::reject();
}

void Op::Abbr_Click()
{
    if (core::op_abort) set_anz(core::lang_text(2360));
    core::op_abort = true;
}

void Op::place(const std::string& job)
{
    QRect ref;
    QWidget* panel = (!job.empty() && job[0] == 'T' && hooks.map_panel) ? hooks.map_panel() : nullptr;
    if (panel) ref = panel->frameGeometry();
    else ref = Form1::instance().frameGeometry();
    move(ref.x() + ref.width() - frameGeometry().width(), ref.y());
    Op2::instance().move(pos());
}

void Op::Form_Activate()
{
    std::string job = akt_text();
    if (job == "OK" || job.empty()) return;   // a renewed activation: nothing to do

    cls();
    // A job may hide the cancel button for its last steps (the print job does); every job starts
    // with it shown, so a later job can still be cancelled.
    Abbr->show();
    Dummy->setFocus();
    core::op_abort = false;
    progress_w = float(canvas_.width());
    progress_h = float(canvas_.height());
    set_anz("");   // text and tooltip of the previous job
    Op2& p = Op2::instance();
    p.set_anz("");
    p.set_lines(1);
    p.set_anz2("");
    place(job);

    std::string options = vb::mid(job, 4);
    std::string code = vb::left(job, 3);
    if (const JobSpec* spec = job_spec(code)) {
        set_akt("");
        if (code == "W_L") mouse_win = 1;
        auto it = job_table().find(code);
        JobFn fn = it != job_table().end() ? it->second : JobFn();
        {
            struct Running {
                Running() { g_running = true; }
                ~Running() { g_running = false; }
            } running;
            if (code == "W_S" && !(hooks.send_chosen && hooks.send_chosen())) {
                p.set_anz(core::lang_text(2657));   // nothing chosen: nothing is sent
            } else if (fn) {
                guarded([&] { fn(spec->options ? options : std::string()); }, spec->procedure);
            }
        }
        if (spec->port_close && hooks.serial_close) guarded(hooks.serial_close, spec->procedure);
        mouse_win = spec->window_after;
    }
    hide();
    cls();
}

int Op::exec()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    platform::do_events();   // the window is on the screen before the job starts
    Form_Activate();
    if (isVisible()) hide();
    return platform::ModalAccepted;
}

int Op::run_shown(QWidget* w)
{
    auto* op = qobject_cast<Op*>(w);
    return op ? op->exec() : platform::ModalRejected;
}

}   // namespace app
