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
        if (QFile::exists(file))
            icon.addFile(file);
    }
    return icon;
}

void UseDesktopIdentity(const QString& desktopId)
{
    QGuiApplication::setWindowIcon(ProgramIcon(desktopId));
    QGuiApplication::setDesktopFileName(desktopId);
}

} // namespace exestore::gui
