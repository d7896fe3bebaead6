#include "formats/fugawi.h"

#include "core/progress.h"
#include "core/globals.h"
#include "core/hooks.h"
#include "core/lang.h"
#include "core/save.h"
#include "core/settings.h"
#include "core/times.h"
#include "core/tokenizer.h"
#include "core/types.h"
#include "core/wayp_box.h"
#include "core/wayp_insert.h"
#include "core/waypoints.h"
#include "formats/foreign.h"
#include "core/track.h"
#include "geo/textpos.h"
#include "platform/cp1252.h"
#include "platform/fileio.h"
#include "platform/ui.h"
#include "platform/vb.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <optional>

namespace formats {

namespace {

bool digits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// A date (and an optional time) as the system reads a date text: the user's short date form,
// or day, month and year with ".", "/" or "-" between them (a two-digit year within the
// receiver's time, core::receiver_year), or year-month-day; NaN when it is none.
QDate date_value(const QString& date_part)
{
    QDate d = core::date_short_parse(date_part);
    if (d.isValid()) return d;
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{2}|\\d{4})$"));
    static const QRegularExpression ymd(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    if (auto m = ymd.match(date_part); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (auto m = dmy.match(date_part); m.hasMatch()) {
        int y = m.captured(3).toInt();
        if (m.captured(3).size() == 2) y = core::receiver_year(y);
        return QDate(y, m.captured(2).toInt(), m.captured(1).toInt());
    }
    return {};
}

// A date (and an optional time after it) as the system reads a date text: the user's short
// date form, or day, month and year with ".", "/" or "-" between them (a two-digit year 30..99
// in the 1900s, 00..29 in the 2000s), or year-month-day; NaN when it is none.
double date_text_value(const std::string& text)
{
    const QString t = platform::to_q(vb::trim(text));
    static const QRegularExpression hms(QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    // the whole text as a date, else a date and a time split at one of its blanks
    for (int cut = -1; cut < int(t.size()); ++cut) {
        if (cut >= 0 && t[cut] != QLatin1Char(' ')) continue;
        const QString date_part = cut < 0 ? t : t.left(cut);
        const QString time_part = cut < 0 ? QString() : t.mid(cut + 1).trimmed();
        QDate d = date_value(date_part);
        if (!d.isValid() || d.year() < 100) continue;
        double v = vb::date_serial(d.year(), d.month(), d.day());
        if (!time_part.isEmpty()) {
            auto m = hms.match(time_part);
            if (!m.hasMatch()) continue;
            int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).toInt();
            if (h > 23 || mi > 59 || s > 59) continue;
            v += vb::time_serial(h, mi, s);
        }
        return v;
    }
    return std::nan("");
}

// The date style of the profile, asked for before a file is written (an emptied answer keeps the
// stored one and gives the short date); none when the question was cancelled: the save is then
// left undone, and says so.
std::optional<double> date_style_ask()
{
    std::string value = vb::trim(core::ini_get(core::profil_akt, "Fugawi"));
    if (value.empty()) value = "2";
    const platform::InputAnswer a =
        platform::inputbox_typed(core::lang_text(2510, "Fugawi", value), "Fugawi Export", value);
    if (a.cancelled) return std::nullopt;
    if (!a.text.empty()) core::ini_put(core::profil_akt, "Fugawi", a.text);
    return vb::val(a.text);
}

// Before a file is written: decimal degrees on the user's datum, the offer of WGS 84 (the file
// names no datum), the date style (none: cancelled).
std::optional<double> write_start(FormatKeeper& keep)
{
    no_datum_write_start(keep);
    return date_style_ask();
}

}   // namespace

namespace {

// The date value of a date field and the time field after it (NaN when they name no date): see
// fugawi_time.
double date_fields_value(const std::string& date_field, const std::string& time_field, bool with_time)
{
    std::string d = date_field, text;
    bool digit_form = false;
    if (d.size() == 8 && digits(d)) {
        text = d.substr(6, 2) + "." + d.substr(4, 2) + "." + d.substr(0, 4) + " ";
        digit_form = true;
    } else if (d.size() == 6 && digits(d)) {
        text = d.substr(4, 2) + "." + d.substr(2, 2) + "." + d.substr(0, 2) + " ";
        digit_form = true;
    } else {
        text = d;
    }
    const std::string t = vb::trim(time_field);
    double v = std::nan("");
    if (digit_form && with_time) {
        if (!t.empty()) text += vb::mid(t, 1, 2) + ":" + vb::mid(t, 3, 2) + ":" + vb::mid(t, 5, 2);
    } else if (!digit_form && !t.empty()) {
        // the time field belongs to a date of any form and length (the short date of every
        // locale: "05.03.04", "3/5/04", "05/03/2004", "5 Mar 2004"); a field that is no time
        // leaves the date alone
        v = date_text_value(vb::trim(d) + " " + t);
    }
    if (std::isnan(v)) v = date_text_value(text);
    return v;
}

}   // namespace

int32_t fugawi_time(const std::string& date_field, const std::string& time_field, bool with_time)
{
    const double v = date_fields_value(date_field, time_field, with_time);
    if (std::isnan(v)) return 0;
    return core::receiver_time_of(std::nearbyint((v - core::time_base) * 86400.0));
}

namespace {

// The date field and the time field of a line (the decoder put a TAB between them) as the line
// layout has them (see the decoders): a date of one of the forms fugawi_time reads, and in a
// track line a time that belongs to it ("hhmmss" after a digit date, the system's time after
// another) or nothing. A date field that is empty or names no date, or a time that is none, is
// damage (run together with its neighbour, cut, or moved by a lost comma): the line is told
// (errTypeMismatch) rather than read with no time, which would also break a track there.
constexpr double kNoDateDay = 25569;   // 1970-01-01 as a date value

int32_t when_time(const std::string& when, bool with_time)
{
    const size_t tab = when.find('\t');
    const std::string date = vb::trim(when.substr(0, tab));
    const std::string time = tab == std::string::npos ? std::string() : vb::trim(when.substr(tab + 1));
    const double v = date.empty() ? std::nan("") : date_fields_value(date, time, with_time);
    if (std::isnan(v)) vb::raise(vb::errTypeMismatch);
    // a date a receiver time cannot hold (after 2058, or before 1989-12-31 but for 1970-01-01,
    // the day other programs write for no date) is told, never read as no time
    const double seconds = std::nearbyint((v - core::time_base) * 86400.0);
    if (seconds > 2147483647.0 || (seconds < 0 && std::floor(v) != kNoDateDay)) vb::raise(vb::errTypeMismatch);
    if (with_time && !time.empty()) {
        const bool digit_form = (date.size() == 8 || date.size() == 6) && digits(date);
        const bool time_ok = digit_form ? time.size() == 6 && digits(time) && std::stoi(time.substr(0, 2)) < 24 &&
                                              std::stoi(time.substr(2, 2)) < 60 && std::stoi(time.substr(4, 2)) < 60
                                        : !std::isnan(date_text_value(date + " " + time));
        if (!time_ok) vb::raise(vb::errTypeMismatch);
    }
    return fugawi_time(date, time, with_time);
}

}   // namespace

void fugawi_wp_write(WpWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    const std::optional<double> asked = write_start(keep);
    if (!asked) {
        job.aborted = true;   // nothing is written; the old file stays as it was
        write_finish(job, core::selfil_name, {});
        return;
    }
    const double style = *asked;

    const std::string nl = core::crlf;
    std::string out;
    write_begin(job, "Fugawi+ TXT file");
    int changed = 0;
    for_chosen_waypoints(job, [&](int k) {
        const core::wayp_rec& w = core::wayp[k];
        std::string lat, lon;
        deg_fields(w.pos(), lat, lon);
        std::string date;
        if (style > 2) {
            int y, mo, d, h, mi, s;
            time_parts(file_time(w.time), y, mo, d, h, mi, s);
            date = vb::format(y, "0000") + vb::format(mo, "00") + vb::format(d, "00");
        } else {
            date = core::date_short(std::floor(double(file_time(w.time)) / 86400.0) + core::time_base);
        }
        // the format has no way to write a comma inside a field
        bool c = false;
        out += held_text(vb::rtrim(w.name()), ",", '-', c) + "," + held_text(vb::trim(w.comment()), ",", '-', c) + "," +
               vb::ltrim(lat) + vb::ltrim(lon) + date + nl;
        changed += c;
    });
    shortfall_changed(job.shortfall, changed, "Fugawi");
    write_finish(job, core::selfil_name, out);
}

void fugawi_wp_read(WpReadJob& job)
{
    no_datum_wp_read(job, fugawi_wp_decode, [](const WpStep& it) { return when_time(it.when, false); });
}


// ---- the track -----------------------------------------------------------------------------------


void fugawi_track_write(TrackWriteJob& job)
{
    FormatKeeper keep(job.saved_posform, job.saved_datum);
    const std::optional<double> asked = write_start(keep);
    if (!asked) {
        job.aborted = true;   // nothing is written; the old file stays as it was
        job.finish(std::string());
        return;
    }
    const double style = *asked;
    const std::string nl = core::crlf;
    std::string out;
    track_write_points(job, "Fugawi TXT file", [&](int i) {
        const core::track_rec& r = core::track_pts[size_t(i)];
        std::string lat, lon;
        deg_fields(r.pos, lat, lon);
        int y, mo, d, h, mi, s;
        time_parts(r.time, y, mo, d, h, mi, s);
        std::string when;
        if (style > 2) {
            when = vb::format(y, "0000") + vb::format(mo, "00") + vb::format(d, "00") + "," + vb::format(h, "00") +
                   vb::format(mi, "00") + vb::format(s, "00");
        } else {
            when = core::date_short(std::floor(double(r.time) / 86400.0) + core::time_base) + "," +
                   vb::format(h, "00") + ":" + vb::format(mi, "00") + ":" + vb::format(s, "00");
        }
        out += vb::ltrim(lat) + vb::ltrim(lon) + "-10000000," + when + nl;
    });
    job.finish(out);
}

void fugawi_track_read(TrackReadJob& job)
{
    no_datum_track_read(job, fugawi_track_decode, [](const TrackStep& it) { return when_time(it.when, true); });
}

}   // namespace formats
