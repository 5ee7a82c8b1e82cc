// SPDX-License-Identifier: MIT
#include "LinkLabel.h"

#include <QButtonGroup>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

namespace sitekit::gui {

ClickableLabel::ClickableLabel(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void ClickableLabel::setText(const QString& caption)
{
    QAbstractButton::setText(caption);
    setShortcut(QKeySequence());
    // A screen reader would otherwise be given the caption without its '&'.
    setAccessibleName(caption);
}

void ClickableLabel::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

QString ClickableLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ClickableLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return fontMetrics().size(0, text()).grownBy(margins);
}

QSize ClickableLabel::minimumSizeHint() const
{
    return QSize(0, sizeHint().height());
}

bool ClickableLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        // A tooltip renders rich text, and a caption may come from a
        // distributor's branding: it is shown as the characters it holds.
        if (shownText() != text())
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text(), Qt::WhiteSpaceNoWrap), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractButton::event(event);
}

void ClickableLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The focus mark is an underline: the caption itself stays where it is.
    if (hasFocus()) {
        QFont marked = font();
        marked.setUnderline(true);
        painter.setFont(marked);
    }
    // The checked entry of a menu is marked apart from the focus: on the
    // palette's selection colours, as the chosen row of a list.
    QPalette::ColorRole role = captionRole();
    if (isChecked()) {
        painter.fillRect(rect(), palette().brush(QPalette::Highlight));
        role = QPalette::HighlightedText;
    }
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment_), palette(),
                          isEnabled(), shownText(), role);
}

void ClickableLabel::keyPressEvent(QKeyEvent* event)
{
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!plain)
            break;
        // Held down, the key repeats: one press is one click.
        if (!event->isAutoRepeat())
            click();
        return;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (!plain)
            break;
        focusNeighbour(event->key() == Qt::Key_Down);
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        break;
    default:
        // Space: pressed on press, clicked on release, as every button.
        QAbstractButton::keyPressEvent(event);
        return;
    }
    // A button would pass the focus on to any widget with the other arrows; a
    // caption leaves these keys to its window, so that the arrows never lead
    // out of a column of entries.
    event->ignore();
}

void ClickableLabel::focusInEvent(QFocusEvent* event)
{
    // Tab leads into an exclusive group at its checked entry, as into a
    // group of radio buttons; the arrow keys move on from there.
    const bool tabbed = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (QButtonGroup* entries = group(); tabbed && entries && entries->exclusive() && !isChecked()) {
        if (QAbstractButton* checked = entries->checkedButton(); checked && checked->isVisible()) {
            checked->setFocus(event->reason());
            return;
        }
    }
    QAbstractButton::focusInEvent(event);
}

void ClickableLabel::focusNeighbour(bool next)
{
    QWidget* w = this;
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        // Qt takes Tab focus from the unchecked entries of an exclusive group,
        // which the arrows still reach.
    } while (w != this && !(w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(window()) && w->isEnabled()));
    if (auto* neighbour = qobject_cast<ClickableLabel*>(w); neighbour && neighbour->parentWidget() == parentWidget())
        neighbour->setFocus(Qt::OtherFocusReason);
}

LinkLabel::LinkLabel(QWidget* parent) : ClickableLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
}

} // namespace sitekit::gui
