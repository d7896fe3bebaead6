// Probes of the job window's status line as the user sees it while the real commands run against
// the receiver simulator: every text painted whole inside the field (judged from the pixels of a
// twin field wide enough for any text), or, with a unit name too long for the line, only the name
// cut at its end and marked; no control bytes, no doubled blank, no blank before a colon and no
// line that begins with the colon; the progress pie between the field and the cancel button, the
// button painted where it stands, a second press on it answered in the line.
#include "wiring_env.h"

#include "geo/geo_util.h"

#include "app/op.h"
#include "app/op2.h"
#include "core/lang.h"
#include "core/track.h"
#include "link/link.h"
#include "platform/cp1252.h"
#include "support/garmin_records.h"
#include "support/receiver_sim.h"

#include <QAction>
#include <QApplication>
#include <QRegularExpression>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the status line paints: its text, and whether the text's ink ends inside the room the
// field gives it and the field shows the text's beginning (compared with a twin field of the
// same style and font, 4000 pixels wide, that holds the same text).
struct Painted {
    std::string text;
    bool whole = false;      // no ink of the text beyond the field's room
    bool same_start = false; // the field paints what the twin paints up to that room
    int ink_right = 0, room_right = 0;
};

Painted painted(QLineEdit& field)
{
    QStyleOptionFrame o;
    o.initFrom(&field);
    const QRect contents = field.style()->subElementRect(QStyle::SE_LineEditContents, &o, &field);
    Painted p;
    p.text = platform::from_q(field.text());
    p.room_right = contents.right() - field.textMargins().right() - 2;
    QLineEdit twin;
    twin.setFont(field.font());
    twin.setReadOnly(true);
    twin.setFocusPolicy(Qt::NoFocus);
    twin.setAttribute(Qt::WA_DontShowOnScreen);
    twin.resize(4000, field.height());
    twin.setText(field.text());
    twin.setCursorPosition(0);
    const QImage ref = twin.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage own = field.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // the ink: pixels of the contents rows that differ from the empty far end of the twin
    const int top = contents.top() + 1, bottom = contents.bottom() - 1;
    for (int x = contents.left(); x < ref.width() - 20; ++x)
        for (int y = top; y <= bottom; ++y)
            if (ref.pixel(x, y) != ref.pixel(ref.width() - 10, y)) p.ink_right = x;
    p.whole = p.ink_right <= p.room_right;
    p.same_start = true;
    for (int x = contents.left(); x <= p.room_right && x < own.width(); ++x)
        for (int y = top; y <= bottom; ++y)
            if (own.pixel(x, y) != ref.pixel(x, y)) p.same_start = false;
    return p;
}

// Every distinct text the job window's status line shows while one job runs, each judged as
// painted at the next turn of the event loop (the job yields to it between records).
class LineWatch {
public:
    explicit LineWatch(app::Op& op) : op_(op)
    {
        c_ = QObject::connect(op.anz, &QLineEdit::textChanged, &op, [this](const QString&) {
            QTimer::singleShot(0, &op_, [this] { look(); });
        });
    }
    ~LineWatch() { QObject::disconnect(c_); }
    void look()
    {
        Painted p = painted(*op_.anz);
        if (p.text.empty() || (!seen.empty() && seen.back().text == p.text)) return;
        seen.push_back(p);
    }
    std::vector<Painted> seen;

private:
    app::Op& op_;
    QMetaObject::Connection c_;
};

// Each way a rule can fail for one painted line; "" when the line is sound.
std::string line_fault(const Painted& p)
{
    if (!p.whole) return "cut at the right (ink to " + std::to_string(p.ink_right) + ", room to " +
                         std::to_string(p.room_right) + ")";
    if (!p.same_start) return "the field does not show the text's beginning";
    for (const unsigned char c : p.text)
        if (c < 0x20) return "a control byte in the line";
    if (p.text.find("  ") != std::string::npos) return "a doubled blank";
    if (p.text.find(" :") != std::string::npos) return "a blank before a colon";
    if (p.text.front() == ':' || p.text.front() == ' ') return "the line begins with a colon or a blank";
    return "";
}

// The longest description a product packet holds: 255 data bytes less the id, the version and
// the closing NUL.
constexpr int kLongestName = 255 - 4 - 1;

