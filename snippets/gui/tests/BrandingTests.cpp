// SPDX-License-Identifier: MIT
// Ombrisk's main window on branded copies of the built program: the texts it
// shows (the heading Label56 included), the banner centred at its own size,
// and the website link.

#include "snippets/gui/Program.h"
#include "snippets/gui/Unit2.h"

#include "testing/BrandedWindowTest.h"
#include "testing/Environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace exestore::testing;
using snippets::TForm2;

namespace {

// Fixture for tests that run the window on a branded copy of the program: a test first gives the
// copy its trailer, by install() or the exebrand tool, then calls open() and reads the texts, the
// picture and the link from the controls.
class OmbriskBranding : public BrandedWindowTest<TForm2> {
protected:
    OmbriskBranding() : BrandedWindowTest(testkit::built::ombrisk(), "ombrisk") {}
    void TearDown() override
    {
        // The window goes before the application is set up afresh. The QApplication outlives the
        // test, and the display name a branded title left in it would otherwise carry over into
        // the next one.
        form.reset();
        snippets::SetUpApplication();
    }
};

TEST_F(OmbriskBranding, ShowsTheTrailersFieldsInOrderAndKeepsItsOwnWhereOneIsMissing)
{
    for (const auto& c : trailerCases()) {
        SCOPED_TRACE(c.name);
        // Starts each case from the program's own display name; without this, the title of the
        // case before could pass for this one's.
        snippets::SetUpApplication();
        install(c.tail);
        open();
        // One title is expected in three places: the application's display name, the window's
        // title bar and the heading. A case without a title expects "Ombrisk" in all three.
        const QString title = QString::fromStdString(c.shown.title.value_or("Ombrisk"));
        EXPECT_EQ(QApplication::applicationDisplayName(), title);
        EXPECT_EQ(shownTitle(form.get()), title);
        EXPECT_EQ(child<QLabel>("Label56")->text(), title);
        EXPECT_EQ(child<QAbstractButton>("lblTextLink")->text(),
                  QString::fromStdString(c.shown.linkCaption.value_or("Visit my website")));
        // Unlike the title and the caption, the address has no text of the program's own to fall
        // back on: a missing one reads as empty.
        EXPECT_EQ(form->linkAddress(), QString::fromStdString(c.shown.linkAddress.value_or("")));
        EXPECT_TRUE(child<QLabel>("imgSBIMG")->pixmap().isNull());
        EXPECT_TRUE(dialogs.boxes.empty());
    }
}

TEST_F(OmbriskBranding, TextsThatLookLikeMarkupAreShownAsWritten)
{
    install(MakeTrailer({"<b>Bold</b> & Co", "<a href='x'>link</a>"}));
    open();
    EXPECT_EQ(child<QLabel>("Label56")->text(), "<b>Bold</b> & Co");
    // text() gives back the raw string in either format, so the check above can't tell markup from
    // plain text. With Qt's automatic format the label would draw "Bold" in bold.
    EXPECT_EQ(child<QLabel>("Label56")->textFormat(), Qt::PlainText);
    EXPECT_EQ(child<QAbstractButton>("lblTextLink")->text(), "<a href='x'>link</a>");
}

TEST_F(OmbriskBranding, ABrandedCopyFromTheToolShowsItsBannerCentredAtItsOwnSize)
{
    writeFile(path("banner.jpg"), jpegBytes({100, 20}));
    const ToolResult tool = exebrand({"brand", testkit::built::ombrisk(), "--banner",
                                      QString::fromStdString(path("banner.jpg")), "--title", "Acme Snippets",
                                      "--caption", "Acme on the web", "--link", "https://acme.example/", "-o",
                                      QString::fromStdString(exe)});
    ASSERT_EQ(tool.exitCode, 0) << tool.err;
    open();
    EXPECT_EQ(form->windowTitle(), "Acme Snippets");
    EXPECT_EQ(child<QLabel>("Label56")->text(), "Acme Snippets");
    EXPECT_EQ(child<QAbstractButton>("lblTextLink")->text(), "Acme on the web");
    auto* banner = child<QLabel>("imgSBIMG");
    EXPECT_EQ(banner->pixmap().size(), QSize(100, 20));
    EXPECT_EQ(banner->size(), QSize(536, 57));
    EXPECT_FALSE(banner->hasScaledContents());
    // Centred at its own size: columns 218 to 317, rows 18 to 37; the
    // control's edges show the window behind it.
    const QImage shown = banner->grab().toImage();
    // (536 - 100) / 2 = 218 and (57 - 20) / 2 = 18 rounded down, so this point is column 22, row
    // 10 of the picture, expected dark. Column 300 is the picture's column 82, expected red.
    EXPECT_LT(shown.pixelColor(240, 28).lightness(), 60);
    EXPECT_GT(shown.pixelColor(300, 28).red(), 200);
    EXPECT_LT(shown.pixelColor(300, 28).green(), 60);
    // Left, right, above and below the picture. A light colour with red and green close together
    // is the window's background; a picture stretched over the whole label would put its dark or
    // red there.
    for (QPoint outside : {QPoint(10, 28), QPoint(525, 28), QPoint(300, 4), QPoint(300, 52)}) {
        const QColor c = shown.pixelColor(outside);
        EXPECT_GT(c.lightness(), 150) << outside.x() << "," << outside.y();
        EXPECT_LT(qAbs(c.red() - c.green()), 30) << outside.x() << "," << outside.y();
    }

    QTest::mouseClick(child<QAbstractButton>("lblTextLink"), Qt::LeftButton);
    EXPECT_EQ(fake.browserAddresses, std::vector<std::string>{"https://acme.example/"});
}

TEST_F(OmbriskBranding, ABannerThatIsNoPictureIsReportedAndTheWindowComesUpWithout)
{
    // The bytes begin as a JPEG does and then break off, so the decoder has to fail.
    expectBrokenBannerReported("\xff\xd8\xff\xe0 truncated");
}

TEST_F(OmbriskBranding, TheLinkWithoutABrowserSaysWhatToInstall)
{
    fake.browserStarts = false;
    testkit::ScopedEnvironment env;
    // Unset, so that the wording of the message doesn't depend on the environment the tests run
    // in.
    env.set("BROWSER", std::nullopt);
    install(MakeTrailer({"T", "Go", "https://acme.example/"}));
    open();
    QTest::mouseClick(child<QAbstractButton>("lblTextLink"), Qt::LeftButton);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // Boxes carry the branded title, not "Ombrisk".
    EXPECT_EQ(dialogs.boxes[0].title, "T");
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith("No browser could be started to show \"https://acme.example/\""))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_TRUE(dialogs.boxes[0].text.contains("xdg-utils"));
}

TEST_F(OmbriskBranding, TheLinkOpensNothingButAWebAddress)
{
    for (const char* address : {"javascript:alert(document.cookie)", "", "ftp://acme.example/"}) {
        SCOPED_TRACE(address);
        install(MakeTrailer({"T", "Go", address}));
        open();
        QTest::mouseClick(child<QAbstractButton>("lblTextLink"), Qt::LeftButton);
        // The click must not reach the browser service at all: it records neither an opened
        // address nor a refused one.
        EXPECT_TRUE(fake.browserAddresses.empty());
        EXPECT_TRUE(fake.refusedBrowserAddresses.empty());
    }
}

} // namespace
