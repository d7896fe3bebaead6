/*
 * Picks a font whose glyphs all advance alike. fixed_in_fact checks the resolved font's
 * fixed-pitch flag and then measures sample characters. fixed_font_from tries its candidates in
 * order, then every family the system marks fixed, and falls back to the first candidate.
 * fixed_font builds the candidates from the system's fixed font and some mono families.
 */
#include "platform/fixed_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

namespace platform {

bool fixed_in_fact(const QFont& f)
{
    if (!QFontInfo(f).fixedPitch()) return false;
    // The fixed-pitch flag alone is not trusted: each sample's advance must equal that of 'W'.
    const QFontMetricsF m(f);
    const qreal w = m.horizontalAdvance(QLatin1Char('W'));
    for (const char c : {'i', 'l', 'm', '0', '1', ' ', '.', ',', '-', 'M'})
        if (m.horizontalAdvance(QLatin1Char(c)) != w) return false;
    // A font whose 'W' measures zero would pass the loop above, so it is refused here.
    return w > 0;
}

QFont fixed_font_from(const std::vector<QFont>& candidates)
{
    for (const QFont& f : candidates)
        if (fixed_in_fact(f)) return f;
    const QFont like = candidates.empty() ? QFont() : candidates.front();
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family)) continue;
        // Copying `like` keeps the first candidate's size and style; only the family changes.
        QFont f(like);
        f.setFamilies({family});
        if (fixed_in_fact(f)) return f;
    }
    return like;
}

QFont fixed_font()
{
    const QFont sys = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    std::vector<QFont> candidates{sys};
    for (const char* family : {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Noto Mono", "Nimbus Mono PS",
                               "FreeMono", "Courier New", "monospace"}) {
        // Each named family copies the system font, so it takes the system font's size.
        QFont f(sys);
        f.setFamilies({QString::fromLatin1(family)});
        f.setStyleHint(QFont::TypeWriter);
        candidates.push_back(f);
    }
    return fixed_font_from(candidates);
}

}   // namespace platform
