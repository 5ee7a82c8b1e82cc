// SPDX-License-Identifier: MIT
#pragma once
// Runs a function once a window's first frame has been drawn: the moment the
// start-up benchmark times, the same for the programs and their yardstick.
// Header only, so that the yardstick needs nothing of the programs but this.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

namespace sitekit::gui {

class AfterFirstFrame : public QObject {
public:
    // Owned by the window; runs then() from the event loop after the frame
    // in which the window itself was painted has been put on the screen.
    AfterFirstFrame(QWidget& window, std::function<void()> then) : QObject(&window), then_(std::move(then))
    {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == parent()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { then_(); });
        }
        return false;
    }

private:
    std::function<void()> then_;
};

// Ends the event loop once the window's first frame is drawn, and prints on
// standard output when that was: "first frame N", N nanoseconds of the
// monotonic clock, which the benchmark that started the process reads too.
inline void EndAfterFirstFrame(QWidget& window)
{
    new AfterFirstFrame(window, [] {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first frame %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

} // namespace sitekit::gui
