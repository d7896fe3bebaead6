// The map picture chooser with pictures of kinds the program does not read as a map, in other
// spellings and kinds than the PNG: each is told naming the kinds it reads; the kinds it reads
// in capitals are taken.
#include "formats/selfil.h"
#include "formats_fixture.h"
#include "platform/cp1252.h"

#include <QLabel>
#include <QPushButton>

using namespace formats;

namespace {

class SelfilMapKinds : public test::FormatsTest {
protected:
    static core::SelfilChoice show(const std::string& job, const std::string& proposal,
                                   std::function<void(selfil&)> act)
    {
        test::Scripted s;
        s.modal("selfil", [act](QWidget* w) {
            w->show();
            auto& d = *static_cast<selfil*>(w);
            act(d);
            if (d.isVisible()) d.OK_Click(1);
            return platform::ModalAccepted;
        });
        core::selfil_name = proposal;
        return formats::selfil_show(1300, job);
    }
};

}   // namespace

TEST_F(SelfilMapKinds, EveryKindNotReadAsAMapIsToldAndTheKindsReadAreTakenInAnySpelling)
{
    const struct {
        const char* name;
        bool read;
    } cases[] = {
        {"LAKE.PNG", false}, {"lake.tif", false}, {"lake.tiff", false}, {"lake.jpeg", false}, {"lake.webp", false},
        {"lake.Png", false}, {"LAKE.BMP", true},  {"lake.JPG", true},   {"lake.Gif", true},
    };
    for (const auto& c : cases) dir().write(c.name, "picture bytes");
    show("K_O", path(""), [&](selfil& d) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            d.set_filnam_text(c.name);
            if (c.read) {
                EXPECT_NE(d.beschr_text(), core::lang_text(9681, c.name));
                EXPECT_TRUE(d.OK[0]->isEnabled());
            } else {
                EXPECT_EQ(d.beschr_text(), core::lang_text(9681, c.name));
                EXPECT_FALSE(d.OK[0]->isEnabled());
            }
        }
    });
}
