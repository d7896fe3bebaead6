/*
 * Answers the program's dialogs from a queue of expected steps that the chainable builders fill.
 * Each box, input box, modal window or file dialog the program shows takes the front step through
 * next(). next() records what was shown, and it fails the test and throws when the queue is empty
 * or the step is of another kind. The caller then checks the step's text against what was shown: a
 * mismatch fails the test but does not throw. It then returns the step's answer. The constructor
 * installs the object as the dialogs seam and the destructor restores the one it replaced, so
 * instances can nest.
 */
#include "support/scripted.h"

#include "core/lang.h"

#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <regex>

namespace test {

// prev_ is read before set_dialogs replaces it, so the destructor can put the outer responder
// back.
Scripted::Scripted() : prev_(&platform::dialogs()) { platform::set_dialogs(this); }

Scripted::~Scripted()
{
    platform::set_dialogs(prev_);   // an enclosing responder (or the desktop) answers again
    if (!queue_.empty()) {
        // Only the first step left in the queue is reported, however many remain.
        ADD_FAILURE() << "expected dialog never shown: " << queue_.front().text
                      << (queue_.front().text_number >= 0 ? " (text " + std::to_string(queue_.front().text_number) + ")"
                                                          : "");
    }
}

Scripted& Scripted::box(const std::string& text, int answer, bool exact)
{
    Step s{Step::Box, text};
    s.exact = exact;
    s.answer = answer;
    queue_.push_back(s);
    return *this;
}

Scripted& Scripted::box_text(int n, int answer)
{
    Step s{Step::Box, ""};
    s.text_number = n;
    s.answer = answer;
    queue_.push_back(s);
    return *this;
}

Scripted& Scripted::input(const std::string& prompt_part, const std::string& answer)
{
    Step s{Step::Input, prompt_part};
    s.input_answer = answer;
    queue_.push_back(s);
    return *this;
}

Scripted& Scripted::input_typed(const std::string& prompt_part, const std::string& typed_utf8)
{
    Step s{Step::Input, prompt_part};
    s.input_answer = typed_utf8;
    s.typed = true;
    queue_.push_back(s);
    return *this;
}

Scripted& Scripted::input_cancel(const std::string& prompt_part)
{
    Step s{Step::Input, prompt_part};
    s.cancel = true;
    queue_.push_back(s);
    return *this;
}

Scripted& Scripted::modal(const std::string& name, std::function<int(QWidget*)> act)
{
    Step s{Step::Modal, name};
    s.act = std::move(act);
    queue_.push_back(s);
    return *this;
}

Scripted& Scripted::file(std::function<platform::FileAnswer(const platform::FileRequest&)> act)
{
    Step s{Step::File, "file dialog"};
    s.file_act = std::move(act);
    queue_.push_back(s);
    return *this;
}

platform::FileAnswer Scripted::file_dialog(const platform::FileRequest& r)
{
    Step s = next(Step::File, "file dialog: " + r.title);
    // A file step built without an action answers with a default-constructed FileAnswer.
    return s.file_act ? s.file_act(r) : platform::FileAnswer{};
}

Scripted::Step Scripted::next(Step::Kind kind, const std::string& what)
{
    // The dialog is recorded before any check, so shown also holds an unexpected one.
    shown.push_back(what);
    if (queue_.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << what;
        // Throwing stops the code under test at the dialog instead of letting it go on with an
        // invented answer.
        throw std::runtime_error("unexpected dialog: " + what);
    }
    Step s = queue_.front();
    queue_.pop_front();
    // The mismatched step has already been popped, so it is not reported again by the destructor.
    if (s.kind != kind) {
        ADD_FAILURE() << "dialog of another kind than expected: " << what << " (expected " << s.text << ")";
        throw std::runtime_error("unexpected dialog: " + what);
    }
    return s;
}

int Scripted::msgbox(const std::string& text, int style, const std::string& title)
{
    // The style is recorded even when next() throws for an unexpected box.
    styles.push_back(style);
    Step s = next(Step::Box, text);
    // A text number takes precedence over the text; otherwise box("saved") matches "File saved."
    // unless exact is set.
    bool ok = s.text_number >= 0 ? matches_text(s.text_number, text)
                                 : (s.exact ? text == s.text : text.find(s.text) != std::string::npos);
    if (!ok) {
        ADD_FAILURE() << "message box \"" << text << "\" does not match the expected "
                      << (s.text_number >= 0 ? "text " + std::to_string(s.text_number) : "\"" + s.text + "\"");
    }
    return s.answer;
}

std::string Scripted::inputbox(const std::string& prompt, const std::string& title, const std::string& def)
{
    return inputbox_typed(prompt, title, def).text;
}

platform::InputAnswer Scripted::inputbox_typed(const std::string& prompt, const std::string&, const std::string&)
{
    Step s = next(Step::Input, prompt);
    if (prompt.find(s.text) == std::string::npos)
        ADD_FAILURE() << "input box \"" << prompt << "\" does not match \"" << s.text << "\"";
    // Cancel gives an empty text with the extra flag set, so it differs from an emptied field
    // confirmed with OK.
    if (s.cancel) return {{}, true, true};
    if (s.typed) return platform::input_answer(QString::fromStdString(s.input_answer));
    return {s.input_answer, true};
}

int Scripted::show_modal(QWidget* w)
{
    std::string name = w->objectName().toStdString();
    // The object name is preferred, and the class name stands in when the window has none.
    if (name.empty()) name = w->metaObject()->className();
    Step s = next(Step::Modal, name);
    std::string cls = w->metaObject()->className();
    auto ends_with = [](const std::string& a, const std::string& b) {
        return a.size() >= b.size() && a.compare(a.size() - b.size(), b.size(), b) == 0;
    };
    // A suffix match on the class also counts: an expected "Dialog" accepts a window of class
    // "MainDialog".
    if (s.text != name && !ends_with(cls, s.text))
        ADD_FAILURE() << "modal window " << name << " (" << cls << ") is not the expected " << s.text;
    // A modal step without an action is treated as accepted.
    return s.act ? s.act(w) : platform::ModalAccepted;
}

}   // namespace test
