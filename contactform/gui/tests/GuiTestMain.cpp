// Widget tests need one QApplication, set up as the program sets it up.

#include "testing/QtTests.h"

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char** argv)
{
    return testkit::runQtTests<QApplication>(argc, argv, [] {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setApplicationName(QStringLiteral("Pelmora"));
    });
}
