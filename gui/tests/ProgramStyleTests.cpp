// SPDX-License-Identifier: MIT
// The programs' style draws group boxes and tab controls pixel for pixel as
// Fusion does, without loading Qt's image-format plug-ins; its designed tab
// widths look exactly as the style sheet that set them before.

#include "gui/ProgramStyle.h"
#include "testing/QtTests.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QStringList>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Box {
    const char* what;
    QString title;
    bool checkable;
    QSize size;
};

const Box boxes[] = {
    {"titled", QStringLiteral("Recipient"), false, QSize(180, 90)},
    {"without a title", QString(), false, QSize(120, 60)},
    {"checkable", QStringLiteral("Send a copy"), true, QSize(200, 70)},
    {"small", QStringLiteral("A"), false, QSize(14, 14)},
    {"tall", QStringLiteral("Form html code"), false, QSize(390, 300)},
};

QImage drawn(const Box& given, QStyle* style)
{
    QWidget window;
    window.setStyle(style);
    window.resize(given.size + QSize(20, 20));
    auto* box = new QGroupBox(given.title, &window);
    box->setStyle(style);
    box->setCheckable(given.checkable);
    box->setGeometry(QRect(QPoint(10, 10), given.size));
    (new QCheckBox(QStringLiteral("inside"), box))->move(8, 30);
    return window.grab().toImage();
}

// A tab control in the window, drawn with the style, with plain pages.
QTabWidget* addTabControl(QWidget& window, QStyle* style, const QRect& geometry, const QStringList& titles)
{
    window.setStyle(style);
    window.resize(geometry.right() + 6, geometry.bottom() + 6); // a 5-pixel margin
    auto* pages = new QTabWidget(&window);
    pages->setStyle(style);
    pages->tabBar()->setStyle(style);
    pages->setGeometry(geometry);
    for (const QString& title : titles)
        pages->addTab(new QWidget, title);
    return pages;
}

// A tab control as tall as Pelmora's.
QImage tabControlDrawn(QStyle* style)
{
    QWidget window;
    addTabControl(window, style, QRect(5, 5, 410, 480), {QStringLiteral("Form setup"), QStringLiteral("Form code")});
    return window.grab().toImage();
}

bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

TEST(ProgramStyle, DrawsFramesAsFusionWithoutTheImagePlugins)
{
    sitekit::gui::ProgramStyle ours;
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QList<QImage> oursDrawn;
    for (const Box& box : boxes)
        oursDrawn.append(drawn(box, &ours));
    const QImage oursTabs = tabControlDrawn(&ours);
    // Fusion's own drawing loads the plug-ins, so ask before it draws.
    EXPECT_FALSE(imagePluginLoaded());
    for (qsizetype i = 0; i < oursDrawn.size(); ++i) {
        SCOPED_TRACE(boxes[i].what);
        EXPECT_FALSE(oursDrawn[i].isNull());
        EXPECT_EQ(oursDrawn[i], drawn(boxes[i], fusion.get()));
    }
    EXPECT_EQ(oursTabs, tabControlDrawn(fusion.get()));
}

// A tab control of three pages, as Pelmora's, with the tab widths set by
// the style sheet it had or by SetTabWidths; drawn with each page current,
// with and without the focus on its tabs.
QList<QImage> tabsDrawn(QStyle* style, bool styleSheet, QList<int>* widths = nullptr)
{
    QWidget window;
    QTabWidget* pages = addTabControl(
        window, style, QRect(5, 5, 410, 110),
        {QStringLiteral("Form setup"), QStringLiteral("Form code"), QStringLiteral("Delivery")});
    if (styleSheet)
        pages->tabBar()->setStyleSheet(
            QStringLiteral("QTabBar::tab { width: 150px; } QTabBar::tab:last { width: 96px; }"));
    else
        sitekit::gui::SetTabWidths(*pages->tabBar(), 150, 96);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    for (int tab = 0; widths && tab < pages->count(); ++tab)
        widths->append(pages->tabBar()->tabRect(tab).width());
    QList<QImage> drawn;
    for (const bool focused : {false, true}) {
        if (focused) { // by the keyboard: only then is the focus drawn
            QTest::keyClick(&window, Qt::Key_Tab);
            EXPECT_TRUE(pages->tabBar()->hasFocus());
        }
        for (int page = 0; page < pages->count(); ++page) {
            pages->setCurrentIndex(page);
            drawn.append(window.grab().toImage());
        }
    }
    return drawn;
}

TEST(ProgramStyle, GivesDesignedTabWidthsThatLookAsTheirStyleSheetDid)
{
    sitekit::gui::ProgramStyle ours;
    QList<int> widths;
    const QList<QImage> drawn = tabsDrawn(&ours, false, &widths);
    EXPECT_EQ(widths, QList<int>({150, 150, 96}));
    const QList<QImage> sheet = tabsDrawn(&ours, true);
    ASSERT_EQ(drawn.size(), 6);
    EXPECT_NE(drawn[0], drawn[3]) << "the focus on the tabs shows";
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i], sheet[i]);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return testkit::runQtTests<QApplication>(argc, argv);
}
