#include "platform/choice_controls.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollBar>

namespace platform {

namespace {

// The toolkit's keyboard search in a MultiSelection list toggles the line it finds; here it
// only moves the current line.
class ChoiceList : public QListWidget {
public:
    using QListWidget::QListWidget;

    void keyboardSearch(const QString& search) override
    {
        searching_ = true;
        try {
            QListWidget::keyboardSearch(search);
        } catch (...) {
            searching_ = false;
            throw;
        }
        searching_ = false;
    }

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override
    {
        if (searching_) return QItemSelectionModel::NoUpdate;
        return QListWidget::selectionCommand(index, event);
    }

private:
    bool searching_ = false;
};

// The toolkit's scroll bar turns Left and Right round (its controls are inverted so that the
// wheel runs the right way, and the two keys follow that): here Right steps towards the right
// end, as the bar's right arrow does, and Left towards the left end. The other keys and the wheel
// stay the toolkit's: Up and PageUp towards the minimum, Down and PageDown towards the maximum,
// Home and End to the ends.
class ValueBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        const int k = e->key();
        if (k == Qt::Key_Left || k == Qt::Key_Right) {
            const bool towards_right = k == Qt::Key_Right;
            const bool up = towards_right != (orientation() == Qt::Horizontal && isRightToLeft());
            triggerAction(up ? SliderSingleStepAdd : SliderSingleStepSub);
            e->accept();
            return;
        }
        QScrollBar::keyPressEvent(e);
    }
};

}   // namespace

QScrollBar* value_bar(Qt::Orientation orientation, QWidget* parent)
{
    auto* b = new ValueBar(orientation, parent);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QListWidget* choice_list(QWidget* parent)
{
    auto* l = new ChoiceList(parent);
    l->setSelectionMode(QAbstractItemView::MultiSelection);
    return l;
}

}   // namespace platform
