#include "ProgramIcon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace exestore::gui {

QIcon ProgramIcon(const QString& desktopId)
{
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs)) {
        const QString file = sizes.filePath(size + QLatin1Char('/') + desktopId + QStringLiteral(".png"));
        // Given its size, a picture is read only when a window shows it, not
        // at start to learn the size.
        const int side = size.toInt();
        if (QFile::exists(file) && side > 0)
            icon.addFile(file, QSize(side, side));
    }
    return icon;
}

void UseDesktopIdentity(const QString& desktopId)
{
    QGuiApplication::setWindowIcon(ProgramIcon(desktopId));
    QGuiApplication::setDesktopFileName(desktopId);
}

} // namespace exestore::gui
