/*
 * Makes a plain-text label clickable by mouse and keyboard, and gives links a blue, centred
 * variant of it. Text too wide for the label is drawn cut, and its tool tip then shows the whole.
 * Mouse and key handlers both lead to the clicked signal, while Up and Down pass the focus to a
 * sibling label. Focus changes ask for a repaint, because paintEvent draws the focus mark.
 */
#include "LinkLabel.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace exestore::gui {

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

// As QLabel draws plain text, but with the focus mark and cut to fit.
void ClickableLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    // Uncut text without focus needs nothing special, so QLabel draws it.
    if (!hasFocus() && shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QFont marked = font();
    marked.setUnderline(marked.underline() || hasFocus());
    painter.setFont(marked);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

void ClickableLabel::keyPressEvent(QKeyEvent* event)
{
    // Enter on the number pad carries KeypadModifier, so that one is let through; with Ctrl, Shift
    // or Alt the key is no click.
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
    // Walks the focus chain past widgets that Tab would not stop at, and ends back at this label
    // at the latest. Focus moves only if the first stop is a ClickableLabel under the same parent;
    // another kind of widget in between is not jumped over.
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
    // paintEvent passes foregroundRole(), WindowText by default, so this colour also holds for cut
    // or underlined text.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::blue);
    setPalette(colours);
}

} // namespace exestore::gui
