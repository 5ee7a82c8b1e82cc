// SPDX-License-Identifier: MIT
// The trial's timers and folder watcher need an event loop, no window system.

#include "testing/QtTests.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    return testkit::runQtTests<QCoreApplication>(argc, argv);
}
