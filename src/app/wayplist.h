// The main window's list box `wayp`: a list view over core::wayp_box. The view shows the lines
// in a fixed-width font; a line's selection is its marking and the view's current line is the
// list's current line. Changes made in code (core::wayp_box) reach the view through the
// observer; the user's clicks and keys reach core::wayp_box and raise the list's Click.
#pragma once

#include "core/wayp_box.h"

#include <QAbstractListModel>
#include <QListView>

namespace app {

class WaypListModel : public QAbstractListModel, public core::WaypBoxObserver {
    Q_OBJECT
public:
    explicit WaypListModel(QObject* parent = nullptr);
    ~WaypListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The view whose selection follows the list's marking.
    void attach(QListView* view);

    // core::WaypBoxObserver
    void list_reset() override;
    void line_inserted(int pos) override;
    void line_removed(int pos) override;
    void line_changed(int pos) override;
    void marks_changed(int first, int last) override;
    void current_changed(int pos) override;
    void head_changed() override;
    void count_changed() override;

    std::function<void()> on_head;    // the heading changed
    std::function<void()> on_count;   // the count text changed

private:
    void push_marks(int first, int last);
    void view_selection_changed(const QItemSelection& sel, const QItemSelection& desel);
    void view_current_changed(const QModelIndex& cur);
    QListView* view_ = nullptr;
    int echo_ = 0;   // > 0 while the model itself changes the view's selection
};

// The list view: fixed-width font, several lines marked with the mouse and keys.
class WaypListView : public QListView {
    Q_OBJECT
public:
    explicit WaypListView(QWidget* parent = nullptr);
    std::function<void()> DblClick;
    std::function<void(int key, int shift)> KeyUp;
    std::function<void()> MouseMove;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};

}   // namespace app
