// SPDX-License-Identifier: MIT
#include "StartObserver.h"

namespace sitekit::gui {

namespace {

// Constant-initialised, so that an observer may be set while the program's
// statics are made, before main().
StartObserver* current = nullptr;

} // namespace

StartObserver& startObserver()
{
    static StartObserver none;
    return current ? *current : none;
}

void setStartObserver(StartObserver* observer)
{
    current = observer;
}

} // namespace sitekit::gui
