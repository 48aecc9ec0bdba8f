#pragma once
// A Zoom input's own options in its params ("participant", "data",
// "resolution", "audio", "language") as the submenus of its context menu
// show and set them: built afresh when the menu opens, each choice one
// store patch. GUI thread.
#include <string>
#include <vector>

class QMenu;

namespace kvn::zoom {

void participantMenu(QMenu* menu, const std::string& inputKey);  // "Participant Source"
void videoTypeMenu(QMenu* menu, const std::string& inputKey);    // "Video Type"
void resolutionMenu(QMenu* menu, const std::string& inputKey);   // "Max Participant Resolution"
void audioMenu(QMenu* menu, const std::string& inputKey);        // "Audio Source", with "Language"

// The participants to choose from: the meeting's, without the program
// itself, each name once, in the meeting's order.
std::vector<std::string> participantChoices();

}  // namespace kvn::zoom
