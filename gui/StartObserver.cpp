// SPDX-License-Identifier: MIT
#include "StartObserver.h"

namespace sitekit::gui {

namespace {

// Constant-initialised, so that an observer may be set while the program's
// statics are made, before main().
StartObserver* current = nullptr;

} // namespace

void StartObserver::mainWindowMade(QWidget&, const MainWindowView&) {}

void StartObserver::mainWindowShown(QWidget&) {}

void StartObserver::trialOffered(QWidget&, std::function<void()>) {}

void StartObserver::trialStarted(const QString&, const QString&, int) {}

void StartObserver::trialFailed(const QString&) {}

void StartObserver::trialMailListed(QWidget&, const QString&, const QString&, int) {}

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
