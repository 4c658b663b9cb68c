#include "core/QtRussian.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// qtbase holds the widgets' texts, qtserialport the port's own messages;
// the "qt" meta catalogue would pull in modules the tool does not use.
const char *const kCatalogues[] = {"qtbase", "qtserialport"};

bool install(QCoreApplication &app, const QString &catalogue, const QString &folder)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), catalogue, QStringLiteral("_"), folder)) {
        app.installTranslator(translator);
        return true;
    }
    delete translator;
    return false;
}

} // namespace

bool installQtRussian(QCoreApplication &app)
{
    const QStringList folders{QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
    for (const QString &folder : folders) {
        if (!install(app, QLatin1String(kCatalogues[0]), folder))
            continue;
        for (const char *catalogue : kCatalogues) {
            if (catalogue != kCatalogues[0])
                install(app, QLatin1String(catalogue), folder);
        }
        return true;
    }
    return false;
}
