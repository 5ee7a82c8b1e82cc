// The yardstick for Pelmora's start-up: an empty Qt Widgets window of the same
// size and style, built with the same compiler settings, no controls.
// SITEKIT_EXIT_AFTER_SHOW=1 ends it right after the first show, as in Pelmora.

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationDisplayName(QStringLiteral("Bare window"));

    QWidget window;
    window.setFixedSize(410, 509);
    window.show();
    if (qEnvironmentVariableIntValue("SITEKIT_EXIT_AFTER_SHOW") == 1)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
