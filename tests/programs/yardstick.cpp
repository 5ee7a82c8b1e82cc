// SPDX-License-Identifier: MIT
// The yardstick for the programs' start-up: a Qt Widgets window of a given
// size (yardstick WIDTHxHEIGHT) holding one label and one button, so that it
// loads fonts and draws text as the programs do; built with the same compiler
// settings and style. SITEKIT_EXIT_AFTER_SHOW=1 ends it once its first frame
// is drawn, as it ends the programs.

#include "testing/hooks/FirstFrame.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("Yardstick"));

    QSize size(410, 509);
    const QRegularExpressionMatch given =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(app.arguments().value(1));
    if (given.hasMatch())
        size = QSize(given.captured(1).toInt(), given.captured(2).toInt());

    QWidget window;
    window.setFixedSize(size);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("A window of the programs' size"), &window));
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &window));
    window.show();
    if (qEnvironmentVariableIntValue("SITEKIT_EXIT_AFTER_SHOW") == 1)
        sitekit::gui::EndAfterFirstFrame(window);
    return app.exec();
}
