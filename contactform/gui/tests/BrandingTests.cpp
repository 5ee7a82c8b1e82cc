// SPDX-License-Identifier: MIT
// Pelmora's main window on branded copies of the built program: the texts it
// shows, the banner stretched over its image control, the website link, and
// the banner embedding trigger and timer.

#include "contactform/gui/Main.h"

#include "gui/ProgramStart.h"
#include "gui/WindowBranding.h"
#include "testing/BrandedWindowTest.h"
#include "testing/Environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace exestore::testing;
using contactform::TForm1;

namespace {

class PelmoraBranding : public BrandedWindowTest<TForm1> {
protected:
    PelmoraBranding() : BrandedWindowTest(testkit::built::pelmora(), "pelmora") {}
    void TearDown() override
    {
        form.reset();
        sitekit::gui::SetProgramArgumentsForTesting(std::nullopt);
        QApplication::setApplicationName(QStringLiteral("Pelmora"));
    }
};

TEST_F(PelmoraBranding, ShowsTheTrailersFieldsInOrderAndKeepsItsOwnWhereOneIsMissing)
{
    for (const auto& c : trailerCases()) {
        SCOPED_TRACE(c.name);
        QApplication::setApplicationName(QStringLiteral("Pelmora"));
        install(c.tail);
        open();
        const QString title = QString::fromStdString(c.shown.title.value_or("Pelmora"));
        EXPECT_EQ(QApplication::applicationDisplayName(), title);
        EXPECT_EQ(shownTitle(form.get()), title);
        EXPECT_EQ(child<QAbstractButton>("lblTextLink")->text(),
                  QString::fromStdString(c.shown.linkCaption.value_or("Vist my website")));
        EXPECT_EQ(form->linkAddress(), QString::fromStdString(c.shown.linkAddress.value_or("")));
        EXPECT_TRUE(child<QLabel>("imgSBIMG")->pixmap().isNull());
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_FALSE(child<QTimer>("tmSBIMG")->isActive());
    }
}

TEST_F(PelmoraBranding, ABrandedCopyFromTheToolShowsItsBannerStretchedOverTheImage)
{
    writeFile(path("banner.jpg"), jpegBytes({40, 10}));
    const ToolResult tool = exebrand({"brand", testkit::built::pelmora(), "--banner",
                                      QString::fromStdString(path("banner.jpg")), "--title", "Acme Forms", "-o",
                                      QString::fromStdString(exe)});
    ASSERT_EQ(tool.exitCode, 0) << tool.err;
    open();
    EXPECT_EQ(form->windowTitle(), "Acme Forms");
    EXPECT_EQ(child<QAbstractButton>("lblTextLink")->text(), "Vist my website");
    auto* banner = child<QLabel>("imgSBIMG");
    EXPECT_EQ(banner->pixmap().size(), QSize(40, 10));
    EXPECT_EQ(banner->size(), QSize(393, 57));
    // Stretched: the dark left half reaches the control's left edge and the
    // light right half its right edge, top to bottom.
    const QImage shown = banner->grab().toImage();
    for (int y : {2, 28, 54}) {
        EXPECT_LT(shown.pixelColor(4, y).lightness(), 60) << y;
        EXPECT_GT(shown.pixelColor(388, y).red(), 200) << y;
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(PelmoraBranding, ABannerThatIsNoPictureIsReportedAndTheWindowComesUpWithout)
{
    expectBrokenBannerReported("no picture at all");
}

TEST_F(PelmoraBranding, TheLinkOpensOnlyAWebAddressAndAsOneArgument)
{
    struct Case {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://acme.example/contact us?a=1&b=2", true},
        {"HTTP://acme.example/", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        fake.browserAddresses.clear();
        fake.refusedBrowserAddresses.clear();
        install(MakeTrailer({"T", "Go", c.address}));
        open();
        QTest::mouseClick(child<QAbstractButton>("lblTextLink"), Qt::LeftButton);
        EXPECT_EQ(fake.browserAddresses, c.opened ? std::vector<std::string>{c.address} : std::vector<std::string>{});
        EXPECT_TRUE(fake.refusedBrowserAddresses.empty()); // never even handed over
    }
    // Unbranded: no address, nothing opens.
    fake.browserAddresses.clear();
    install("");
    open();
    QTest::mouseClick(child<QAbstractButton>("lblTextLink"), Qt::LeftButton);
    EXPECT_TRUE(fake.browserAddresses.empty());
}

// The real browser start: $BROWSER gets the address as its one argument,
// blanks, quotes and shell characters included.
TEST_F(PelmoraBranding, TheBrowserGetsTheAddressAsItsOneArgument)
{
    struct BrowserStarting : platform::testing::FakeServices {
        void openInBrowser(const std::string& address) override { platform::posixServices().openInBrowser(address); }
    } services;
    services.onExecutablePath = [this] { return exe; };
    const std::string log = path("browser.log");
    writeFile(path("browser"), "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + log + "'\n");
    QFile::setPermissions(QString::fromStdString(path("browser")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    testkit::ScopedEnvironment env;
    env.set("BROWSER", path("browser"));
    const std::string address = "https://acme.example/a b?q=\"x\";touch${IFS}/tmp/owned";
    install(MakeTrailer({"T", "Go", address}));
    open();
    QTest::mouseClick(child<QAbstractButton>("lblTextLink"), Qt::LeftButton);
    for (int i = 0; i < 500 && (!testkit::fileExists(log) || readFile(log).empty()); ++i)
        QTest::qWait(10);
    EXPECT_EQ(readFile(log), "1|" + address + "\n");
}

TEST_F(PelmoraBranding, OnlyOneArgumentOtherThanDeltempArmsTheBannerTimer)
{
    install("");
    struct Case {
        QStringList arguments;
        bool armed;
    } cases[] = {
        {{"banner.jpg"}, true},      {{"DELTEMP"}, true},
        {{"deltemp"}, false},        {{}, false},
        {{"a.jpg", "b.jpg"}, false}, {{"deltemp", "banner.jpg"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        sitekit::gui::SetProgramArgumentsForTesting(c.arguments);
        form = std::make_unique<TForm1>(); // the trigger runs at creation, before the window shows
        auto* timer = child<QTimer>("tmSBIMG");
        EXPECT_EQ(timer->isActive(), c.armed);
        EXPECT_EQ(timer->interval(), 200);
    }
    // The swap copy never stores its one argument: it names the program to
    // replace, and storing it would restart the copy over itself.
    exe = path("Temp0A0.EXE");
    install("");
    sitekit::gui::SetProgramArgumentsForTesting(QStringList{"../elsewhere/pelmora"});
    form = std::make_unique<TForm1>();
    EXPECT_FALSE(child<QTimer>("tmSBIMG")->isActive());
}

TEST_F(PelmoraBranding, AMissingBannerFileIsReportedOnceAndNothingRestarts)
{
    install("");
    sitekit::gui::SetProgramArgumentsForTesting(QStringList{"missing.jpg"});
    open();
    QTest::qWait(600); // the timer fires once, about 200 ms after creation
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Pelmora");
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith("Cannot open file \"")) << dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(dialogs.boxes[0].text.contains("missing.jpg"));
    EXPECT_FALSE(child<QTimer>("tmSBIMG")->isActive());
    EXPECT_TRUE(fake.started.empty());
    EXPECT_FALSE(fake.quit);
    EXPECT_TRUE(form->isVisible());
}

TEST_F(PelmoraBranding, ASwapCopyThatCannotBeWrittenIsReportedAndNothingRestarts)
{
    install("");
    writeFile(path("banner.jpg"), jpegBytes({20, 5}));
    // The store resolves a relative name in the executable's folder.
    sitekit::gui::SetProgramArgumentsForTesting(QStringList{QString::fromStdString(path("banner.jpg"))});
    fake.onWriteFile = [](const std::string& file, const Bytes&, platform::WriteMode) {
        throw platform::Error("Cannot create file \"" + file + "\". No space left on device.");
    };
    open();
    QTest::qWait(600);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains("temp0a0.exe")) << dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(fake.started.empty());
    EXPECT_FALSE(fake.quit);
    EXPECT_FALSE(child<QTimer>("tmSBIMG")->isActive());
}

// The start-up protocol cannot write the per-user copy of a program whose
// file stays read-only: the message comes in a box titled with the program's
// name, whatever the title was, and the start stops there.
TEST_F(PelmoraBranding, AStartUpThatCannotWriteIsShownUnderTheProgramsNameAndStopsTheStart)
{
    install("");
    writeFile(path("file"), "a file, not a folder");
    fake.userRoot = path("file") + "/root";
    fake.onIsReadOnly = [](const std::string&) { return true; };
    fake.onClearReadOnly = [](const std::string&) { return false; };
    QApplication::setApplicationName(QStringLiteral("Something else"));
    char program[] = "pelmora";
    char* argv[] = {program, nullptr};
    EXPECT_FALSE(sitekit::gui::RunStartupProtocolShowingErrors(1, argv, QStringLiteral("Pelmora")));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Pelmora");
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QString::fromStdString(path("file") + "/root\" does not exist")))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(fake.started.empty());
}

} // namespace
