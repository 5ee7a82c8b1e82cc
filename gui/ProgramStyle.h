// SPDX-License-Identifier: MIT
#pragma once
// The look of both programs: Qt's Fusion style, flat and plain and the same on
// every desktop, with two differences in how, not what, it draws.
// - A workaround: Fusion loads the picture of a group box's frame through
//   Qt's image reader, which first loads every image-format plug-in
//   installed to ask whether it wants the file; on a program's first paint
//   that was a tenth of its start-up. This style reads the same picture as a
//   PNG and nothing else, and draws the frame exactly as Fusion does.
// - Designed tab widths (SetTabWidths) are sizes this style gives, where a
//   style sheet would have the tab bar made, laid out and drawn through Qt's
//   much slower style-sheet style.

#include <QColor>
#include <QPalette>
#include <QProxyStyle>

class QTabBar;

namespace sitekit::gui {

// Every tab of the bar is width pixels wide, the last one lastWidth, as the
// style sheet "QTabBar::tab { width: W px; } QTabBar::tab:last { width: L px; }"
// would make them; the heights stay the style's. Takes effect where the bar
// is drawn with ProgramStyle; call it before the bar is first laid out.
void SetTabWidths(QTabBar& bar, int width, int lastWidth);

// The contrast of two colours as WCAG defines it, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// The colour of a security warning on the palette's window: a red that
// stands 4.5:1 or more against the window colour, dark on light windows and
// light on dark ones.
QColor WarningColour(const QPalette& palette);

class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;

private:
    mutable QPixmap groupBoxFrame_; // read at the first group box drawn
};

} // namespace sitekit::gui
