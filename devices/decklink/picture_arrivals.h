#pragma once
// When each DeckLink input's latest picture arrived, for the genlock stamp
// of the DeckLink outputs. Any thread; one mutex of its own.
#include <optional>
#include <string>

namespace kvn::decklink {

// Capture thread: the input's latest picture came at `ms` on the steady clock.
void notePictureArrival(const std::string& inputId, double ms);
// The last noted arrival of the input, if any.
std::optional<double> pictureArrival(const std::string& inputId);

}  // namespace kvn::decklink
