// SPDX-License-Identifier: MIT
#include "LinkLabel.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace sitekit::gui {

ClickableLabel::ClickableLabel(QWidget* parent) : QLabel(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setTextFormat(Qt::PlainText);
}

QString ClickableLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

bool ClickableLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (shownText() != text())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

// As QLabel draws plain text, but with the focus mark and cut to fit. The
// mark is an underline: the caption itself stays where it is.
void ClickableLabel::paintEvent(QPaintEvent* event)
{
    const bool focusMark = hasFocus() && !font().underline();
    QFont marked = font();
    marked.setUnderline(marked.underline() || focusMark);
    if (paintWhole(event, marked, focusMark))
        return;
    QPainter painter(this);
    painter.setFont(marked);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

// QLabel keeps a label that takes the focus in a text document and paints
// it through that document's layout, which costs several times the drawing.
// This lays the one line out and places it as that document does, pixel for
// pixel: a whole-pixel offset from the top, text clipped to the line's box.
// The laid-out line also tells whether the caption fits, as shownText()
// decides it, without shaping the caption a second time: laid out without
// wrapping, the line's advance is the sum of its characters' advances,
// trailing spaces included and the last glyph's overhang left out, and a
// caption of one character is never cut. Draws nothing and returns false
// when the caption has to be cut short, or has several lines and the focus
// mark, or is taller than the room, where the underline of the focus mark
// would be cut off.
bool ClickableLabel::paintWhole(QPaintEvent* event, const QFont& font, bool focusMark)
{
    const QString caption = text();
    if (caption.contains(u'\n') || caption.contains(QChar::LineSeparator)
        || caption.contains(QChar::ParagraphSeparator)) {
        if (focusMark || shownText() != caption)
            return false;
        QLabel::paintEvent(event);
        return true;
    }
    const QRect room = contentsRect();
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::ManualWrap);
    QTextLayout layout(caption, font, this);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(room.width());
    layout.endLayout();
    // U+009C separates alternative captions, which only shownText() picks from.
    const bool fits = caption.contains(QChar(0x9c)) ? shownText() == caption
                                                    : caption.size() <= 1 || line.horizontalAdvance() <= room.width();
    if (!fits || (focusMark && line.height() > room.height()))
        return false;
    QPainter painter(this);
    drawFrame(&painter);
    qreal below = 0; // the line's distance from the top of the room
    if (alignment() & Qt::AlignVCenter)
        below = std::max((room.height() - line.height()) / 2, 0.0);
    else if (alignment() & Qt::AlignBottom)
        below = std::max(room.height() - line.height(), 0.0);
    const QRect box = QRectF(room.left(), room.top() + below, room.width(), room.height()).toAlignedRect();
    painter.translate(box.topLeft());
    painter.setClipRect(QRect(QPoint(0, 0), box.size()));
    painter.setPen(palette().color(isEnabled() ? foregroundRole() : QPalette::Text));
    layout.draw(&painter, QPointF(0, 0));
    return true;
}

void ClickableLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Held down, the key repeats: one press is one click.
        if (!event->isAutoRepeat())
            emit clicked();
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        focusNeighbour(event->key() == Qt::Key_Down);
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void ClickableLabel::focusNeighbour(bool next)
{
    QWidget* w = this;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w != this && !((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window()) && w->isEnabled()));
    if (auto* neighbour = qobject_cast<ClickableLabel*>(w); neighbour && neighbour->parentWidget() == parentWidget())
        neighbour->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void ClickableLabel::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void ClickableLabel::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the label and released elsewhere is no click.
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

LinkLabel::LinkLabel(QWidget* parent) : ClickableLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::blue);
    setPalette(colours);
}

} // namespace sitekit::gui
