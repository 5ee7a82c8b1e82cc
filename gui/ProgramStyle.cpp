// SPDX-License-Identifier: MIT
#include "ProgramStyle.h"

#include <QGroupBox>
#include <QImageReader>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QtMath>
#include <qdrawutil.h>

namespace sitekit::gui {

namespace {

// Fusion's own picture of a group box's frame, built into Qt Widgets.
const QString groupBoxFramePicture = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");

QPixmap readPng(const QString& path)
{
    QImageReader reader(path, "png");
    // Without this the reader asks every image plug-in first.
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

// Draws with draw() in horizontal bands of at most rows device rows each.
// Qt's raster engine hands a translucent fill of 96 or more spans to its
// thread pool, in strips that worker threads draw while this thread waits;
// for the tall thin frames of tab controls and group boxes the hand-over
// costs more than the drawing, and a window's first paint started two
// threads for it. Every pixel is drawn by the same operations as without
// bands; each band costs the drawing's set-up once more.
template <typename Draw> void drawInBands(QPainter* painter, const QRect& area, qreal rows, Draw draw)
{
    const QPaintDevice* device = painter->device();
    const int band = device ? qFloor(rows / device->devicePixelRatio()) : 0;
    if (band < 1 || area.height() <= band || painter->transform().type() > QTransform::TxTranslate) {
        draw();
        return;
    }
    for (int top = area.top(); top <= area.bottom(); top += band) {
        painter->save();
        painter->setClipRect(QRect(area.left(), top, area.width(), band), Qt::IntersectClip);
        draw();
        painter->restore();
    }
}

// A tab control's pages are see-through, so each row of its frame is one
// span; a group box's rows are two where an opaque control inside it (a text
// box) covers the middle.
constexpr qreal tabFrameBandRows = 88;
constexpr qreal groupBoxBandRows = 40;

constexpr char tabWidthProperty[] = "sitekitTabWidth";
constexpr char lastTabWidthProperty[] = "sitekitLastTabWidth";

} // namespace

void SetTabWidths(QTabBar& bar, int width, int lastWidth)
{
    bar.setProperty(tabWidthProperty, width);
    bar.setProperty(lastTabWidthProperty, lastWidth);
}

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const
{
    if (element == PE_FrameTabWidget && option) {
        drawInBands(painter, option->rect, tabFrameBandRows,
                    [&] { QProxyStyle::drawPrimitive(element, option, painter, widget); });
        return;
    }
    if (element != PE_FrameGroupBox || !option) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (groupBoxFrame_.isNull())
        groupBoxFrame_ = readPng(groupBoxFramePicture);
    if (groupBoxFrame_.isNull()) { // not the Qt this was built for: let Fusion draw it
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Fusion's frame begins below the title line: one indicator or text line
    // and 3 pixels, or just the 3 pixels for a plain box without a title.
    constexpr int topGap = 3;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    const int top = box && !box->isCheckable() && box->title().isEmpty()
        ? topGap
        : qMax(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) + topGap;
    const QRect frame = option->rect.adjusted(0, top, 0, 0);
    drawInBands(painter, frame, groupBoxBandRows,
                [&] { qDrawBorderPixmap(painter, frame, QMargins(6, 6, 6, 6), groupBoxFrame_); });
}

QSize ProgramStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                     const QWidget* widget) const
{
    QSize size = QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
    if (type != CT_TabBarTab || !widget)
        return size;
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    // The style sheet's :last is the tab at the end of a bar of several.
    const bool last = tab && tab->position == QStyleOptionTab::End;
    const QVariant width = widget->property(last ? lastTabWidthProperty : tabWidthProperty);
    if (width.isValid())
        size.setWidth(width.toInt());
    return size;
}

} // namespace sitekit::gui
