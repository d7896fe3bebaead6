// A control made for a window built in code: its designed name and the "Tag" with its text
// numbers (caption, and tooltip after a blank), which the window's texting reads.
#pragma once

#include <QWidget>

namespace map {

template <class T>
T* tagged(QWidget* parent, const char* name, const char* tag)
{
    auto* c = new T(parent);
    c->setObjectName(name);
    if (tag) c->setProperty("Tag", tag);
    return c;
}

}   // namespace map
