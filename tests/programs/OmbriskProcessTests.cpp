// SPDX-License-Identifier: MIT
// The real ombrisk executable as a user starts it: it comes up, builds both
// windows and stays in its event loop instead of ending or crashing on the way.

#include "testing/BuiltPrograms.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(OmbriskExecutable, StartsAndWaitsForTheUser)
{
    int argc = 1;
    char name[] = "ombrisk_process_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QTemporaryDir home;
    QProcess ombrisk;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("BROWSER", "/bin/true");
    ombrisk.setProcessEnvironment(env);
    ombrisk.setWorkingDirectory(home.path());
    ombrisk.start(testkit::built::ombrisk(), {});
    ASSERT_TRUE(ombrisk.waitForStarted(5000)) << ombrisk.errorString().toStdString();

    // Still running after a while: the windows were made and the event loop runs.
    EXPECT_FALSE(ombrisk.waitForFinished(2000))
        << "ended with status " << ombrisk.exitCode() << ": " << ombrisk.readAllStandardError().toStdString();

    ombrisk.kill();
    ombrisk.waitForFinished(5000);
}

} // namespace
