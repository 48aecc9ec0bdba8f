// Tally, the activator publication, input triggers and title countdowns:
// the places where the tick, the transitions and the overlay channels hand
// over to them. They come with the functions that switch and trigger; until
// then they have nothing to act on and do nothing.
#include "engine/engine.h"

namespace kvn {

void Engine::computeTally() {}

void Engine::publishActs() {}

void Engine::fireTriggers(const std::string&, const std::string&) {}

void Engine::checkPlaybackTriggers(const std::string&) {}

void Engine::checkCountdown(const std::string&, double) {}

void Engine::checkAudioTriggers(const std::string&, float) {}

}  // namespace kvn
