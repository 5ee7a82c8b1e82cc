// SPDX-License-Identifier: MIT
#pragma once
// What the start of a program and its windows tell an observer: the
// application made, the main window made and shown, and Pelmora's trials of
// the form. The shipped programs have no observer (every call does nothing).
// The test build links twins of the two programs with the process tests'
// observer (testing/hooks/, CMake option SITEKIT_TEST_HOOKS), which the
// tests drive through the environment; see docs/maintainers.md.

#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class QWidget;

namespace sitekit::gui {

// What a main window shows that an observer may want to see; each program
// names its own controls, null where it has none. Valid while the window lives.
struct MainWindowView {
    QString linkAddress;
    const QAbstractButton* link = nullptr;
    const QLabel* heading = nullptr;
    const QLabel* banner = nullptr;
    // Makes now every page the window otherwise makes when it is first
    // shown; empty where all are made with the window.
    std::function<void()> makeEveryPage;
};

class StartObserver {
public:
    virtual ~StartObserver() = default;

    // The application object exists; the start-up protocol runs next.
    virtual void applicationMade() {}
    // The program's main window has been made; it is shown next.
    virtual void mainWindowMade(QWidget& /*window*/, const MainWindowView& /*view*/) {}
    // The main window has been shown; the event loop runs next.
    virtual void mainWindowShown(QWidget& /*window*/) {}

    // Pelmora: the main window can try the form; `tryTheForm` does what
    // pressing "Try the form" does, while `window` lives.
    virtual void trialOffered(QWidget& /*window*/, std::function<void()> /*tryTheForm*/) {}
    // A trial of the form runs at `address`, from `folder`, served by the
    // process `server`.
    virtual void trialStarted(const QString& /*address*/, const QString& /*folder*/, int /*server*/) {}
    virtual void trialFailed(const QString& /*text*/) {}
    virtual void trialStopped() {}
    // "Mails sent by the form", `window`, lists a mail; it lists `n` now.
    virtual void trialMailListed(QWidget& /*window*/, const QString& /*to*/, const QString& /*subject*/, int /*n*/) {}
};

// The observer of this process: one that does nothing unless another is set.
StartObserver& startObserver();
// Sets the observer, for the rest of the process; it must outlive every
// call. Nullptr restores the one that does nothing.
void setStartObserver(StartObserver* observer);

} // namespace sitekit::gui
