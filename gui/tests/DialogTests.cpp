// SPDX-License-Identifier: MIT
// The real file dialogs, driven as a user drives them: the chosen filter
// decides the extension, and a folder of pseudo-files never stops the
// window.

#include "gui/Dialogs.h"
#include "platform/testing/FakeServices.h"
#include "testing/QtTests.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

using sitekit::gui::dialogs::SaveFileOptions;

namespace {

// Runs `answer` on the next file dialog once it is shown; a dialog the
// answer leaves open is cancelled.
void answerNextDialog(std::function<void(QFileDialog&)> answer)
{
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        QPointer<QFileDialog> dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->deleteLater();
        poll->stop();
        answer(*dialog);
        if (dialog && dialog->isVisible())
            dialog->reject();
    });
    poll->start();
}

QLineEdit* nameBox(QFileDialog& dialog)
{
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(box, nullptr);
    return box;
}

// Picks the filter from the list with the keyboard, as a user does.
void chooseFilter(QFileDialog& dialog, int index)
{
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    while (types->currentIndex() < index)
        QTest::keyClick(types, Qt::Key_Down);
    ASSERT_EQ(types->currentIndex(), index);
}

SaveFileOptions htmlOrText(const QString& proposed)
{
    return {.proposedPath = proposed,
            .filters = {{QStringLiteral("Html (*.html)"), QStringLiteral("*.html")},
                        {QStringLiteral("Text (*.txt)"), QStringLiteral("*.txt")}},
            .defaultSuffix = QStringLiteral("html")};
}

// Ends the whole test program with a message when `seconds` pass before it
// is dismissed: a window blocked for good cannot fail a test any other way.
class Watchdog {
public:
    Watchdog(int seconds, const char* message)
        : thread_([this, seconds, message] {
            std::unique_lock lock(mutex_);
            if (!wake_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                std::fprintf(stderr, "%s\n", message);
                std::_Exit(1);
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

class FileDialogs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(FileDialogs, TheChosenFilterGivesTheExtension)
{
    struct Case {
        const char* proposed;    // empty: the dialog starts with no name
        const char* typedBefore; // typed before the filter is chosen; nullptr: nothing
        int filter;
        const char* shownAfterChoice; // the name box once the filter is chosen
        const char* typedAfter;
        const char* saved;
    };
    const QString oldCurrent = QDir::currentPath();
    const Case cases[] = {
        {"", "notes", 0, "notes", nullptr, "notes.html"},
        {"", "notes", 1, "notes", nullptr, "notes.txt"},
        {"popup.html", nullptr, 1, "popup.txt", nullptr, "popup.txt"},
        {"popup.html", nullptr, 0, "popup.html", nullptr, "popup.html"},
        // A name typed with an extension of its own keeps it.
        {"", nullptr, 1, "", "page.html", "page.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.proposed) + " / " + (c.typedBefore ? c.typedBefore : "-") + " / "
                     + std::to_string(c.filter) + " / " + (c.typedAfter ? c.typedAfter : "-"));
        const QString proposed = *c.proposed ? path(QString::fromLatin1(c.proposed)) : QString();
        answerNextDialog([&](QFileDialog& dialog) {
            QLineEdit* name = nameBox(dialog);
            ASSERT_NE(name, nullptr);
            auto type = [name](const char* text) {
                name->selectAll();
                QTest::keyClicks(name, QString::fromLatin1(text));
            };
            if (c.typedBefore)
                type(c.typedBefore);
            chooseFilter(dialog, c.filter);
            EXPECT_EQ(name->text(), c.shownAfterChoice);
            if (c.typedAfter)
                type(c.typedAfter);
            QMetaObject::invokeMethod(&dialog, "accept"); // the Save button
        });
        SaveFileOptions options = htmlOrText(proposed);
        if (proposed.isEmpty())
            QDir::setCurrent(dir.path()); // a dialog without a name opens in the current folder
        EXPECT_EQ(sitekit::gui::dialogs::getSaveFileName(nullptr, options), path(QString::fromLatin1(c.saved)));
    }
    QDir::setCurrent(oldCurrent);
}

// An installed program's folder is never offered for saving, even to a user
// who may write there (root, or an install into ~/.local).
TEST_F(FileDialogs, AnInstalledProgramsSaveDialogStartsInTheHomeFolder)
{
    const QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/sitekit")));
    const QString bin = prefix.path() + QStringLiteral("/bin");
    QFile mark(prefix.path() + QStringLiteral("/share/sitekit/installed"));
    platform::testing::FakeServices fake;
    fake.onExecutablePath = [&] { return QFile::encodeName(bin).toStdString() + "/pelmora"; };
    fake.onMayWrite = [](const std::string&) { return true; };
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(bin); // as the start-up protocol leaves it

    SaveFileOptions options;
    options.proposedPath = QStringLiteral("contact.php");
    options.filters = {{QStringLiteral("PHP Files"), QStringLiteral("*.php")}};
    for (const bool installed : {true, false}) {
        if (installed)
            ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        else
            ASSERT_TRUE(mark.remove());
        QString shown;
        answerNextDialog([&](QFileDialog& dialog) { shown = dialog.directory().absolutePath(); });
        EXPECT_EQ(sitekit::gui::dialogs::getSaveFileName(nullptr, options), std::nullopt);
        EXPECT_EQ(shown, installed ? QDir::homePath() : bin) << (installed ? "installed" : "not installed");
    }
    QDir::setCurrent(oldCurrent);
}

// Listing /proc must never read its files: reading /proc/kmsg waits for the
// next kernel message. (Only root may read it, so the fault shows as root,
// which is how the tests run.)
TEST_F(FileDialogs, AFolderOfPseudoFilesIsListedWithoutReadingThem)
{
    platform::testing::FakeServices fake;
    fake.onMayWrite = [](const std::string&) { return true; };
    const Watchdog watchdog(60, "A file dialog opened on /proc hangs: it reads the files it lists.");

    const qsizetype entries = QDir(QStringLiteral("/proc")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    auto listAndCancel = [entries](QFileDialog& dialog) {
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        // Every entry listed, with its type: what Qt's own provider read.
        const QModelIndex proc = model->index(QStringLiteral("/proc"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return model->rowCount(proc) >= entries / 2; }, 10000));
        QTest::qWait(300);
        EXPECT_EQ(dialog.directory().absolutePath(), "/proc");
    };

    answerNextDialog(listAndCancel);
    SaveFileOptions options;
    options.proposedPath = QStringLiteral("/proc/snippet.html");
    options.filters = {{QStringLiteral("All files"), QStringLiteral("*")}};
    EXPECT_EQ(sitekit::gui::dialogs::getSaveFileName(nullptr, options), std::nullopt);

    answerNextDialog(listAndCancel);
    EXPECT_EQ(sitekit::gui::dialogs::getOpenFileName(nullptr, QStringLiteral("Open"), QStringLiteral("/proc"),
                                                     {{QStringLiteral("All files"), QStringLiteral("*")}}),
              std::nullopt);
}

int main(int argc, char** argv)
{
    // The file dialog keeps its history in the user's settings: not ours.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    return testkit::runQtTests<QApplication>(argc, argv);
}
