// SPDX-License-Identifier: MIT
// Widget tests need one QApplication, set up as the program sets it up.

#include "contactform/gui/Program.h"
#include "testing/QtTests.h"

#include <QApplication>

int main(int argc, char** argv)
{
    return testkit::runQtTests<QApplication>(argc, argv, contactform::SetUpApplication);
}
