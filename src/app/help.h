// Help: the pages in help/<language>/ beside the program, one per help context ("100.html") and
// the contents ("contents.html"), shown in one help window with links between the pages.
#pragma once

#include "platform/single.h"

#include <QWidget>
#include <functional>
#include <string>

class QPushButton;
class QTextBrowser;

namespace app {

constexpr int help_contents = 3;   // command: the contents page
constexpr int help_context = 1;    // command: the page of a context number

// Shows the contents (command 3) or the page of a context (command 1) in the user's language.
void win_help(int command, int context);

class HelpWindow : public QWidget, public platform::SingleInstance<HelpWindow> {
    Q_OBJECT
    friend class platform::SingleInstance<HelpWindow>;
public:
    QTextBrowser* browser = nullptr;
    QPushButton* back = nullptr;      // the page shown before
    QPushButton* forward = nullptr;   // the page left by "back"
    std::string page;                 // the file shown
private:
    HelpWindow();
};

}   // namespace app
