/*
 * WaypListModel shows the lines of core::wayp_box as rows, with the text as DisplayRole and the
 * item data as UserRole. It makes itself the box's observer. Changes made in the box arrive as
 * observer calls, which tell Qt about the rows and copy the box's marks into the view's selection
 * and the box's current line into the view's current index. echo_ is raised while this happens, so
 * the selection signals it causes do not flow back. The user's selection and current-line changes
 * go the other way, into view_set_marks and view_set_current, followed by on_click. WaypListView
 * turns double clicks on a line, key releases and mouse moves into callbacks.
 */
#include "app/wayplist.h"

#include "platform/cp1252.h"
#include "platform/fixed_font.h"

#include <QFontDatabase>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

namespace app {

// Taking the observer slot replaces any earlier observer, and the destructor clears the slot only
// if it still holds this model.
WaypListModel::WaypListModel(QObject* parent) : QAbstractListModel(parent) { core::wayp_box.observer = this; }

WaypListModel::~WaypListModel()
{
    if (core::wayp_box.observer == this) core::wayp_box.observer = nullptr;
}

// The list is flat, so only the invisible root has rows.
int WaypListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : core::wayp_box.count(); }

QVariant WaypListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= core::wayp_box.count()) return {};
    if (role == Qt::DisplayRole) return platform::to_q(core::wayp_box.line(index.row()));
    if (role == Qt::UserRole) return core::wayp_box.item_data(index.row());
    return {};
}

void WaypListModel::attach(QListView* view)
{
    view_ = view;
    view->setModel(this);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WaypListModel::view_selection_changed);
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& cur, const QModelIndex&) { view_current_changed(cur); });
}

void WaypListModel::push_marks(int first, int last)
{
    // An empty box makes list_reset ask for rows 0 to -1, which returns here.
    if (!view_ || first > last) return;
    auto* sm = view_->selectionModel();
    QItemSelection on, off;
    int run = first;
    // Rows with equal marking are grouped into runs: marks 1,1,0,1 on rows 0–3 give on {0–1, 3}
    // and off {2}, which means one range for each run instead of one for each row.
    while (run <= last) {
        bool m = core::wayp_box.selected(run);
        int end = run;
        while (end + 1 <= last && core::wayp_box.selected(end + 1) == m) ++end;
        (m ? on : off).select(index(run), index(end));
        run = end + 1;
    }
    ++echo_;
    if (!off.isEmpty() && sm->hasSelection()) sm->select(off, QItemSelectionModel::Deselect);
    if (!on.isEmpty()) sm->select(on, QItemSelectionModel::Select);
    --echo_;
}

void WaypListModel::list_reset()
{
    ++echo_;
    // A reset clears the view's selection and current index, so both are pushed again afterwards.
    beginResetModel();
    endResetModel();
    --echo_;
    push_marks(0, core::wayp_box.count() - 1);
    current_changed(core::wayp_box.list_index());
}

void WaypListModel::line_inserted(int pos)
{
    ++echo_;
    beginInsertRows({}, pos, pos);
    endInsertRows();
    --echo_;
    // In a batch the marks reach the view with the reset at its end, all in one selection: one
    // selection per line would make Qt compare the whole selection each time.
    if (!core::wayp_box.batching()) push_marks(pos, pos);
}

void WaypListModel::line_removed(int pos)
{
    ++echo_;
    beginRemoveRows({}, pos, pos);
    endRemoveRows();
    --echo_;
}

void WaypListModel::line_changed(int pos) { emit dataChanged(index(pos), index(pos)); }

void WaypListModel::marks_changed(int first, int last) { push_marks(first, last); }

void WaypListModel::current_changed(int pos)
{
    if (!view_) return;
    ++echo_;
    // NoUpdate moves the current index without touching the selection, so the marks stay as the
    // box has them.
    view_->selectionModel()->setCurrentIndex(pos >= 0 ? index(pos) : QModelIndex(), QItemSelectionModel::NoUpdate);
    if (pos >= 0) view_->scrollTo(index(pos));
    --echo_;
}

void WaypListModel::head_changed()
{
    if (on_head) on_head();
}

void WaypListModel::count_changed()
{
    if (on_count) on_count();
}

void WaypListModel::view_selection_changed(const QItemSelection& sel, const QItemSelection& desel)
{
    if (echo_) return;
    // Deselected ranges are applied first and selected ones second, and the list's Click then runs
    // once for the whole change.
    for (const QItemSelectionRange& r : desel) core::wayp_box.view_set_marks(r.top(), r.bottom(), false);
    for (const QItemSelectionRange& r : sel) core::wayp_box.view_set_marks(r.top(), r.bottom(), true);
    if (core::wayp_box.on_click) core::wayp_box.on_click();
}

void WaypListModel::view_current_changed(const QModelIndex& cur)
{
    if (echo_) return;
    core::wayp_box.view_set_current(cur.isValid() ? cur.row() : -1);
    if (core::wayp_box.on_click) core::wayp_box.on_click();
}

// ---- the view ------------------------------------------------------------------------------------

WaypListView::WaypListView(QWidget* parent) : QListView(parent)
{
    setFont(platform::fixed_font());
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void WaypListView::mouseDoubleClickEvent(QMouseEvent* e)
{
    QListView::mouseDoubleClickEvent(e);
    // Only a double click that lands on a line runs DblClick.
    if (DblClick && indexAt(e->pos()).isValid()) DblClick();
}

void WaypListView::keyReleaseEvent(QKeyEvent* e)
{
    QListView::keyReleaseEvent(e);
    int shift = 0;
    // The bits are Shift 1, Ctrl 2 and Alt 4, so Ctrl+Shift gives 3.
    if (e->modifiers() & Qt::ShiftModifier) shift |= 1;
    if (e->modifiers() & Qt::ControlModifier) shift |= 2;
    if (e->modifiers() & Qt::AltModifier) shift |= 4;
    int key = 0;
    switch (e->key()) {
    // Backspace and Delete map to 8 and 46. Any other key passes its Qt code only when that code
    // is below 128, so Key_A passes 65 and an arrow key passes 0.
    case Qt::Key_Backspace: key = 8; break;
    case Qt::Key_Delete: key = 46; break;
    default: key = e->key() < 128 ? e->key() : 0; break;
    }
    if (KeyUp) KeyUp(key, shift);
}

void WaypListView::mouseMoveEvent(QMouseEvent* e)
{
    QListView::mouseMoveEvent(e);
    if (MouseMove) MouseMove();
}

}   // namespace app
