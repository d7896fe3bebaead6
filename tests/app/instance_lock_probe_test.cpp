// The start-up's lock against a second instance, where the lock file's name leads to a file of the
// user's: the start must not write into that file.
#include "mainwin_support.h"
#include "platform/vb.h"

#include <filesystem>

using namespace mainwin;
using app::Form1;

namespace {

class InstanceLockProbe : public MainWinTest {};

// A lock file name that is a link to another file (left by a tool, or made by another user in a
// shared folder): the start writes its process ID into the link's target, and the target's
// content is gone. The user's file must stay as it was.
TEST_F(InstanceLockProbe, ALockFileThatIsALinkDoesNotOverwriteTheFileItLeadsTo)
{
    const std::string mine = "Meine Notizen\nzur Tour\n";
    dir.write("notes.txt", mine);
    std::filesystem::create_symlink(dir.file("notes.txt"), dir.path() / "roamkit.lock");
    settled_ini();
    {
        test::Scripted s;
        expect_about(s);
        Form1::instance().Form_Load();
    }
    EXPECT_EQ(dir.read("notes.txt"), mine);
    Form1::unload();
    reset_all();
    EXPECT_TRUE(std::filesystem::exists(dir.file("notes.txt")));
    EXPECT_EQ(dir.read("notes.txt"), mine);
}

}   // namespace
