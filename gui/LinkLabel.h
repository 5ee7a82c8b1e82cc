// SPDX-License-Identifier: MIT
#pragma once
// Labels that work as buttons: the website link of both main windows, and
// the entries of Ombrisk's snippet menu.

#include <QLabel>

namespace sitekit::gui {

// A left click (press and release both on the label), or Enter, Return or
// Space while it has the focus, emits clicked(). It takes the focus by Tab
// or a click and shows it by underlining its caption; Up and Down move the
// focus to the label before or after it in the tab order when that is one of
// these too, in the same parent (a column of entries). A caption wider than
// the label is cut short with "…", and its tooltip shows it whole. Captions
// are plain text.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(QWidget* parent = nullptr);

    // The caption as drawn now: cut short when it does not fit.
    QString shownText() const;

signals:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool paintWhole(QPaintEvent* event, const QFont& font, bool focusMark);
    void focusNeighbour(bool next);

    bool pressed_ = false;
};

// The website link: a ClickableLabel, centred, in the link colour, with the
// hand cursor.
class LinkLabel : public ClickableLabel {
    Q_OBJECT
public:
    explicit LinkLabel(QWidget* parent = nullptr);
};

} // namespace sitekit::gui
