// SPDX-License-Identifier: MIT
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace sitekit {

namespace {

void install(const QString& name, const QString& folder)
{
    // installTranslator takes no ownership; the application as parent keeps a loaded translator
    // alive.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // For de_AT, "sitekit" can match sitekit_de_AT.qm or the more general sitekit_de.qm.
    if (translator->load(QLocale(), name, QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void InstallTranslations()
{
    install(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // Qt searches the last installed translator first, so these texts win over qtbase's.
    install(QStringLiteral("sitekit"), QStringLiteral(":/i18n"));
}

} // namespace sitekit
