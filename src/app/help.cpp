#include "app/help.h"

#include "core/lang.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace app {

HelpWindow::HelpWindow()
{
    setObjectName("help");
    setWindowTitle(QStringLiteral("Roamkit"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    browser = new QTextBrowser(this);
    browser->setOpenLinks(true);
    browser->setOpenExternalLinks(true);
    v->addWidget(browser);
    resize(560, 480);
}

void win_help(int command, int context)
{
    const std::string name = command == help_contents ? std::string("contents.html") : std::to_string(context) + ".html";
    // The language file's first language is German; every other language reads the English pages.
    const std::filesystem::path base = platform::program_dir() / "help";
    std::filesystem::path file = base / (core::lang_akt == 0 ? "de" : "en") / name;
    if (!std::filesystem::exists(file)) file = base / (core::lang_akt == 0 ? "en" : "de") / name;
    if (!std::filesystem::exists(file)) {
        platform::msgbox(core::lang_text(1010, name, platform::utf8_to_1252((base / (core::lang_akt == 0 ? "de" : "en")).string())),
                         platform::vbCritical);
        return;
    }
    HelpWindow& h = HelpWindow::instance();
    h.page = file.string();
    h.browser->setSource(QUrl::fromLocalFile(QString::fromStdString(h.page)));
    h.show();
    h.raise();
    h.activateWindow();
}

}  // namespace app
