/*
 * Builds the single help window, a back and forward bar over a text browser, and opens help pages
 * in it. win_help picks contents.html or the context's page, looks in the user's language folder
 * and then the other one, and reports a page missing from both. Otherwise it loads the file into
 * the window and brings the window forward. The two buttons follow the browser's history through
 * its availability signals.
 */
#include "app/help.h"

#include "core/lang.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/ui.h"

#include <QHBoxLayout>
#include <QPushButton>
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
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 4, 4, 0);
    auto button = [this](const char* name, int text) {
        auto* b = new QPushButton(platform::to_q(core::lang_text(text)), this);
        b->setObjectName(name);
        // The Tag property keeps the button's text number beside the translated caption.
        b->setProperty("Tag", QString::number(text));
        b->setEnabled(false);   // until the browser has a page to go to
        return b;
    };
    back = button("back", 7970);
    forward = button("forward", 7975);
    bar->addWidget(back);
    bar->addWidget(forward);
    bar->addStretch(1);
    v->addLayout(bar);
    browser = new QTextBrowser(this);
    browser->setOpenLinks(true);
    // Links to outside addresses are opened outside the browser; local links load in the window.
    browser->setOpenExternalLinks(true);
    v->addWidget(browser);
    connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    // The buttons are enabled and disabled only by the browser's history signals.
    connect(browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    resize(560, 480);
}

void win_help(int command, int context)
{
    // Any command other than help_contents shows the page named after the context number.
    const std::string name = command == help_contents ? std::string("contents.html")
                                                      : std::to_string(context) + ".html";
    // The language file's first language is German; every other language reads the English pages.
    const std::filesystem::path base = platform::program_dir() / "help";
    std::filesystem::path file = base / (core::lang_akt == 0 ? "de" : "en") / name;
    // A page missing in the first language folder is looked for in the other one.
    if (!std::filesystem::exists(file)) file = base / (core::lang_akt == 0 ? "en" : "de") / name;
    if (!std::filesystem::exists(file)) {
        // The message names the first folder searched, converted to the language file's code page.
        platform::msgbox(core::lang_text(1010, name,
                                         platform::utf8_to_1252((base / (core::lang_akt == 0 ? "de" : "en")).string())),
                         platform::vbCritical);
        return;
    }
    HelpWindow& h = HelpWindow::instance();
    h.page = file.string();
    // The page is loaded as a local file URL, so relative links between pages resolve within its
    // folder.
    h.browser->setSource(QUrl::fromLocalFile(QString::fromStdString(h.page)));
    h.show();
    h.raise();
    h.activateWindow();
}

}   // namespace app
