// SPDX-License-Identifier: MIT
// The late pages of both main windows: when a page makes its controls, and
// what it holds before and after.

#include "gui/LazyPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

using sitekit::gui::LazyPage;
using sitekit::gui::LazyUiPage;

// What uic makes of a page with one box and a note the design hides.
struct NamePageUi {
    QLineEdit* Name = nullptr;
    QLabel* Note = nullptr;
    void setupUi(QWidget* page)
    {
        Name = new QLineEdit(page);
        Name->setObjectName(QStringLiteral("Name"));
        Note = new QLabel(page);
        Note->setObjectName(QStringLiteral("Note"));
        Note->setVisible(false);
    }
};

struct Values {
    std::string name;
    int elsewhere = 0; // shown on another page
};

class NamePage : public LazyUiPage<NamePageUi, Values> {
public:
    using LazyUiPage::LazyUiPage;

private:
    void showValues(const NamePageUi& ui, const Values& values) const override
    {
        ui.Name->setText(QString::fromStdString(values.name));
    }
    void readValues(const NamePageUi& ui, Values& into) const override { into.name = ui.Name->text().toStdString(); }
    void keepValues(const Values& from, Values& into) const override { into.name = from.name; }
};

Values given(const NamePage& page)
{
    Values values{.name = "unchanged", .elsewhere = 7};
    page.giveValues(values);
    return values;
}

TEST(LazyPage, KeepsTheValuesGivenUntilMadeThenItsControlsHoldThem)
{
    NamePage page;
    int made = 0;
    QObject::connect(&page, &LazyPage::made, [&] { ++made; });
    EXPECT_EQ(given(page).name, "");
    page.setValues({.name = "Ann", .elsewhere = 1});
    page.setValues({.name = "Bob", .elsewhere = 2});
    EXPECT_FALSE(page.isMade());
    EXPECT_EQ(page.findChild<QLineEdit*>(), nullptr);
    // Only the page's own share is handed out; the rest is left alone.
    EXPECT_EQ(given(page).name, "Bob");
    EXPECT_EQ(given(page).elsewhere, 7);

    EXPECT_EQ(page.controls().Name->text(), "Bob");
    EXPECT_EQ(made, 1);
    page.controls().Name->setText("Cy");
    EXPECT_EQ(given(page).name, "Cy");
    EXPECT_EQ(given(page).elsewhere, 7);
    page.setValues({.name = "Di", .elsewhere = 3});
    EXPECT_EQ(page.madeControls()->Name->text(), "Di");
    page.make();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(page.findChildren<QLineEdit*>().size(), 1);
}

// In a tab widget a page is made when it becomes the current one, whether or
// not the window is shown yet, and never before; made while shown, its
// controls show, except those the design hides.
TEST(LazyPage, ATabIsMadeWhenItBecomesCurrentAndNotBefore)
{
    QWidget window;
    auto* tabs = new QTabWidget(&window);
    NamePage* pages[3];
    for (auto*& page : pages) {
        page = new NamePage;
        tabs->addTab(page, QStringLiteral("Tab"));
    }
    LazyPage::makeCurrentPages(*tabs);
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(pages[0]->isMade());
    EXPECT_TRUE(pages[1]->isMade());
    EXPECT_FALSE(pages[2]->isMade());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(pages[0]->isMade());
    EXPECT_FALSE(pages[2]->isMade());
    tabs->setCurrentIndex(2);
    ASSERT_TRUE(pages[2]->isMade());
    EXPECT_TRUE(pages[2]->madeControls()->Name->isVisible());
    EXPECT_FALSE(pages[2]->madeControls()->Note->isVisible());
    EXPECT_TRUE(pages[1]->madeControls()->Name->isVisibleTo(pages[1]));
}

// A page outside a tab widget is made by its maker the first time it is
// shown, in a window shown already or when the window is.
TEST(LazyPage, APageIsMadeWhenFirstShown)
{
    QWidget window;
    auto* early = new LazyPage(&window);
    auto* late = new LazyPage(&window);
    late->hide();
    int makes = 0;
    for (LazyPage* page : {early, late})
        page->setMaker([&makes](LazyPage& made) {
            ++makes;
            new QLineEdit(&made);
        });
    EXPECT_EQ(makes, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(early->isMade());
    EXPECT_FALSE(late->isMade());
    late->show();
    ASSERT_TRUE(late->isMade());
    EXPECT_TRUE(late->findChild<QLineEdit*>()->isVisible());
    late->hide();
    late->show();
    EXPECT_EQ(makes, 2);
}

} // namespace
