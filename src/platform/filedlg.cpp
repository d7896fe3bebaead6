// The desktop's file dialog behind platform::file_dialog.
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "platform/uilang.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTreeView>

namespace platform {

namespace {

// "desc|*.a;*.b|desc2|*.c" -> Qt name filters "desc (*.a *.b)".
QStringList name_filters(const std::string& filter)
{
    QStringList parts = to_q(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pats = parts[i + 1];
        pats.replace(';', ' ');
        out << parts[i].simplified() + " (" + pats + ")";   // the dialog collapses blanks itself
    }
    return out;
}

// A save dialog in which several existing files may also be marked (for appending to several
// files): marking more than one fills the name field with quoted names, which are taken as
// they are.
class MultiSaveDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QStringList chosen;

    void accept() override
    {
        auto* edit = findChild<QLineEdit*>("fileNameEdit");
        QString text = edit ? edit->text() : QString();
        QRegularExpression quoted("\"([^\"]+)\"");
        QStringList names;
        for (auto it = quoted.globalMatch(text); it.hasNext();) names << it.next().captured(1);
        if (names.size() > 1) {
            QDir dir = directory();
            for (const QString& n : names) chosen << QDir::cleanPath(dir.absoluteFilePath(n));
            done(QDialog::Accepted);
            return;
        }
        QFileDialog::accept();
    }
};

// The size and date columns in the program's language (Qt's own model writes them in the
// system's locale, whatever language the program speaks).
class LocaleColumns : public QIdentityProxyModel {
public:
    LocaleColumns(QObject* parent, const QLocale& locale) : QIdentityProxyModel(parent), locale_(locale) {}

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* fs = qobject_cast<QFileSystemModel*>(sourceModel());
        if (fs && role == Qt::DisplayRole && (index.column() == 1 || index.column() == 3)) {
            const QModelIndex s = mapToSource(index);
            if (index.column() == 1 && !fs->isDir(s)) return locale_.formattedDataSize(fs->size(s));
            if (index.column() == 3) {
                const QDateTime t = fs->lastModified(s);
                return t.isValid() ? locale_.toString(t, QLocale::ShortFormat) : QString();
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    QLocale locale_;
};

// Qt names the file types by their MIME comments in the default locale's language (and asks for
// them on a thread of its own while the dialog lists a folder): for the dialog's life the default
// locale speaks the program's language. Elsewhere the default stays as it was, since the times
// and dates are written in the regional settings' formats.
class DialogLocale {
public:
    DialogLocale() : kept_(QLocale()) { QLocale::setDefault(ui_locale()); }
    ~DialogLocale() { QLocale::setDefault(kept_); }
    DialogLocale(const DialogLocale&) = delete;
    DialogLocale& operator=(const DialogLocale&) = delete;

private:
    QLocale kept_;
};

// The size and type columns as wide as their contents, once the folder's entries are known (a
// later resize by the user stays).
void columns_fit(QFileDialog& d)
{
    auto* view = d.findChild<QTreeView*>("treeView");
    auto* fs = d.findChild<QFileSystemModel*>();
    if (!view || !fs) return;
    const auto fit = [view] {
        for (int c : {1, 2}) view->resizeColumnToContents(c);
    };
    QObject::connect(fs, &QFileSystemModel::directoryLoaded, view, fit, Qt::QueuedConnection);
    QObject::connect(fs, &QAbstractItemModel::rowsInserted, view, fit, Qt::QueuedConnection);
}

}   // namespace

FileAnswer Dialogs::file_dialog(const FileRequest& r)
{
    const DialogLocale language;
    MultiSaveDialog d(nullptr, to_q(r.title));
    d.setOption(QFileDialog::DontUseNativeDialog, r.save && r.multi);
    d.setOption(QFileDialog::DontConfirmOverwrite, true);   // the program's own window warns
    if (ui_locale() != QLocale::system()) d.setProxyModel(new LocaleColumns(&d, ui_locale()));
    QStringList filters = name_filters(r.filter);
    d.setNameFilters(filters);
    if (r.filter_index >= 1 && r.filter_index <= filters.size()) d.selectNameFilter(filters[r.filter_index - 1]);
    QString proposed = QString::fromStdString(r.file_name);
    int slash = proposed.lastIndexOf('/');
    if (slash >= 0) d.setDirectory(proposed.left(slash + 1));
    QString name = proposed.mid(slash + 1);
    if (!name.contains('*')) d.selectFile(name);
    if (r.save) {
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        if (r.multi)
            for (auto* v : d.findChildren<QAbstractItemView*>())
                v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    } else {
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(r.multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    // The labels and buttons in the program's language (the widget-based dialog shows them).
    if (std_text) {
        const std::pair<QFileDialog::DialogLabel, StdText> labels[] = {{QFileDialog::LookIn, StdText::look_in},
                                                                       {QFileDialog::FileName, StdText::file_name},
                                                                       {QFileDialog::FileType, StdText::file_type},
                                                                       {QFileDialog::Reject, StdText::cancel},
                                                                       {QFileDialog::Accept,
                                                                        r.save ? StdText::save : StdText::open}};
        for (const auto& [label, text] : labels) {
            const std::string t = std_text_or(text, "");
            if (!t.empty()) d.setLabelText(label, to_q(t));
        }
    }
    columns_fit(d);
    FileAnswer a;
    a.filter_index = r.filter_index;
    if (d.exec() != QDialog::Accepted) return a;
    QStringList files = d.chosen.isEmpty() ? d.selectedFiles() : d.chosen;
    for (const QString& f : files) a.files.push_back(f.toStdString());
    int fi = filters.indexOf(d.selectedNameFilter());
    if (fi >= 0) a.filter_index = fi + 1;
    return a;
}

FileAnswer file_dialog(const FileRequest& r) { return dialogs().file_dialog(r); }

}   // namespace platform
