// How long the Mails window keeps the GUI thread busy with the largest mails
// a trial can catch: the real program's windows, the real PHP server, mails
// posted as anyone on the trial's port could post them. Prints the longest
// time of each step a user causes (a mail arriving and shown, choosing a
// mail, drawing, resizing, scrolling to the end); asserts nothing.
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
#include <functional>
#include <map>
#include <string>

namespace {

std::map<std::string, qint64> longest;

void timed(const std::string& step, const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    longest[step] = std::max(longest[step], clock.elapsed());
}

std::string lines(std::size_t total, std::size_t length)
{
    std::string text;
    while (text.size() < total)
        text += std::string(length, 'y') + "\r\n";
    return text;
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
    };
    for (int run = 0; run < runs; ++run) {
        for (const auto& [name, message] : messages) {
            const int before = list->topLevelItemCount();
            webtest::HttpPost(
                port, "/contact.php",
                {{"name", "Anne"}, {"email", "anne@example.com"}, {"subject", name}, {"message", message}});
            // The newest mail is listed and shown without a click; the longest
            // single turn of the event loop while it comes is the frame it costs.
            QElapsedTimer waited;
            waited.start();
            while (list->topLevelItemCount() == before && waited.elapsed() < 20000) {
                timed("mail arrives and is shown", [] { QApplication::processEvents(QEventLoop::AllEvents); });
                QThread::msleep(5);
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
    std::printf("%d mails of %zu kinds; longest time the window was busy, per step:\n", list->topLevelItemCount(),
                messages.size());
    for (const auto& [step, ms] : longest)
        std::printf("  %-28s %5lld ms\n", step.c_str(), static_cast<long long>(ms));
    mails.close();
    return 0;
}
