// SPDX-License-Identifier: MIT
// How long the Mails window keeps the GUI thread busy with the largest mails
// a trial can catch: the real program's windows, the real PHP server, mails
// posted as anyone on the trial's port could post them. Prints the longest
// time of each step a user causes (a mail arriving and shown, choosing a
// mail, drawing, resizing, scrolling to the end); asserts nothing. Beside
// the time that passed, the processor time the GUI thread used in it: on a
// busy machine the first grows with everybody else's work, the second not.
//
//     QT_QPA_PLATFORM=offscreen tests/programs/mails-view-bench [--runs N]

#include "contactform/gui/MailsWindow.h"
#include "contactform/gui/Main.h"
#include "contactform/gui/Program.h"
#include "contactform/testing/WebHarness.h"
#include "contactform/trial/FormTrial.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>

namespace {

struct Longest {
    qint64 passed = 0; // ms
    double used = 0;   // ms of the GUI thread's processor time
};
std::map<std::string, Longest> longest;

double threadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void timed(const std::string& step, const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    const double start = threadTime();
    work();
    Longest& figures = longest[step];
    figures.used = std::max(figures.used, threadTime() - start);
    figures.passed = std::max(figures.passed, clock.elapsed());
}

std::string repeated(const std::string& piece, std::size_t total)
{
    std::string text;
    while (text.size() < total)
        text += piece;
    return text;
}

std::string lines(std::size_t total, std::size_t length)
{
    return repeated(std::string(length, 'y') + "\r\n", total);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    contactform::SetUpApplication();
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--runs")
            runs = std::stoi(argv[i + 1]);

    contactform::TForm1 window;
    window.show();
    window.TryTheFormClick();
    auto& trial = window.formTrial();
    if (!QTest::qWaitFor([&] { return trial.isRunning(); }, 20000)) {
        std::fprintf(stderr, "the trial did not start\n");
        return 1;
    }
    contactform::MailsWindow& mails = window.mailsWindow();
    auto* list = mails.findChild<QTreeWidget*>(QStringLiteral("MailList"));
    auto* view = mails.findChild<QPlainTextEdit*>(QStringLiteral("MailText"));
    const int port = QUrl(trial.pageAddress()).port();

    const std::map<std::string, std::string> messages = {
        {"one line of 5 MiB", std::string(5 << 20, 'x')},
        {"5 MiB in lines of 80", lines(5 << 20, 78)},
        {"5 MiB in lines of 2000", lines(5 << 20, 2000)},
        // Posted within PHP's post_max_size of 8M: line breaks and umlauts
        // take three bytes each in the post.
        {"3 MiB in lines of 1", lines(3 << 20, 1)},
        {"2 MiB of umlauts", repeated("\xC3\xBC", 2 << 20)},
    };
    for (int run = 0; run < runs; ++run) {
        for (const auto& [name, message] : messages) {
            const int before = list->topLevelItemCount();
            const auto answer = webtest::HttpPost(
                port, "/contact.php",
                {{"name", "Anne"}, {"email", "anne@example.com"}, {"subject", name}, {"message", message}},
                trial.accessCookie().toStdString());
            // The newest mail is listed and shown without a click; the longest
            // single turn of the event loop while it comes is the frame it costs.
            QElapsedTimer waited;
            waited.start();
            while (list->topLevelItemCount() == before && waited.elapsed() < 20000) {
                timed("mail arrives and is shown", [] { QApplication::processEvents(QEventLoop::AllEvents); });
                QThread::msleep(5);
            }
            if (list->topLevelItemCount() == before) {
                std::fprintf(stderr, "no mail came for \"%s\" (HTTP %d): %s\n", name.c_str(), answer.status,
                             answer.body.substr(0, 600).c_str());
                return 1;
            }
            timed("draw", [&] {
                QApplication::processEvents();
                mails.grab();
            });
            timed("scroll to the end", [&] {
                view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
                mails.grab();
            });
            timed("resize", [&] {
                mails.resize(mails.width() - 40, mails.height());
                mails.grab();
            });
            timed("choose another mail", [&] {
                list->setCurrentItem(list->topLevelItem(0));
                mails.grab();
            });
            list->setCurrentItem(list->topLevelItem(list->topLevelItemCount() - 1));
        }
    }
    std::printf("%d mails of %zu kinds; longest time the window was busy, per step (passed, processor):\n",
                list->topLevelItemCount(), messages.size());
    for (const auto& [step, figures] : longest)
        std::printf("  %-28s %5lld ms %5.0f ms\n", step.c_str(), static_cast<long long>(figures.passed), figures.used);
    mails.close();
    return 0;
}