class JobLineBreak : public WiringTest {
protected:
    // The unit on port 3 with this product description and a track of `points` points.
    void unit(test::ReceiverSim& sim, const std::string& product, int points)
    {
        unit_on_port(sim);
        sim.set_product(130, 370, product);
        sim.set_protocols({"P000", "L001", "A010", "A100", "D108", "A300", "D300"});
        sim.set_track(sim_track(points));
    }
    // The user's command `act` with the job window run as the program runs it; `during` is run at
    // the first turn of the event loop after the job's progress line names the count.
    // The track download from the main window's menu (no track held: nothing is asked), with the
    // job window run as the program runs it; `during` runs at the first turn of the event loop
    // after the progress line names the count.
    std::vector<Painted> track_download(const std::function<void(app::Op&)>& during = {})
    {
        std::vector<Painted> seen;
        test::Scripted s;
        s.modal("op", [&](QWidget* w) {
            auto& op = *static_cast<app::Op*>(w);
            LineWatch watch(op);
            bool done = false;
            QMetaObject::Connection c;
            if (during)
                c = QObject::connect(op.anz, &QLineEdit::textChanged, &op, [&](const QString& t) {
                    if (done || !t.contains(QRegularExpression("[0-9]"))) return;
                    done = true;
                    QTimer::singleShot(0, &op, [&] { during(op); });
                });
            const int r = app::Op::run_shown(w);
            QObject::disconnect(c);
            watch.look();
            seen = watch.seen;
            return r;
        });
        app::Form1::instance().T_Garmin_Lesen->trigger();
        EXPECT_TRUE(s.done());
        rlink::gar_port_close();
        return seen;
    }
};

}   // namespace

// Names the line shows whole or, too long, cut at the end and marked, in both languages: real
// names, trailing blanks, '#' in the name, Windows-1252 letters and names as long as the product
// packet allows, of narrow, wide and odd letters.
TEST_F(JobLineBreak, TrackDownloadLineStaysReadableForOrdinaryAndLongNames)
{
    const std::string names[] = {"eTrex Legend Software Version 3.70", "StreetPilot #2  ", "#1 # Software",
                                 "\xc4\xd6\xdc\x80 \xdf\x9c Map", "GPS 12", std::string(kLongestName, 'W'),
                                 std::string(kLongestName, '\x80'), std::string(kLongestName, '#'),
                                 std::string(kLongestName, 'i'), "Map 76 " + std::string(kLongestName - 7, '\xc4')};
    for (const int lang : {0, 1}) {
        core::lang_akt = lang;
        for (const std::string& name : names) {
            SCOPED_TRACE(name.substr(0, 20) + " / language " + std::to_string(lang));
            core::track_resize(-1);
            test::ReceiverSim sim;
            unit(sim, name, 5);
            const std::vector<Painted> seen = track_download();
            bool named = false;
            for (const Painted& p : seen) {
                EXPECT_EQ(line_fault(p), "") << "\"" << platform::w1252_to_utf8(p.text) << "\"";
                if (p.text.find(": ") == std::string::npos) continue;
                named = true;
                const std::string shown = p.text.substr(0, p.text.find(": "));
                // the name whole (without its trailing blanks), or its beginning with the mark
                if (!shown.empty() && shown.back() == '\x85')
                    EXPECT_EQ(name.compare(0, shown.size() - 1, shown, 0, shown.size() - 1), 0) << p.text;
                else EXPECT_EQ(name.compare(0, shown.size(), shown), 0) << p.text;
            }
            EXPECT_TRUE(named);
        }
    }
}

// A unit whose product description is empty, blanks only, or has blanks before the name: the line
// holds none of the packet's closing bytes, begins with neither a colon nor a blank, has no doubled
// blank; an empty name leaves the line without a unit's name and the transfer still runs.
TEST_F(JobLineBreak, EmptyOrBlankUnitNamesLeaveNoGarbageInTheLine)
{
    const std::string names[] = {"", "   ", "  eTrex Legend", std::string(120, ' ') + "X"};
    for (const int lang : {0, 1}) {
        core::lang_akt = lang;
        for (const std::string& name : names) {
            SCOPED_TRACE("[" + name.substr(0, 20) + "] / language " + std::to_string(lang));
            core::track_resize(-1);
            test::ReceiverSim sim;
            unit(sim, name, 5);
            for (const Painted& p : track_download())
                EXPECT_EQ(line_fault(p), "") << "\"" << platform::w1252_to_utf8(p.text) << "\"";
            EXPECT_EQ(core::track_anz, 4);   // the unit was taken for one, its five points came
        }
    }
}

