// SPDX-License-Identifier: MIT
#include "ProgramIcon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QList>
#include <QPainter>

#include <optional>
#include <utility>

namespace sitekit::gui {

namespace {

struct IconFile {
    QSize size;
    QString path;
};

// Knows each picture's size by its name and reads the pictures only when
// one is drawn. A plain QIcon reads and decodes every file it is given at
// once (loading the image-format plugins to learn each file's format), which
// would put all sizes in memory before the first window shows; without a
// window frame to draw it in (offscreen), the icon is then never read at all.
class IconFilesEngine : public QIconEngine {
public:
    explicit IconFilesEngine(QList<IconFile> files) : files_(std::move(files)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        pictures().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pictures().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pictures().pixmap(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const IconFile& file : files_)
                sizes.append(file.size);
        }
        return sizes;
    }
    bool isNull() override { return files_.isEmpty(); }
    QString key() const override { return QStringLiteral("IconFilesEngine"); }
    QIconEngine* clone() const override { return new IconFilesEngine(files_); }

private:
    const QIcon& pictures()
    {
        if (!read_) {
            read_.emplace();
            for (const IconFile& file : files_)
                read_->addFile(file.path, file.size);
        }
        return *read_;
    }

    QList<IconFile> files_;
    std::optional<QIcon> read_;
};

} // namespace

QIcon ProgramIcon(const QString& desktopId)
{
    QList<IconFile> files;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString& size : sizes.entryList(QDir::Dirs)) {
        const QString file = sizes.filePath(size + QLatin1Char('/') + desktopId + QStringLiteral(".png"));
        const int side = size.toInt();
        if (QFile::exists(file) && side > 0)
            files.append({QSize(side, side), file});
    }
    if (files.isEmpty())
        return QIcon();
    return QIcon(new IconFilesEngine(std::move(files)));
}

void UseDesktopIdentity(const QString& desktopId)
{
    QGuiApplication::setWindowIcon(ProgramIcon(desktopId));
    QGuiApplication::setDesktopFileName(desktopId);
}

} // namespace sitekit::gui
