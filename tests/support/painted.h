// Colours as the user sees them: the share of a widget's painted pixels in one colour.
#pragma once

#include "platform/colors.h"

#include <QImage>
#include <QWidget>

namespace test {

// The part (0 to 1) of the pixels of `w`, painted as it is shown (QWidget::grab), that have the
// colour `bgr` (a blue-green-red number, as the program names its colours).
inline double painted_share(QWidget* w, int bgr)
{
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (img.isNull() || img.width() == 0 || img.height() == 0) return 0;
    const QRgb want = platform::bgr(bgr).rgb();
    long n = 0;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) n += (line[x] | 0xFF000000u) == want;
    }
    return double(n) / (double(img.width()) * img.height());
}

}   // namespace test
