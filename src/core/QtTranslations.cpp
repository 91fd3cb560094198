// Qt's own texts (message box buttons, file dialogs) in the language of the program.
#include "core/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

// Swaps the application's Qt translator for the one that fits the locale. The old one is removed
// and deleted before the new one loads, so a failed load leaves none installed; the QPointer then
// reads as null by itself.
bool ApplyQtTranslations(const QLocale& locale) {
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
