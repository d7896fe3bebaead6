/*
 * Installs Qt's qtbase translation for the program's language and picks the locale for Qt's
 * dialogs. ui_language_set records the name and swaps the one translator it owns, while ui_locale
 * reads only that recorded name.
 */
#include "platform/uilang.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace platform {

namespace {

std::unique_ptr<QTranslator> installed;
std::string language;   // the locale name last set, "" before

}   // namespace

std::string ui_translation_file(const std::string& name)
{
    const QLocale l(QString::fromStdString(name));
    if (name.empty() || l.language() == QLocale::English || l.language() == QLocale::C) return "";
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Only the language part of the locale name counts, so "de_AT" looks for qtbase_de.qm.
    return QDir(dir).filePath("qtbase_" + l.name().section('_', 0, 0) + ".qm").toStdString();
}

void ui_language_set(const std::string& name)
{
    // Recorded before the instance check, so ui_locale follows the language even when nothing can
    // be installed.
    language = name;
    if (!QCoreApplication::instance()) return;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const std::string file = ui_translation_file(name);
    if (file.empty()) return;
    auto t = std::make_unique<QTranslator>();
    // If loading or installing fails, t is destroyed and no translator remains.
    if (t->load(QString::fromStdString(file)) && QCoreApplication::installTranslator(t.get())) installed = std::move(t);
}

QLocale ui_locale()
{
    const QLocale sys = QLocale::system();
    if (language.empty()) return sys;
    const QLocale l(QString::fromStdString(language));
    return l.language() == sys.language() ? sys : l;
}

}   // namespace platform
