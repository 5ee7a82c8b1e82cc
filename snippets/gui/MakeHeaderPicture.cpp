// SPDX-License-Identifier: MIT
// Draws the header strip of Ombrisk's main window and saves it as the JPEG
// that the window carries as a resource (HeaderPicture.jpg). Run once by hand
// when the artwork changes; the build only embeds the saved file:
//   cmake --build <dir> --target ombrisk_header_picture
//   QT_QPA_PLATFORM=offscreen <dir>/snippets/gui/ombrisk_header_picture snippets/gui/HeaderPicture.jpg

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
        return 2;
    }

    // 545 x 33: the window shows it unscaled in a 537 pixel wide area, so the
    // last 8 columns never show; nothing that matters is drawn there.
    QImage image(545, 33, QImage::Format_RGB32);
    QPainter painter(&image);

    QLinearGradient across(0, 0, image.width(), 0);
    across.setColorAt(0.0, QColor(0x10, 0x24, 0x48));
    across.setColorAt(0.55, QColor(0x1c, 0x4e, 0x7a));
    across.setColorAt(1.0, QColor(0x0e, 0x5c, 0x5a));
    painter.fillRect(image.rect(), across);

    // A soft sheen on the upper half and a dark rule at the foot, so the
    // silver title over the strip reads as raised.
    QLinearGradient sheen(0, 0, 0, image.height());
    sheen.setColorAt(0.0, QColor(255, 255, 255, 60));
    sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
    painter.fillRect(image.rect(), sheen);
    painter.setPen(QColor(0x06, 0x10, 0x20));
    painter.drawLine(0, image.height() - 1, image.width() - 1, image.height() - 1);

    // Faint diagonal hatching at both ends keeps the strip from looking flat.
    painter.setPen(QColor(255, 255, 255, 22));
    for (int x = -image.height(); x < 120; x += 6)
        painter.drawLine(x, image.height(), x + image.height(), 0);
    for (int x = 417; x < image.width(); x += 6)
        painter.drawLine(x, image.height(), x + image.height(), 0);
    painter.end();

    if (!image.save(QString::fromLocal8Bit(argv[1]), "JPG", 90)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
