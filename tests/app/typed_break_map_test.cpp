// Probes of the map picture's open from the outside: a failed open (a picture that is not there
// when the system's dialog returned it, a file that is no picture, the question about a changed
// calibration cancelled) enters no recent map.
#include "program_env.h"
#include "selfil_probe.h"

#include "core/save.h"
#include "core/settings.h"
#include "formats/selfil.h"
#include "map/render/drawing.h"
#include "map/window/cal_state.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace progtest;
using formats::selfil;

namespace {

class MapOpenBreak : public ProgramTest {
protected:
    std::string path(const std::string& n) const { return dir.file(n).string(); }
    std::string picture(const std::string& name)
    {
        QImage img(40, 30, QImage::Format_Mono);
        img.fill(1);
        EXPECT_TRUE(img.save(QString::fromStdString(path(name)), "BMP"));
        return path(name);
    }
};

// The dialog typed into (or the system's dialog answered with `browse`), OK clicked; boxes get
// `answer`.
class MapAnswers : public Recorder {
public:
    std::function<void(selfil&)> act;
    std::vector<std::string> files;
    int answer = platform::vbCancel;
    int msgbox(const std::string& text, int style, const std::string& t) override
    {
        boxes.push_back(text);
        const int b = style & 7;
        if (b == platform::vbOKCancel) return answer == platform::vbCancel ? platform::vbCancel : platform::vbOK;
        return Recorder::msgbox(text, style, t);
    }
    int show_modal(QWidget* w) override
    {
        if (w->objectName() == "selfil") return selfilprobe::worked(w, act);
        return Recorder::show_modal(w);
    }
    platform::FileAnswer file_dialog(const platform::FileRequest&) override
    {
        platform::FileAnswer a;
        a.files = files;
        return a;
    }
};

// A missing file or one that is no picture is told (a box names it) and not taken; a picture
// whose open the user cancelled at the calibration question is not taken either. Last_K0 still
// names the picture it named before.
TEST_F(MapOpenBreak, AFailedMapOpenEntersNoRecentMap)
{
    settled_ini();
    {
        Recorder r;
        start_program();
    }
    const std::string kept = picture("kept.bmp");
    dir.write("junk.bmp", "this is no picture\r\n");
    const std::string other = picture("other.bmp");
    const struct {
        const char* what;
        const char* name;
        bool browse;
        bool calibrating;   // a changed calibration is open; its question is cancelled
    } cases[] = {
        {"gone when the system's dialog returned it", "gone.bmp", true, false},
        {"no picture, typed", "junk.bmp", false, false},
        {"no picture, from the system's dialog", "junk.bmp", true, false},
        {"the question about the changed calibration cancelled", "other.bmp", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::ini_put("Main", "Last_K0", kept + "|Karte");
        for (int i = 1; i < 8; ++i) core::ini_put("Main", "Last_K" + std::to_string(i), std::nullopt);
        map::karte_dir = kept;
        app::cal_mode = c.calibrating;
        map::cal_mode = c.calibrating;
        map::cal_changed = c.calibrating ? 1 : 0;
        MapAnswers a;
        a.files = {path(c.name)};
        a.act = [&](selfil& d) {
            if (c.browse) {
                QTest::mouseClick(d.durch, Qt::LeftButton);
            } else {
                d.filnam->setFocus();
                d.filnam->lineEdit()->selectAll();
                QTest::keyClicks(d.filnam, QString::fromStdString(path(c.name)));
                QTest::keyClick(d.filnam, Qt::Key_Tab);
            }
            if (d.isVisible() && d.OK[0]->isEnabled()) QTest::mouseClick(d.OK[0], Qt::LeftButton);
        };
        const bool opened = map::karte_oeffnen_Click();
        std::string all;
        for (const auto& b : a.boxes) all += "[" + b + "] ";
        EXPECT_EQ(core::recent_entry(core::ini_get("Main", "Last_K0")).path, kept)
            << "opened " << opened << " karte_dir " << map::karte_dir << " boxes " << all;
        EXPECT_FALSE(opened);
        EXPECT_EQ(map::karte_dir, kept);
        if (!c.calibrating) {
            bool told = false;
            for (const auto& b : a.boxes) told = told || b.find(path(c.name)) != std::string::npos;
            EXPECT_TRUE(told) << all;
        }
        app::cal_mode = false;
        map::cal_mode = false;
        map::cal_changed = 0;
    }
}

}   // namespace
