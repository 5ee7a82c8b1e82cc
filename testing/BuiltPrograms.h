// SPDX-License-Identifier: MIT
#pragma once
// The programs of this build, for tests that start them. A test names the
// programs it starts (PROGRAMS of add_project_test), so that they are built
// before it; the paths come from the build, nothing is searched for.

#include "testing/Processes.h"

#include <QStringList>

namespace testkit {

namespace built {
const char* pelmora();
const char* ombrisk();
const char* pelmoraCli();
const char* ombriskCli();
const char* exebrand();
// The small program that runs the start-up protocol (exestore/store/tests).
const char* swapdemo();
} // namespace built

// The distributor's branding tool, run to its end.
ProcessResult exebrand(const QStringList& arguments);

} // namespace testkit
