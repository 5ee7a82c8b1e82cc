// SPDX-License-Identifier: MIT
#pragma once
// main() of a test program that needs Qt: one application object of the
// given kind (QCoreApplication, QGuiApplication, QApplication) for all its
// tests, set up as the program sets itself up.
//
//     int main(int argc, char** argv) { return testkit::runQtTests<QApplication>(argc, argv, SetUpApplication); }

#include <gtest/gtest.h>

namespace testkit {

template <class Application> int runQtTests(int argc, char** argv, void (*setUp)() = nullptr)
{
    Application application(argc, argv);
    if (setUp)
        setUp();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace testkit
