#pragma once
// A script's answers to modal windows, given as soon as the window is up:
// an answer goes to the first modal window shown after it was armed that
// has its button, once every deferred step due before it (a later(), a
// when(), a capture) has run; at its deadline it goes to whichever modal
// window is up then, as a timed answer would. GUI thread only.
#include <QString>
#include <functional>

namespace kvn::harness {

// Arms `answer` (it answers the active modal window) for `button`, due in `ms`.
void armModalAnswer(const QString& button, int ms, std::function<void()> answer);

// The answers armed and not given yet: a script waits for its windows'
// answers on it rather than on their deadlines.
int pendingModalAnswers();

// A deferred step due in `ms`: answers due after it wait until it is
// released. The ticket releases it; releasing twice is harmless.
int holdModalAnswers(int ms);
void releaseModalHold(int ticket);

}  // namespace kvn::harness
