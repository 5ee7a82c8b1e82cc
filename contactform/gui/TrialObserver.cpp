// SPDX-License-Identifier: MIT
#include "TrialObserver.h"

#include "Main.h"

#include "contactform/trial/FormTrial.h"
#include "gui/StartObserver.h"

namespace contactform {

// Passes the start, failure and stop of the window's form trial on to the start observer, and
// hands it a way to begin a trial. The window is the context of each connection, so they end with
// it.
void TellObserverOfTrials(TForm1& window)
{
    using sitekit::gui::startObserver;
    auto& trial = window.formTrial();
    QObject::connect(&trial, &trial::FormTrial::started, &window, [&trial](const QString& address) {
        startObserver().trialStarted(address, trial.folder(), trial.serverProcess());
    });
    QObject::connect(&trial, &trial::FormTrial::failed, &window,
                     [](const QString& text) { startObserver().trialFailed(text); });
    QObject::connect(&trial, &trial::FormTrial::stopped, &window, [] { startObserver().trialStopped(); });
    // The callback holds the window by reference and must not be called after it is gone.
    startObserver().trialOffered(window, [&window] { window.TryTheFormClick(); });
}

} // namespace contactform
