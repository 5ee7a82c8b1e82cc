// SPDX-License-Identifier: MIT
#pragma once
// Tells the process's observer (gui/StartObserver.h) of the window's trials
// of the form: that the window can try it, and when a trial starts, fails or
// stops. The mails window tells it of each mail it lists.

namespace contactform {

class TForm1;

void TellObserverOfTrials(TForm1& window);

} // namespace contactform
