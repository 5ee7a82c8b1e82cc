// SPDX-License-Identifier: MIT
#pragma once
// A main window created on a branded copy of a built program: the copy is
// the running executable (fake services), dialogs are scripted, the browser
// is recorded.

#include "testing/BrandedPrograms.h"

#include "gui/Dialogs.h"
#include "platform/testing/FakeServices.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace exestore::testing {

// The caption as the window system gets it, after Qt's own reading of "[*]".
inline QString shownTitle(QWidget* window)
{
    window->winId();
    return window->windowHandle()->title();
}

template <class Window> class BrandedWindowTest : public ::testing::Test {
protected:
    // builtProgram: the program whose copy runs; name: the copy's file name.
    BrandedWindowTest(std::string builtProgram, const char* name)
        : builtProgram_(std::move(builtProgram))
        , exe(path(name))
    {
        fake.onExecutablePath = [this] { return exe; };
        OwnImage().clear();
    }
    ~BrandedWindowTest() override
    {
        form.reset();
        OwnImage().clear();
    }

    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    // The built program with the bytes appended, as the running executable.
    void install(const Bytes& tail) { testkit::installFile(exe, readFile(builtProgram_) + tail); }

    // Creates the window afresh (FormCreate reads the executable again) and shows it.
    Window& open()
    {
        OwnImage().clear();
        form = std::make_unique<Window>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents(); // queued boxes come up now
        return *form;
    }

    // A banner section that holds no picture: the window comes up all the
    // same, without banner, and one error box says why.
    void expectBrokenBannerReported(const Bytes& sectionData)
    {
        install(bannerSection(sectionData) + MakeTrailer({"Still Branded"}));
        open();
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].title, "Still Branded");
        EXPECT_TRUE(dialogs.boxes[0].text.startsWith(
            "The banner stored in this program cannot be shown, so the program runs without it. JPEG error"))
            << dialogs.boxes[0].text.toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->windowTitle(), "Still Branded");
        EXPECT_TRUE(child<QLabel>("imgSBIMG")->pixmap().isNull());
    }

    template <class W = QWidget> W* child(const char* name)
    {
        auto* w = form->template findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

private:
    std::string builtProgram_;

protected:
    QTemporaryDir dir;
    std::string exe;
    platform::testing::FakeServices fake;
    sitekit::gui::dialogs::testing::Script dialogs;
    std::unique_ptr<Window> form;
};

} // namespace exestore::testing
