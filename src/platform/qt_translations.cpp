#include "platform/qt_translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vel {

void installQtTranslations(QCoreApplication& app) {
    // Qt's own texts are written in English; the C locale has nothing to load,
    // and looking for it costs a search of the library's folders at each start.
    const QLocale locale;
    if (locale.language() == QLocale::C) return;
    auto* translator = new QTranslator(&app);
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

}  // namespace vel
