// SPDX-License-Identifier: MIT
// No caption is cut off at this machine's fonts, and no control sticks out
// of the window or the box that holds it.

#include "PelmoraWindows.h"

#include "contactform/gui/MailServerDialog.h"
#include "gui/ProgramStyle.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

using namespace contactform;
using namespace contactform::testing;

namespace {

// Parts that Qt adds itself, such as the tab bar's scroll buttons.
bool isQtsOwn(const QWidget* w)
{
    // Starts at the widget itself and climbs, since the parts inside such a helper need not carry
    // the prefix themselves.
    for (; w; w = w->parentWidget())
        if (w->objectName().startsWith(QLatin1String("qt_")))
            return true;
    return false;
}

void expectCaptionsFit(QWidget* window)
{
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const std::string name = w->objectName().toStdString();
        if (name.empty() || isQtsOwn(w))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            if (label->wordWrap())
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
            else
                EXPECT_LE(label->sizeHint().width(), label->width()) << name;
            EXPECT_LE(label->fontMetrics().height(), label->height()) << name;
        } else if (auto* push = qobject_cast<QPushButton*>(w); push && push->parentWidget()->layout()) {
            // Placed by a layout: at least the size the style asks for its caption.
            EXPECT_LE(push->sizeHint().width(), push->width()) << name;
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            // sizeHint asks for a minimum width that has nothing to do with the caption.
            const int margin = push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push);
            const int icon = push->icon().isNull() ? 0 : push->iconSize().width() + 4;
            EXPECT_LE(push->fontMetrics().horizontalAdvance(testkit::shownCaption(push->text())) + icon + 2 * margin,
                      push->width())
                << name;
            EXPECT_LE(push->fontMetrics().height(), push->height()) << name;
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            EXPECT_LE(button->sizeHint().width(), button->width()) << name;
            EXPECT_LE(button->fontMetrics().height(), button->height()) << name;
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            EXPECT_LE(combo->sizeHint().width(), combo->width()) << name; // its longest entry fits
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                                             box);
            EXPECT_LE(title.right(), box->width()) << name;
            EXPECT_LE(box->fontMetrics().horizontalAdvance(box->title()), title.width()) << name;
        }
        if (QWidget* parent = w->parentWidget(); parent && !w->isWindow()) {
            EXPECT_TRUE(parent->rect().contains(w->geometry()))
                << name << " sticks out of " << parent->objectName().toStdString();
        }
    }
}

} // namespace

using Layout = PelmoraWindows;

TEST_F(Layout, EveryCaptionFitsItsControl)
{
    auto* pages = in1<QTabWidget>("PageControl1");
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_LE(pages->fontMetrics().horizontalAdvance(testkit::shownCaption(pages->tabText(i))) + 8,
                  pages->tabBar()->tabRect(i).width());
    showPage("TabSheet1");
    expectCaptionsFit(&form1);
    showPage("TabSheet2");
    expectCaptionsFit(&form1);
    showPage("TabSheet3");
    expectCaptionsFit(&form1);
    // All three tabs show at once, without the bar's scroll buttons.
    EXPECT_LE(pages->tabBar()->tabRect(pages->count() - 1).right(), pages->width());
    for (auto* scroll : pages->tabBar()->findChildren<QWidget*>())
        EXPECT_FALSE(scroll->isVisible()) << scroll->objectName().toStdString();
    form2->show();
    expectCaptionsFit(form2);
}

// At larger desktop fonts, with the warning shown, the dialog's notes wrap
// whole (the dialog grows, widens where the screen is not high enough, and
// scrolls what the screen cannot hold);
// the warning stands out 4.5:1 on light and on dark windows.
TEST_F(Layout, TheMailServerDialogsNotesWrapWholeAndItsWarningStandsOut)
{
    showPage("TabSheet3");
    click1("MailServerButton");
    QDialog* dialog = form1.mailServerDialog();
    ASSERT_NE(dialog, nullptr);
    auto* warning = dialog->findChild<QLabel*>("LabelPlainWarning");
    dialog->findChild<QComboBox*>("ComboSecurity")->setCurrentIndex(2); // none: the warning shows
    ASSERT_TRUE(warning->isVisible());
    for (int points : {8, 11, 14, 20}) {
        SCOPED_TRACE(points);
        QFont font = dialog->font();
        font.setPointSize(points);
        dialog->setFont(font);
        QApplication::processEvents();
        expectCaptionsFit(dialog);
    }
    for (const QColor window :
         {QColor(0xef, 0xef, 0xef), QColor(0x2b, 0x2b, 0x2b), QColor(Qt::white), QColor(Qt::black)}) {
        dialog->setPalette(QPalette(window));
        EXPECT_GE(sitekit::gui::ContrastRatio(warning->palette().color(QPalette::WindowText), window), 4.5)
            << window.name().toStdString();
    }
    dialog->reject();
}
