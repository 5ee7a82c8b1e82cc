#pragma once
// A label that reports a click, as the window's menu entries and the website
// link do: a left-button press and release both inside the label.

#include <QLabel>

namespace snippets {

class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

} // namespace snippets
