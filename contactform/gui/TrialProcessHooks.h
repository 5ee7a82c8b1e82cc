// SPDX-License-Identifier: MIT
#pragma once
// Process-test hooks of "Try the form", driven by the environment; without it
// they do nothing. They let a test drive the real program without a display.
//   SITEKIT_TRY_FORM=1             presses "Try the form" once the event loop runs
//   SITEKIT_TRIAL_REPORT=<file>    appends one JSON line per event:
//                                  {"event":"started","address","folder","server"},
//                                  {"event":"mail","to","subject"} as the window lists it,
//                                  {"event":"failed","text"}, {"event":"stopped"}
//   SITEKIT_TRIAL_CLOSE_AFTER=<n>  closes "Mails sent by the form" once it lists n mails

namespace contactform {

class TForm1;

void InstallTrialProcessHooks(TForm1& window);

} // namespace contactform
