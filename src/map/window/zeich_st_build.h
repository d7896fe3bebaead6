// Building blocks of the map panel's controls, shared by the files that build its frames.
#pragma once

#include <QWidget>

namespace map {

// A control with its designed name and its Tag (caption text number, optionally a blank and
// the tooltip's number).
template <class T>
T* tagged(QWidget* parent, const char* name, const char* tag)
{
    auto* c = new T(parent);
    c->setObjectName(name);
    if (tag) c->setProperty("Tag", tag);
    return c;
}

}   // namespace map
