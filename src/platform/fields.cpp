#include "platform/fields.h"

#include <QComboBox>
#include <QLineEdit>

namespace platform {

void typed_combo(QComboBox* c)
{
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    // the toolkit's default: inline completion from the list
    c->setCompleter(nullptr);
    // the toolkit's default: a text left or confirmed that equals an entry selects that entry
    // and reports it as picked
    QLineEdit* e = c->lineEdit();
    QObject::disconnect(e, SIGNAL(editingFinished()), c, nullptr);
    QObject::disconnect(e, SIGNAL(returnPressed()), c, nullptr);
}

}   // namespace platform
