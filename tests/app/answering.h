// A responder that answers every box alike, and the files of a folder with their bytes: for the
// tests that save the list or the track and look at what is left on disk.
#pragma once

#include "selfil_probe.h"

#include "app/op.h"
#include "formats/selfil.h"
#include "platform/ui.h"
#include "support/scripted.h"

#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace savetest {

// Answers every box with `answer` and records it; the file dialog is handled by `act`, the job
// window runs its job, every other modal window is closed; the system's file dialog gives `files`.
class Answering : public platform::Dialogs {
public:
    explicit Answering(std::function<void(formats::selfil&)> a, int ans = platform::vbNo)
        : act(std::move(a)), answer(ans), prev_(&platform::dialogs())
    {
        platform::set_dialogs(this);
    }
    ~Answering() override { platform::set_dialogs(prev_); }
    std::function<void(formats::selfil&)> act;
    int answer;
    std::vector<std::string> files;
    std::vector<std::string> boxes;
    int msgbox(const std::string& text, int style, const std::string&) override
    {
        boxes.push_back(text);
        const int b = style & 7;
        if (b == platform::vbOKOnly) return platform::vbOK;
        if (b == platform::vbOKCancel) return answer == platform::vbYes ? platform::vbOK : platform::vbCancel;
        return answer;
    }
    std::string inputbox(const std::string&, const std::string&, const std::string& def) override { return def; }
    void beep() override {}
    int show_modal(QWidget* w) override
    {
        const std::string name = w->objectName().toStdString();
        if (name == "op" || w->inherits("app::Op")) return app::Op::run_shown(w);
        if (name == "selfil" || w->inherits("formats::selfil")) return selfilprobe::worked(w, act);
        return platform::ModalRejected;
    }
    [[noreturn]] void end_program(int code) override { throw test::ProgramEnded(code); }
    platform::FileAnswer file_dialog(const platform::FileRequest&) override
    {
        platform::FileAnswer a;
        a.files = files;
        return a;
    }

private:
    platform::Dialogs* prev_;
};

// Every file and folder under `root` with its bytes (folders as "<dir>", links as "-> target",
// pipes and devices by their kind).
inline std::map<std::string, std::string> tree(const std::filesystem::path& root)
{
    std::map<std::string, std::string> m;
    for (auto it = std::filesystem::recursive_directory_iterator(root);
         it != std::filesystem::recursive_directory_iterator(); ++it) {
        const std::string rel = std::filesystem::relative(it->path(), root).string();
        if (rel == "roamkit.ini" || rel.find(".lock") != std::string::npos) continue;
        if (std::filesystem::is_symlink(it->symlink_status()))
            m[rel] = "-> " + std::filesystem::read_symlink(it->path()).string();
        else if (it->is_directory()) m[rel] = "<dir>";
        else if (!it->is_regular_file()) m[rel] = "<not a regular file>";   // never opened: a pipe would wait
        else {
            std::ifstream in(it->path(), std::ios::binary);
            m[rel] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return m;
}

}   // namespace savetest
