// The floor of the list printout: a plain Qt program, nothing of Roamkit in it, that reads an
// OziExplorer waypoint file and prints its waypoints in file order as a table of the same six
// columns as the program's list printout (name; comment with the altitude; latitude and
// longitude in degrees and minutes; distance and bearing from the first waypoint), on the same
// page (A4 portrait, 10 mm margins, 600 dpi PDF), in the same font (Arial 11 pt), with a page
// number line, the title and an underlined heading; each column as wide as its widest text.
// Timed from outside beside print_probe (bench/print_floor.sh).
//
//   print_floor IN.wpt OUT.pdf
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Row {
    QString cell[6];
};

// "N 47°12.345'" / "E 008°01.234'" as the degree-and-minute format writes them.
QString deg_min(double v, bool lat)
{
    const QChar hemi = lat ? (v < 0 ? 'S' : 'N') : (v < 0 ? 'W' : 'E');
    v = std::fabs(v);
    int d = int(v);
    double m = std::round((v - d) * 60 * 1000) / 1000;
    if (m >= 60) {
        ++d;
        m = 0;
    }
    return QString("%1 %2\u00B0%3'").arg(hemi).arg(d, lat ? 2 : 3, 10, QChar('0')).arg(m, 6, 'f', 3, QChar('0'));
}

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> f;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, ',')) f.push_back(part);
    return f;
}

std::string trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \r"), b = s.find_last_not_of(" \r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: print_floor IN.wpt OUT.pdf\n");
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return 2;
    std::vector<Row> rows;
    std::string line;
    double lat0 = 0, lon0 = 0;
    for (int n = 0; std::getline(in, line); ++n) {
        if (n < 4) continue;
        const std::vector<std::string> f = fields(line);
        if (f.size() < 15) continue;
        const double lat = std::stod(f[2]), lon = std::stod(f[3]);
        if (rows.empty()) lat0 = lat, lon0 = lon;
        // Great-circle distance and initial bearing from the first waypoint.
        const double r = M_PI / 180, p1 = lat0 * r, p2 = lat * r, dl = (lon - lon0) * r;
        const double a = std::pow(std::sin((p2 - p1) / 2), 2) +
                         std::cos(p1) * std::cos(p2) * std::pow(std::sin(dl / 2), 2);
        const double km = 2 * 6371.0 * std::asin(std::sqrt(a));
        int bear = int(
            std::lround(std::atan2(std::sin(dl) * std::cos(p2),
                                   std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) /
                        r));
        bear = (bear + 360) % 360;
        std::string comment = trim(f[10]);
        const double alt_ft = std::stod(f[14]);
        if (alt_ft != -777) comment += " " + std::to_string(std::lround(alt_ft * 0.3048)) + "m";
        std::transform(comment.begin(), comment.end(), comment.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        Row row;
        row.cell[0] = QString::fromLatin1(trim(f[1]).c_str());
        row.cell[1] = QString::fromLatin1(comment.c_str());
        row.cell[2] = deg_min(lat, true);
        row.cell[3] = deg_min(lon, false);
        row.cell[4] = QString::number(km, 'f', 1) + " km";
        row.cell[5] = QString("%1\u00B0").arg(bear, 3, 10, QChar('0'));
        rows.push_back(row);
    }

    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                  QPageLayout::Millimeter));
    QPainter p(&pdf);
    QFont font("Arial");
    font.setPointSizeF(11);
    QFont head = font;
    head.setUnderline(true);
    p.setFont(font);
    const QFontMetricsF fm(font, &pdf);
    const double line_h = fm.height(), ascent = fm.ascent(), gap = fm.horizontalAdvance("B");
    const double page_h = p.viewport().height(), page_w = p.viewport().width();
    const double limit = page_h - 2 * line_h;

    const QString titles[6] = {"Name", "Kommentar", "Breite", QString::fromUtf8("L\u00E4nge"), "km", "Richtung"};
    double w[6];
    for (int c = 0; c < 6; ++c) w[c] = fm.horizontalAdvance(titles[c]);
    for (const Row& row : rows)
        for (int c = 0; c < 6; ++c) w[c] = std::max(w[c], fm.horizontalAdvance(row.cell[c]));
    double x[7];
    x[0] = std::clamp((page_w - (w[0] + w[1] + w[2] + w[3] + w[4] + w[5] + 6 * gap)) / 4, 0.0, page_w);
    for (int c = 0; c < 6; ++c) x[c + 1] = x[c] + w[c] + gap;

    double y = 0;
    int page = 1;
    auto text = [&](double tx, const QString& t) { p.drawText(QPointF(tx, y + ascent), t); };
    auto page_head = [&] {
        text(x[0], QString("Seite %1").arg(page));
        y += 2 * line_h;
    };
    page_head();
    text(x[0], "Waypoint list");
    y += 2 * line_h;
    p.setFont(head);
    for (int c = 0; c < 6; ++c) text(x[c], titles[c]);
    p.setFont(font);
    y += line_h;
    for (const Row& row : rows) {
        if (y >= limit) {
            pdf.newPage();
            ++page;
            y = 0;
            page_head();
        }
        for (int c = 0; c < 4; ++c) text(x[c], row.cell[c]);
        text(x[5] - gap - fm.horizontalAdvance(row.cell[4]), row.cell[4]);   // right-aligned
        text(x[5], row.cell[5]);
        y += line_h;
    }
    p.end();
    std::fprintf(stderr, "%zu waypoints, %d pages\n", rows.size(), page);
    return 0;
}
