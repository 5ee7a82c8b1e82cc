#pragma once
// The look of both programs: Qt's Fusion style, flat and plain and the same on
// every desktop, with one difference in how, not what, it draws. Fusion loads
// the picture of a group box's frame through Qt's image reader, which first
// loads every image-format plug-in installed to ask whether it wants the
// file; on a program's first paint that was a tenth of its start-up. This
// style reads the same picture as a PNG and nothing else, and draws the frame
// exactly as Fusion does.

#include <QProxyStyle>

namespace exestore::gui {

class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    mutable QPixmap groupBoxFrame_; // read at the first group box drawn
};

} // namespace exestore::gui
