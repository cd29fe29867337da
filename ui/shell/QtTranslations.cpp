/*
 * Loads Qt's own Italian "qtbase" translation from Qt's translations folder and installs it into
 * the application, at most once.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vespo {

bool QtTranslations::installItalian()
{
    // Set only after a successful load and install. A failed load leaves it null, so a later call
    // tries again.
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    // Parented to the application object, which deletes the translator when the application is
    // destroyed.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace vespo
