// SPDX-License-Identifier: MIT
#pragma once
// Both windows of Pelmora as the program creates them, a scripted dialog
// service, a temporary folder, and the moves of a user.

#include "contactform/gui/Main.h"
#include "contactform/gui/RecipientListWindow.h"

#include "gui/Dialogs.h"
#include "testing/Files.h"
#include "testing/WindowChecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>

namespace contactform::testing {

class PelmoraWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        form2 = &form1.listWindow();
        form1.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));
    }

    template <class W = QWidget> W* in1(const char* name)
    {
        auto* w = form1.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    template <class W = QWidget> W* in2(const char* name)
    {
        auto* w = form2->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    static void click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        // Near the left edge: check boxes and radio buttons only take clicks
        // on their indicator and caption.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(qMin(w->width() / 2, 12), w->height() / 2));
    }
    void click1(const char* name) { click(in1(name)); }
    void click2(const char* name) { click(in2(name)); }

    // Clicks the tab of the page, as a user switches pages.
    void showPage(const char* pageName)
    {
        auto* pages = in1<QTabWidget>("PageControl1");
        const int index = pages->indexOf(in1(pageName));
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(pages->currentIndex(), index);
    }
    QString currentPage() { return in1<QTabWidget>("PageControl1")->currentWidget()->objectName(); }

    // Replaces the text of an edit box by typing.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    QString memoText() { return in1<QPlainTextEdit>("Memo1")->toPlainText(); }

    // Build from the setup page, the save dialog answered with `typed`.
    void build(std::optional<QString> typed)
    {
        dialogs.nextSaveFileName(std::move(typed));
        showPage("TabSheet1");
        click1("SpeedButton2");
    }

    // Add through the list window's two input boxes.
    void addRecipient(const QString& name, const QString& address)
    {
        dialogs.nextText(name);
        dialogs.nextText(address);
        click2("SpeedButton1");
    }

    // Selects List mode, opens the list window, adds the entries and closes it.
    void useList(const std::vector<RecipientEntry>& entries)
    {
        showPage("TabSheet1");
        click1("RadioButton2");
        click1("SpeedButton1");
        for (const auto& e : entries)
            addRecipient(QString::fromStdString(e.Name), QString::fromStdString(e.Address));
        click2("SpeedButton3");
    }

    static std::string readFile(const QString& file) { return testkit::readFile(file.toStdString()); }

    QTemporaryDir dir;
    sitekit::gui::dialogs::testing::Script dialogs;
    TForm1 form1;
    TForm2* form2 = nullptr;
};

} // namespace contactform::testing
