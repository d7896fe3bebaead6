// Building blocks of the map panel's controls, shared by the files that build its frames.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QMenu>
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

// A menu item with its designed name (may be null) and its Tag (caption text number).
inline QAction* tagged_item(QMenu* m, const char* name, const char* tag)
{
    QAction* a = m->addAction(QString());
    if (name) a->setObjectName(name);
    if (tag) a->setProperty("Tag", tag);
    return a;
}

// A control that keeps its room in the layout while hidden: what stands beside or below it does
// not move when it comes or goes.
inline void keep_place(QWidget* w)
{
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
}

// A check box as the design has them: the program may grey it (value 2), a click by the user
// only ticks or clears it (a grey box becomes unticked).
class VbCheck : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    void nextCheckState() override { setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked); }
};

}   // namespace map
