// The settings file's lock beside it, where the lock's name leads to a file of the user's: a
// settings write must not write into that file.
#include "mainwin_support.h"
#include "platform/vb.h"

#include <filesystem>

using namespace mainwin;
using app::Form1;

namespace {

class SettingsLockProbe : public MainWinTest {};

// "roamkit.ini.lock" a link to another file: each settings write takes its lock through the link
// and writes its process ID, program and host into the linked file, whose content is gone.
TEST_F(SettingsLockProbe, ASettingsLockThatIsALinkDoesNotOverwriteTheFileItLeadsTo)
{
    Form1& f = start_settled();
    const std::string mine = "Meine Notizen\nzur Tour\n";
    dir.write("notes.txt", mine);
    std::filesystem::create_symlink(dir.file("notes.txt"), dir.path() / "roamkit.ini.lock");
    const std::string before = ini();
    {
        test::Scripted s;
        f.backup_Click();   // an option changed: the settings are written
    }
    EXPECT_NE(ini(), before);
    EXPECT_EQ(dir.read("notes.txt"), mine);
}

}   // namespace
