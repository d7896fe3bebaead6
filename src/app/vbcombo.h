// A drop-down list with the choice semantics the windows rely on: ListIndex -1 until an entry is
// chosen (adding entries chooses none), a Click handler that runs when the user picks an entry
// (even the one already chosen) and whenever code changes ListIndex, and item data per entry.
// Code changes the entries and the choice only through these members, so the handler runs
// exactly once for each pick by the user and each change of ListIndex by code.
#pragma once

#include <QComboBox>
#include <functional>
#include <string>

namespace app {

class VbCombo : public QComboBox {
    Q_OBJECT
public:
    explicit VbCombo(QWidget* parent = nullptr);

    std::function<void()> Click;     // after a pick by the user or a change of ListIndex by code
    std::function<void()> changed;   // after any change of the choice or of the entries' texts

    int ListIndex() const { return currentIndex(); }
    // Chooses entry i (-1 none); runs Click when the choice changes.
    void set_ListIndex(int i);
    // Chooses entry i (-1 none) without running Click: the same choice shown anew (entries
    // refilled in another language), not a new one.
    void choose_again(int i);
    int ListCount() const { return count(); }
    std::string List(int i) const;   // "" outside the entries
    void set_List(int i, const std::string& text);
    std::string Text() const;   // the chosen entry's text, "" for none
    void AddItem(const std::string& text, int index = -1);
    void RemoveItem(int i);
    void Clear();
    int ItemData(int i) const;
    void set_ItemData(int i, int data);
    // Replaces every entry and chooses none, without a Click.
    void set_items(const std::vector<std::string>& texts);

private:
    void quiet_index(int i);
    void notify();
    int quiet_ = 0;
};

}   // namespace app
