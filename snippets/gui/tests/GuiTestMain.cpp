// SPDX-License-Identifier: MIT
// Widget tests need one QApplication, set up as the program sets it up. With
// SITEKIT_TEST_LANGUAGE=de the windows come up in German, as on a desktop set
// to German.

#include "snippets/gui/Program.h"
#include "testing/QtTests.h"
#include "translations/Translations.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char** argv)
{
    return testkit::runQtTests<QApplication>(argc, argv, [] {
        if (const QByteArray language = qgetenv("SITEKIT_TEST_LANGUAGE"); !language.isEmpty()) {
            QLocale::setDefault(QLocale(QString::fromLatin1(language)));
            sitekit::InstallTranslations();
        }
        snippets::SetUpApplication();
    });
}
