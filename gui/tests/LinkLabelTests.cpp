// SPDX-License-Identifier: MIT
// The clickable labels of both main windows driven by mouse and keyboard:
// what activates them, the focus mark, a caption too long for its place,
// and the arrow keys in a column of entries.

#include "gui/LinkLabel.h"
#include "testing/QtTests.h"

#include <QApplication>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using sitekit::gui::ClickableLabel;
using sitekit::gui::LinkLabel;

namespace {

// A window holding an edit box, then the link, as the windows place them.
class Link : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 80);
        edit = new QLineEdit(&window);
        edit->setGeometry(10, 10, 200, 22);
        link = new LinkLabel(&window);
        link->setText(QStringLiteral("Visit my website"));
        link->setGeometry(0, 50, 300, 16);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    QLineEdit* edit = nullptr;
    LinkLabel* link = nullptr;
};

TEST_F(Link, TheMouseAndTheKeysOfAButtonActivateIt)
{
    struct Case {
        const char* what;
        std::function<void(QWidget*)> act;
        int clicks;
    };
    const Case cases[] = {
        {"left click", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }, 1},
        {"right click", [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton); }, 0},
        {"press, dragged off, released",
         [](QWidget* w) {
             QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
             QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(5, 200));
         },
         0},
        {"Return", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, 1},
        {"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier); }, 1},
        {"Space", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Space); }, 1},
        {"Space held down",
         [](QWidget* w) {
             QTest::sendKeyEvent(QTest::Press, w, Qt::Key_Space, ' ', {});
             QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, {}, QStringLiteral(" "), true);
             QApplication::sendEvent(w, &repeat);
             QTest::sendKeyEvent(QTest::Release, w, Qt::Key_Space, ' ', {});
         },
         1},
        {"Ctrl+Return", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier); }, 0},
        {"a letter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        link->setFocus();
        QSignalSpy clicked(link, &ClickableLabel::clicked);
        c.act(link);
        EXPECT_EQ(clicked.count(), c.clicks);
    }
}

// Tab reaches it; the focus shows, and goes with the focus.
TEST_F(Link, TabReachesItAndItsFocusIsMarked)
{
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(link->alignment() & Qt::AlignHCenter);

    edit->setFocus();
    const QImage unmarked = link->grab().toImage();
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), link);
    const QImage marked = link->grab().toImage();
    EXPECT_NE(marked, unmarked);
    QTest::keyClick(link, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(link->grab().toImage(), unmarked);
}

TEST_F(Link, ALongCaptionIsCutShortAndShownWholeInItsTooltip)
{
    auto tooltipAfterHover = [this] {
        QToolTip::hideText(); // hides after a moment
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
        QHelpEvent hover(QEvent::ToolTip, link->rect().center(), link->mapToGlobal(link->rect().center()));
        QApplication::sendEvent(link, &hover);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(link->shownText(), link->text());
    EXPECT_EQ(tooltipAfterHover(), QString());

    const QString caption = QStringLiteral("Visit the website of a distributor whose name is far too long for this");
    link->setText(caption);
    link->resize(120, link->height());
    const QString shown = link->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(caption.startsWith(shown.chopped(1)));
    EXPECT_LE(link->fontMetrics().horizontalAdvance(shown), link->contentsRect().width());
    EXPECT_EQ(tooltipAfterHover(), caption);

    // Room enough again: no longer cut, no tooltip.
    link->resize(link->fontMetrics().horizontalAdvance(caption) + 10, link->height());
    EXPECT_EQ(link->shownText(), caption);
    EXPECT_EQ(tooltipAfterHover(), QString());
    QToolTip::hideText();
}

// Up and Down step through a column of entries and stop at its ends.
TEST(ClickableLabels, UpAndDownMoveTheFocusWithinTheirColumn)
{
    QWidget window;
    auto* column = new QWidget(&window);
    auto* layout = new QVBoxLayout(column);
    std::vector<ClickableLabel*> entries;
    for (const char* caption : {"One", "Two", "Three"}) {
        entries.push_back(new ClickableLabel(column));
        entries.back()->setText(QString::fromLatin1(caption));
        layout->addWidget(entries.back());
    }
    auto* hidden = new ClickableLabel(column); // not shown: skipped by Tab, and by the arrows
    hidden->hide();
    auto* after = new QPushButton(QStringLiteral("After"), &window);
    after->move(0, 200);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    entries[0]->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), entries[0]);
    for (ClickableLabel* next : {entries[1], entries[2], entries[2]}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->text().toStdString();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), entries[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
}

struct CaptionCase {
    QFont font;
    QSize size;
    Qt::Alignment alignment;
};

