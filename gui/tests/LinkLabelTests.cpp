// SPDX-License-Identifier: MIT
// The clickable labels of both main windows driven by mouse and keyboard:
// what activates them, the focus mark, a caption too long for its place,
// the link's colour, and the arrow keys in a column of entries.

#include "gui/LinkLabel.h"
#include "testing/QtTests.h"

#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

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
        if (!QToolTip::isVisible())
            return QString();
        // What the tooltip's label shows: it reads markup as a QLabel does.
        const QString text = QToolTip::text();
        if (!Qt::mightBeRichText(text))
            return text;
        QTextDocument shown;
        shown.setHtml(text);
        return shown.toPlainText();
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

    // A caption from outside (a distributor's branding) holding markup is
    // shown as written, not rendered.
    for (const QString& markup : {QStringLiteral("<b>x</b> and a caption long enough to be cut short here"),
                                  QStringLiteral("<img src=\"x\"> &amp; a caption long enough to be cut short")}) {
        link->setText(markup);
        ASSERT_NE(link->shownText(), markup);
        EXPECT_EQ(tooltipAfterHover(), markup) << markup.toStdString();
    }
    link->setText(caption);

    // Room enough again: no longer cut, no tooltip.
    link->resize(link->fontMetrics().horizontalAdvance(caption) + 10, link->height());
    EXPECT_EQ(link->shownText(), caption);
    EXPECT_EQ(tooltipAfterHover(), QString());
    QToolTip::hideText();
}

// The colours of the caption's pixels.
QSet<QRgb> coloursOf(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) | 0xff000000);
    return colours;
}

// The link takes its colour from the palette's link role, as every other
// control follows the palette: blue on a light one, and on a dark desktop
// theme the light blue that theme gives, not blue on near-black.
TEST_F(Link, ItsCaptionIsInThePalettesLinkColour)
{
    EXPECT_EQ(link->palette().color(QPalette::Link), QColor(Qt::blue));
    EXPECT_TRUE(coloursOf(link->grab().toImage()).contains(QColor(Qt::blue).rgb()));

    QPalette dark = window.palette();
    dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    const QColor darkLink(0x8a, 0xb4, 0xf8);
    dark.setColor(QPalette::Link, darkLink);
    window.setPalette(dark);
    const QSet<QRgb> shown = coloursOf(link->grab().toImage());
    EXPECT_TRUE(shown.contains(darkLink.rgb()));
    EXPECT_FALSE(shown.contains(QColor(Qt::blue).rgb()));
    EXPECT_FALSE(shown.contains(QColor(0xee, 0xee, 0xee).rgb()));
}

// A caption is plain text: an '&' is shown as written and gives the link
// no keyboard shortcut.
TEST_F(Link, AnAmpersandIsNoShortcut)
{
    link->setText(QStringLiteral("Tom &Jerry"));
    EXPECT_TRUE(link->shortcut().isEmpty());
    QSignalSpy clicked(link, &ClickableLabel::clicked);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_J, Qt::AltModifier);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(link->shownText(), QStringLiteral("Tom &Jerry"));
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("Tom &Jerry"));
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
    // The other arrows, and Up and Down with a modifier, leave the focus alone.
    for (const auto& [key, modifiers] :
         std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_Left, {}},
                                                                {Qt::Key_Right, {}},
                                                                {Qt::Key_Down, Qt::ControlModifier},
                                                                {Qt::Key_Up, Qt::ShiftModifier}}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        EXPECT_EQ(QApplication::focusWidget(), entries[1]) << key;
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
}

struct CaptionCase {
    QFont font;
    QSize size;
    Qt::Alignment alignment;
};

// The fonts, heights and alignments the windows use (every caption's line
// fits its height), odd spare heights among them, for a caption with accents and descenders.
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

QImage captionDrawn(ClickableLabel& label, const CaptionCase& c)
{
    label.setAlignment(c.alignment);
    label.setText(accentedCaption);
    label.setGeometry(QRect(QPoint(0, 0), c.size));
    return label.grab().toImage();
}

// The focus mark is an underline and nothing else: the marked caption is
// the unmarked one in an underlined font, not a pixel higher or lower.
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
        EXPECT_EQ(marked, underlined->grab().toImage());
        focused->clearFocus();
        EXPECT_NE(marked, focused->grab().toImage());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return testkit::runQtTests<QApplication>(argc, argv);
}
