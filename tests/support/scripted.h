// Scripted answers for message boxes, input boxes and modal windows. Every box the code under
// test shows must have been expected, in order; an unexpected box fails the test.
#pragma once

#include <algorithm>
#include "core/count_text.h"

#include "core/lang.h"
#include "platform/ui.h"

#include <deque>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

class QWidget;

namespace test {

// Thrown by end_program() in tests: the program would have ended here.
struct ProgramEnded : std::runtime_error {
    int code;
    explicit ProgramEnded(int c) : std::runtime_error("program ended"), code(c) {}
};

class Scripted : public platform::Dialogs {
public:
    Scripted();             // installs itself as the seam
    ~Scripted() override;   // restores the seam it replaced; fails the test when expectations are left

    // A message box whose text contains `text` (exactly equal when exact) gets `answer`.
    Scripted& box(const std::string& text, int answer = platform::vbOK, bool exact = false);
    // A message box with the text of number `n` in the current language (placeholders as "#"
    // match anything).
    Scripted& box_text(int n, int answer = platform::vbOK);
    Scripted& input(const std::string& prompt_part, const std::string& answer);
    // An input box answered with a text typed as the user types it (UTF-8, any characters): the
    // answer is what the desktop's input box gives for it (platform::input_answer).
    Scripted& input_typed(const std::string& prompt_part, const std::string& typed_utf8);
    // An input box left with Cancel (an empty text, told apart from an emptied field and OK).
    Scripted& input_cancel(const std::string& prompt_part);
    // A modal window whose object name or class name is `name`: `act` runs with the window and
    // returns the modal result.
    Scripted& modal(const std::string& name, std::function<int(QWidget*)> act);
    // The system's file dialog: `act` sees the request and gives the answer (no files = cancel).
    Scripted& file(std::function<platform::FileAnswer(const platform::FileRequest&)> act);

    // What was shown, in order (texts of boxes, prompts, window names).
    std::vector<std::string> shown;
    int beeps = 0;
    bool done() const { return queue_.empty(); }

    int msgbox(const std::string& text, int style, const std::string& title) override;
    std::string inputbox(const std::string& prompt, const std::string& title, const std::string& def) override;
    platform::InputAnswer inputbox_typed(const std::string& prompt, const std::string& title,
                                         const std::string& def) override;
    void beep() override { ++beeps; }
    int show_modal(QWidget* w) override;
    [[noreturn]] void end_program(int code) override { throw ProgramEnded(code); }
    platform::FileAnswer file_dialog(const platform::FileRequest& r) override;

    std::vector<int> styles;   // styles of the boxes shown

private:
    struct Step {
        enum Kind { Box, Input, Modal, File } kind;
        std::string text;
        bool exact = false;
        int text_number = -1;
        int answer = 0;
        std::string input_answer;
        bool typed = false;   // input_answer is UTF-8 as typed
        bool cancel = false;  // the input box is cancelled
        std::function<int(QWidget*)> act;
        std::function<platform::FileAnswer(const platform::FileRequest&)> file_act;
    };
    std::deque<Step> queue_;
    platform::Dialogs* prev_ = nullptr;
    Step next(Step::Kind kind, const std::string& what);
};

// True when `text` matches the pattern of text number n (each "#" stands for any run). Defined
// here, so that the fuzz round trip, which links no test library, uses it as well.
inline bool matches_one_text(int n, const std::string& text);

// As `matches_one_text`, where a text with counts is met in any of its forms (the count decides
// the form, and the count-text tests hold which one): a test that names the text by its number
// asks for the message, whichever count it shows.
inline bool matches_text(int n, const std::string& text)
{
    if (matches_one_text(n, text)) return true;
    for (const core::count_forms& forms : core::all_count_texts) {
        if (std::find(forms.begin(), forms.end(), n) == forms.end()) continue;
        for (const int f : forms)
            if (f != 0 && f != n && matches_one_text(f, text)) return true;
    }
    return false;
}

inline bool matches_one_text(int n, const std::string& text)
{
    // Each "#" stands for any text; an empty argument takes one blank beside it along (the
    // blank before it, or after it at the start), so those blanks are optional.
    const std::string pat = core::lang_text(n, "#", "#", "#");
    std::string re;
    for (size_t i = 0; i < pat.size(); ++i) {
        const char c = pat[i];
        if (c == '#') {
            re += "[\\s\\S]*";
            if (i == 0 && i + 1 < pat.size() && pat[i + 1] == ' ') {
                re += " ?";
                ++i;
            }
            continue;
        }
        if (c == ' ' && i + 1 < pat.size() && pat[i + 1] == '#') {
            re += " ?";
            continue;
        }
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
        re += c;
    }
    return std::regex_match(text, std::regex(re));
}

}   // namespace test