// The desktop's font grows (9 to 11 points, a common desktop size) while a track is received from a
// unit with a long name: the line is laid out again for the new font and stays whole.
TEST_F(JobLineBreak, AFontChangeDuringATransferKeepsTheLineWhole)
{
    const QFont base = QApplication::font();
    test::ReceiverSim sim;
    unit(sim, std::string(kLongestName, 'W'), 5);
    Painted after;
    track_download([&](app::Op& op) {
        QFont f = base;
        f.setPointSize(11);
        QApplication::setFont(f);
        QApplication::processEvents();
        after = painted(*op.anz);
    });
    QApplication::setFont(base);
    ASSERT_FALSE(after.text.empty());
    EXPECT_EQ(line_fault(after), "") << platform::w1252_to_utf8(after.text);
}

// Cancel pressed twice while a track comes in: the job stops, the second press is answered with
// its text, painted whole; the pie lies between the field and the button, inside its circle; the
// button is painted where it stands. (The presses come early in the transfer, so the pie may be
// only a sliver: its pixels are held to their place, not counted.)
TEST_F(JobLineBreak, CancelMidTransferIsAnsweredAndThePieStaysInItsPlace)
{
    for (const int lang : {0, 1}) {
        core::lang_akt = lang;
        core::lang_apply_all();
        SCOPED_TRACE("language " + std::to_string(lang));
        core::track_resize(-1);
        test::ReceiverSim sim;
        unit(sim, "eTrex Legend Software Version 3.70", 400);
        Painted answer;
        QImage window, button;
        QRect field_at, button_at;
        float px = 0, py = 0, pr = 0;
        QRgb fill = 0;
        // the presses come some turns of the event loop after the transfer began (records have come)
        int turns = 0;
        std::function<void(app::Op&)> press = [&](app::Op& op) {
            if (++turns < 40) {
                QTimer::singleShot(0, &op, [&] { press(op); });
                return;
            }
            QTest::mouseClick(op.Abbr, Qt::LeftButton);
            QTest::mouseClick(op.Abbr, Qt::LeftButton);
            answer = painted(*op.anz);
            window = op.grab().toImage().convertToFormat(QImage::Format_RGB32);
            button = op.Abbr->grab().toImage().convertToFormat(QImage::Format_RGB32);
            field_at = op.anz->geometry();
            button_at = op.Abbr->geometry();
            px = op.pie_x, py = op.pie_y, pr = op.pie_r;
            fill = op.fill_color.rgb();
        };
        track_download(press);
        EXPECT_EQ(answer.text, core::lang_text(2360));
        EXPECT_EQ(line_fault(answer), "");
        EXPECT_LT(core::track_anz, 399);   // the transfer stopped
        ASSERT_FALSE(window.isNull());
        // the button as painted in the window is the button's own painting
        EXPECT_EQ(window.copy(button_at), button);
        // pie pixels: only inside its circle, below the field and above the button
        for (int y = 0; y < window.height(); ++y)
            for (int x = 0; x < window.width(); ++x) {
                if (field_at.contains(x, y) || button_at.contains(x, y)) continue;
                if (window.pixel(x, y) != fill) continue;
                const float dx = float(x) + 0.5f - px, dy = float(y) + 0.5f - py;
                EXPECT_LE(dx * dx + dy * dy, (pr + 1.5f) * (pr + 1.5f)) << x << "," << y;
                EXPECT_GT(y, field_at.bottom());
                EXPECT_LT(y, button_at.top());
            }
    }
}

// A job that showed a unit's long name cut leaves the whole line in the field's tooltip; the next
// job's cleared field carries no tooltip of it.
TEST_F(JobLineBreak, TheNextJobStartsWithoutThePreviousTooltip)
{
    core::track_resize(-1);
    test::ReceiverSim sim;
    unit(sim, std::string(kLongestName, 'W'), 5);
    track_download();
    ASSERT_FALSE(app::Op::instance().anz->toolTip().isEmpty());   // the long name was cut
    core::track_resize(-1);
    std::vector<QString> tips;   // the tooltip whenever the field is empty
    test::Scripted s;
    s.modal("op", [&](QWidget* w) {
        auto& op = *static_cast<app::Op*>(w);
        const auto c = QObject::connect(op.anz, &QLineEdit::textChanged, &op, [&](const QString& t) {
            if (t.isEmpty()) tips.push_back(op.anz->toolTip());
        });
        const int r = app::Op::run_shown(w);
        QObject::disconnect(c);
        return r;
    });
    app::Form1::instance().T_Garmin_Lesen->trigger();
    EXPECT_TRUE(s.done());
    rlink::gar_port_close();
    ASSERT_FALSE(tips.empty());
    for (const QString& t : tips) EXPECT_TRUE(t.isEmpty()) << platform::from_q(t);
}
