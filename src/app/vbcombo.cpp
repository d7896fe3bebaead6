/*
 * Every change made in code goes through these members, which raise quiet_ around the Qt calls so
 * that the two signal handlers below ignore them, and then call notify() once themselves. A user's
 * pick arrives through activated and runs changed, then Click. set_ListIndex runs Click only when
 * the index really moves, and choose_again never runs it. Out-of-range indexes become -1 for
 * choosing and are ignored for reading and editing.
 */
#include "app/vbcombo.h"

#include "platform/cp1252.h"


namespace app {

VbCombo::VbCombo(QWidget* parent) : QComboBox(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Every pick by the user (popup, keys, wheel) activates an entry, also the one already
    // chosen, and each such pick runs Click. A change of the index keeps the mirrors current.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!quiet_) notify();
    });
    connect(this, &QComboBox::activated, this, [this](int) {
        if (quiet_) return;
        notify();
        if (Click) Click();
    });
}

void VbCombo::notify()
{
    if (changed) changed();
}

void VbCombo::quiet_index(int i)
{
    // quiet_ is a counter rather than a flag, so a quiet section that ends inside another one
    // leaves the outer one still quiet.
    ++quiet_;
    setCurrentIndex(i);
    --quiet_;
}

void VbCombo::set_ListIndex(int i)
{
    // Any index outside the entries means no choice: 5 in a three-entry list becomes -1, and so
    // does -2.
    if (i < -1 || i >= count()) i = -1;
    // An unchanged choice runs neither changed nor Click.
    if (i == currentIndex()) return;
    quiet_index(i);
    notify();
    if (Click) Click();
}

void VbCombo::choose_again(int i)
{
    if (i < -1 || i >= count()) i = -1;
    quiet_index(i);
    notify();
}

std::string VbCombo::List(int i) const
{
    if (i < 0 || i >= count()) return {};
    return platform::from_q(itemText(i));
}

void VbCombo::set_List(int i, const std::string& text)
{
    if (i < 0 || i >= count()) return;
    ++quiet_;
    setItemText(i, platform::to_q(text));
    --quiet_;
    notify();
}

std::string VbCombo::Text() const { return currentIndex() < 0 ? std::string() : List(currentIndex()); }

void VbCombo::AddItem(const std::string& text, int index)
{
    const int keep = currentIndex();
    ++quiet_;
    // The default index of -1, or any index past the end, appends the entry.
    if (index < 0 || index > count()) addItem(platform::to_q(text));
    else insertItem(index, platform::to_q(text));
    // the chosen entry stays chosen (or none stays none)
    int now = keep < 0 ? -1 : (index >= 0 && index <= keep ? keep + 1 : keep);
    // For example, with entry 2 chosen, an insert at 1 moves the choice to 3, while an insert at 3
    // or an append keeps it at 2.
    setCurrentIndex(now);
    --quiet_;
    notify();
}

void VbCombo::RemoveItem(int i)
{
    if (i < 0 || i >= count()) return;
    const int keep = currentIndex();
    ++quiet_;
    removeItem(i);
    // With entry 4 chosen, removing entry 1 moves the choice to 3; removing the chosen entry
    // itself leaves no choice.
    setCurrentIndex(keep == i ? -1 : (keep > i ? keep - 1 : keep));
    --quiet_;
    notify();
}

void VbCombo::Clear()
{
    ++quiet_;
    clear();
    setCurrentIndex(-1);
    --quiet_;
    notify();
}

int VbCombo::ItemData(int i) const
{
    if (i < 0 || i >= count()) return 0;
    return itemData(i).toInt();
}

void VbCombo::set_ItemData(int i, int data)
{
    if (i < 0 || i >= count()) return;
    setItemData(i, data);
}

void VbCombo::set_items(const std::vector<std::string>& texts)
{
    ++quiet_;
    clear();
    for (const auto& t : texts) addItem(platform::to_q(t));
    setCurrentIndex(-1);
    --quiet_;
    notify();
}

}   // namespace app
