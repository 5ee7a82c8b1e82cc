// The programs' style draws group boxes pixel for pixel as Fusion does, and
// without loading Qt's image-format plug-ins.

#include "exestore/gui/ProgramStyle.h"
#include "testing/QtTests.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One group box to draw in both styles; what names the case in a failure message.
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
};

// Grabs the box with a margin of 10 pixels on each side, so a 14 by 14 box gives a 34 by 34
// window. The style is set on the box too, because a child does not inherit its parent's style;
// the caller keeps ownership of it.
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

// Linux lists each library mapped into the process here, with its path, so a loaded plug-in shows
// by its folder.
bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

TEST(ProgramStyle, DrawsGroupBoxesAsFusionWithoutTheImagePlugins)
{
    exestore::gui::ProgramStyle ours;
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QList<QImage> oursDrawn;
    for (const Box& box : boxes)
        oursDrawn.append(drawn(box, &ours));
    // Fusion's own drawing loads them, so ask before it draws.
    EXPECT_FALSE(imagePluginLoaded());
    for (qsizetype i = 0; i < oursDrawn.size(); ++i) {
        SCOPED_TRACE(boxes[i].what);
        // Two null images compare equal, so without this check a failed grab in both styles would
        // pass.
        EXPECT_FALSE(oursDrawn[i].isNull());
        EXPECT_EQ(oursDrawn[i], drawn(boxes[i], fusion.get()));
    }
}

} // namespace

int main(int argc, char** argv)
{
    return testkit::runQtTests<QApplication>(argc, argv);
}