// The fonts, heights and alignments the windows use, odd spare heights among
// them, for a caption with accents and descenders.
std::vector<CaptionCase> captionCases()
{
    QFont liberation11(QStringLiteral("Liberation Sans"));
    liberation11.setPixelSize(11);
    QFont liberation13 = liberation11;
    liberation13.setPixelSize(13);
    return {
        {QFont(QStringLiteral("Sans Serif"), 8), {410, 20}, Qt::AlignCenter},
        {QFont(QStringLiteral("Sans Serif"), 8), {300, 17}, Qt::AlignCenter},
        {liberation11, {537, 13}, Qt::AlignCenter},
        {liberation13, {140, 16}, Qt::AlignLeft | Qt::AlignVCenter},
        {liberation13, {140, 17}, Qt::AlignLeft | Qt::AlignVCenter},
        {liberation13, {140, 12}, Qt::AlignLeft | Qt::AlignVCenter},
        {QFont(QStringLiteral("DejaVu Sans"), 9), {200, 19}, Qt::AlignRight | Qt::AlignBottom},
        {QFont(QStringLiteral("DejaVu Sans"), 9), {200, 19}, Qt::AlignLeft | Qt::AlignTop},
    };
}

const QString accentedCaption = QStringLiteral("\u00c9t\u00e9 gjy \u00c5 & co");

std::string describe(const CaptionCase& c)
{
    return QStringLiteral("%1 %2 px, %3 x %4, alignment %5")
        .arg(QFontInfo(c.font).family())
        .arg(QFontInfo(c.font).pixelSize())
        .arg(c.size.width())
        .arg(c.size.height())
        .arg(int(c.alignment))
        .toStdString();
}

QImage captionDrawn(QLabel& label, const CaptionCase& c)
{
    label.setFocusPolicy(Qt::StrongFocus);
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(c.alignment);
    label.setText(accentedCaption);
    label.setGeometry(QRect(QPoint(0, 0), c.size));
    return label.grab().toImage();
}

// Without the focus mark and uncut, a caption looks exactly as QLabel draws
// the caption of a label that takes the focus.
TEST(ClickableLabels, AnUnmarkedCaptionLooksAsQLabelDrawsIt)
{
    for (const auto& c : captionCases()) {
        SCOPED_TRACE(describe(c));
        QWidget window;
        window.setFont(c.font);
        QLabel reference(&window);
        ClickableLabel entry(&window);
        EXPECT_EQ(captionDrawn(entry, c), captionDrawn(reference, c));
    }
}

// The focus mark is an underline and nothing else: the marked caption is
// the unmarked one in an underlined font, not a pixel higher or lower. In a
// room lower than its line, where that underline would be cut off, the mark
// is drawn as QStyle places an item's text.
TEST(ClickableLabels, TheFocusMarkUnderlinesTheCaptionWhereItStands)
{
    for (const auto& c : captionCases()) {
        SCOPED_TRACE(describe(c));
        QWidget window;
        window.setFont(c.font);
        window.resize(c.size + QSize(0, 2 * c.size.height()));
        auto* focused = new ClickableLabel(&window);
        auto* underlined = new ClickableLabel(&window);
        QFont underlinedFont = c.font;
        underlinedFont.setUnderline(true);
        underlined->setFont(underlinedFont);
        captionDrawn(*underlined, c);
        captionDrawn(*focused, c);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        focused->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(focused->hasFocus());
        const QImage marked = focused->grab().toImage();
        if (QFontMetrics(c.font).height() <= c.size.height()) {
            EXPECT_EQ(marked, underlined->grab().toImage());
        }
        focused->clearFocus();
        EXPECT_NE(marked, focused->grab().toImage());
    }
}

// A caption is cut short exactly when QFontMetrics::elidedText cuts it: at
// the boundary, a caption as wide as its room is drawn whole and in one pixel
// less it is cut. Its trailing spaces count, the overhang of its last glyph
// does not, and a single character is never cut.
TEST(ClickableLabels, ACaptionIsCutJustWhenItIsWiderThanItsRoom)
{
    struct Case {
        const char* family;
        int pixels;
        bool italic;
        const char* caption;
    };
    const Case cases[] = {
        {"Liberation Sans", 12, false, "Link"}, // exactly 22 pixels wide
        {"Liberation Sans", 13, false, "Visit my website"},
        {"Liberation Sans", 13, false, "Two spaces  "},
        {"Liberation Sans", 13, true, "Self"}, // the f reaches a pixel beyond its advance
        {"DejaVu Sans", 9, false, "W"},
    };
    for (const auto& c : cases) {
        QFont font(QString::fromLatin1(c.family));
        font.setPixelSize(c.pixels);
        font.setItalic(c.italic);
        const QString caption = QString::fromLatin1(c.caption);
        const qreal advance = QFontMetricsF(font).horizontalAdvance(caption);
        for (int room : {int(std::floor(advance)) - 1, int(std::floor(advance)), int(std::ceil(advance)),
                         int(std::ceil(advance)) + 1}) {
            SCOPED_TRACE(
                QStringLiteral("'%1', %2 pixels wide, in %3").arg(caption).arg(advance).arg(room).toStdString());
            auto drawn = [&](QLabel& label) {
                label.setFocusPolicy(Qt::StrongFocus);
                label.setTextFormat(Qt::PlainText);
                label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                label.setText(caption);
                label.setGeometry(0, 0, room, 17);
                return label.grab().toImage();
            };
            QWidget window;
            window.setFont(font);
            QLabel whole(&window); // draws the caption whole, clipped at the edge
            ClickableLabel entry(&window);
            const bool uncut = entry.fontMetrics().elidedText(caption, Qt::ElideRight, room) == caption;
            EXPECT_EQ(drawn(entry) == drawn(whole), uncut);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    return testkit::runQtTests<QApplication>(argc, argv);
}
