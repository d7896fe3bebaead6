#include "cmds_support.h"

#include "app/entries.h"
#include "core/settings.h"
#include "link/clock.h"

#include <QAction>

namespace cmdstest {

// The main window's clock option goes to the receiver link's command and shows its state.
TEST_F(CmdsTest, ThePcClockOptionSwitchesThroughTheLinkAndShowsItsMark)
{
    core::pc_time_set = true;
    f->pc->setChecked(true);
    f->pc_Click();   // off: no question
    EXPECT_FALSE(core::pc_time_set);
    EXPECT_FALSE(f->pc->isChecked());
    {
        test::Scripted s;
        s.box_text(1210, platform::vbCancel);   // on, then declined: back off
        f->pc_Click();
    }
    EXPECT_FALSE(core::pc_time_set);
    EXPECT_FALSE(f->pc->isChecked());
    // the receive commands reach the link's clock comparison
    EXPECT_TRUE(bool(app::hooks.gar_time_sync));
    rlink::clock_checked = true;
    EXPECT_TRUE(app::clock_checked);
}

}   // namespace cmdstest
