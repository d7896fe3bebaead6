// The file dialog as the tests of typed names meet it: the program started with the file formats
// registered, and the shown dialog worked by a function and left with its cancel button when the
// function leaves it open.
#pragma once

#include "mainwin_support.h"

#include "formats/formats.h"
#include "formats/selfil.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <string>

namespace selfilprobe {

class FormatsStarted : public mainwin::MainWinTest {
protected:
    void SetUp() override
    {
        MainWinTest::SetUp();
        formats::formats_reset();
        start_settled();
        formats::formats_register();
    }
    void TearDown() override
    {
        formats::formats_reset();
        MainWinTest::TearDown();
    }
    std::string path(const std::string& n) const { return dir.file(n).string(); }
};

// Shows the dialog `w`, makes it the active window, lets `act` work it and presses its cancel
// button when it is still open.
inline int worked(QWidget* w, const std::function<void(formats::selfil&)>& act)
{
    w->show();
    QApplication::setActiveWindow(w);
    auto* d = static_cast<formats::selfil*>(w);
    if (act) act(*d);
    if (d->isVisible()) QTest::mouseClick(d->OK[1], Qt::LeftButton);
    return platform::ModalAccepted;
}

}   // namespace selfilprobe
