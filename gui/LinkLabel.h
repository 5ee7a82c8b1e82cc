// SPDX-License-Identifier: MIT
#pragma once
// Captions that work as buttons: the website link of both main windows, and
// the entries of Ombrisk's snippet menu.

#include <QAbstractButton>

namespace sitekit::gui {

// A button drawn as its caption alone. A left click (press and release both
// on it), or Enter, Return or Space while it has the focus, emits clicked().
// It takes the focus by Tab or a click and shows it by underlining its
// caption; Up and Down move the focus to the entry before or after it in the
// tab order when that is one of these too, in the same parent (a column of
// entries). A caption wider than the button is cut short with "…", and its
// tooltip shows it whole. Made checkable (a menu's entries in an exclusive
// group), the checked one is drawn on the selection colours and Tab leads
// into the group at it. Captions are plain text: an '&' is shown as
// written and makes no keyboard shortcut.
class ClickableLabel : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

    // Hides QAbstractButton::setText, which would take an '&' in the caption
    // as the mark of a keyboard shortcut.
    void setText(const QString& caption);

    Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);

    // The caption as drawn now: cut short when it does not fit.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The palette role the caption is drawn in: a label's, not a button's.
    virtual QPalette::ColorRole captionRole() const { return QPalette::WindowText; }

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void focusNeighbour(bool next);

    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

// The website link: a ClickableLabel, centred, in the palette's link colour,
// with the hand cursor.
class LinkLabel : public ClickableLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);

protected:
    QPalette::ColorRole captionRole() const override { return QPalette::Link; }
};

} // namespace sitekit::gui
