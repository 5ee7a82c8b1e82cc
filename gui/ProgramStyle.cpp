// SPDX-License-Identifier: MIT
#include "ProgramStyle.h"

#include <QGroupBox>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace sitekit::gui {

namespace {

double relativeLuminance(const QColor& colour)
{
    auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// Workaround: Fusion reads its picture of a group box's frame through
// QImageReader with format detection, which loads every installed
// image-format plug-in first (a tenth of a program's start). This reads the
// same picture, built into Qt Widgets, as a PNG and nothing else; the style's
// test compares the frames with Fusion's own at run time, so a Qt that draws
// them differently fails it.
const QString groupBoxFramePicture = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");

QPixmap readPng(const QString& path)
{
    QImageReader reader(path, "png");
    // Without this the reader asks every image plug-in first.
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

constexpr char tabWidthProperty[] = "sitekitTabWidth";
constexpr char lastTabWidthProperty[] = "sitekitLastTabWidth";

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor WarningColour(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    const bool darkWindow = relativeLuminance(window) < 0.18;
    // A strong red, made darker (on light windows) or lighter (on dark ones)
    // in steps until it stands out enough; black or white at the end.
    QColor red = darkWindow ? QColor(0xff, 0x8a, 0x80) : QColor(0xa0, 0x00, 0x00);
    for (int step = 0; step < 20 && ContrastRatio(red, window) < 4.5; ++step)
        red = darkWindow ? red.lighter(110) : red.darker(115);
    if (ContrastRatio(red, window) < 4.5)
        red = darkWindow ? QColor(Qt::white) : QColor(Qt::black);
    return red;
}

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
    qDrawBorderPixmap(painter, frame, QMargins(6, 6, 6, 6), groupBoxFrame_);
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
