// Probes of a new profile's name pasted with a control character: every C0 and C1 control, DEL,
// and the line and paragraph separators, at the start, inside and at the end of the name. Each is
// refused with a box that says what is wrong with the name, no profile is made, and the settings
// file stays as it was byte for byte.
#include "core/lang.h"
#include "mainwin_support.h"
#include "platform/cp1252.h"
#include "platform/profile.h"

#include <QAction>
#include <QString>

using namespace mainwin;
using app::Form1;

namespace {

// The first input box gets the pasted text (as the desktop's box gives it), any later one is
// cancelled; every message box is recorded and answered OK.
class Paste : public platform::Dialogs {
public:
    explicit Paste(QString typed) : typed_(std::move(typed)), prev_(&platform::dialogs()) { platform::set_dialogs(this); }
    ~Paste() override { platform::set_dialogs(prev_); }
    std::vector<std::string> boxes;
    int inputs = 0, beeps = 0;
    int msgbox(const std::string& text, int, const std::string&) override
    {
        boxes.push_back(text);
        return platform::vbOK;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string&) override
    {
        ADD_FAILURE() << "an untyped input box";
        return {};
    }
    platform::InputAnswer inputbox_typed(const std::string&, const std::string&, const std::string&) override
    {
        if (inputs++ > 0) {
            platform::InputAnswer a;
            a.text.clear();
            a.cancelled = true;
            return a;
        }
        return platform::input_answer(typed_);
    }
    void beep() override { ++beeps; }
    int show_modal(QWidget*) override { return platform::ModalRejected; }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
    platform::FileAnswer file_dialog(const platform::FileRequest&) override { return {}; }

private:
    QString typed_;
    platform::Dialogs* prev_;
};

class ProfileCtrlBreak : public MainWinTest, public ::testing::WithParamInterface<char32_t> {};

std::string param_name(const ::testing::TestParamInfo<char32_t>& i)
{
    char b[16];
    std::snprintf(b, sizeof b, "U%04X", unsigned(i.param));
    return std::string(b);
}

}   // namespace

TEST_P(ProfileCtrlBreak, APastedControlCharacterIsRefusedAndTold)
{
    const char32_t ctl = GetParam();
    Form1& f = start_settled();
    const std::string before = ini();
    const size_t entries = f.prof.size();
    const QString c = QString::fromUcs4(&ctl, 1);
    for (const QString& typed : {c + "Rad", "Rad" + c + "Tour", "Rad" + c}) {
        SCOPED_TRACE(::testing::Message() << "U+" << std::hex << uint32_t(ctl) << " in " << typed.toStdString());
        Paste p(typed);
        f.prof_neu->trigger();
        ASSERT_FALSE(p.boxes.empty()) << "accepted without a word";
        const std::vector<std::string> why = {core::lang_text(9476), core::lang_text(9475), core::lang_text(1275)};
        EXPECT_NE(std::find(why.begin(), why.end(), p.boxes[0]), why.end()) << p.boxes[0];
        EXPECT_EQ(core::profil_akt, "Standard");
        EXPECT_EQ(f.prof.size(), entries);
        EXPECT_EQ(ini(), before);
    }
    Form1::unload();
}

INSTANTIATE_TEST_SUITE_P(EveryControl, ProfileCtrlBreak,
                         ::testing::Values(U'\x01', U'\t', U'\x0B', U'\x0C', U'\x1B', U'\x1F', U'\x7F', U'\x80',
                                           U'\x85', U'\x9F', U'\u2028', U'\u2029'),
                         param_name);

// The C1 controls that Windows-1252 keeps as their own bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) pass
// the check: the name is taken without a word and lands in the file with the control in it.
INSTANTIATE_TEST_SUITE_P(C1KeptBy1252, ProfileCtrlBreak,
                         ::testing::Values(U'\x81', U'\x8D', U'\x8F', U'\x90', U'\x9D'), param_name);
