#pragma once
// The fixed vocabularies of the title designer and editor, in the order
// they are shown; constant after start-up.
#include <string>
#include <utility>
#include <vector>

namespace kvn::titles {

extern const std::vector<std::string> animationNames;    // "None", "Fade", "Fly", "Zoom", "Wipe"
extern const std::vector<std::string> fontFamilies;
extern const std::vector<std::string> fontWeightValues;  // "100" … "900"
extern const std::vector<std::string> clockFormats;      // duration formats of the countdown
extern const std::vector<int> fontSizes;
extern const std::vector<std::string> fontStyles;        // "Normal", "Oblique", "Italic"
extern const std::vector<std::pair<std::string, int>> fontWeights;
// {label, placeholder}: placeholders a title text carries literally.
extern const std::vector<std::pair<std::string, std::string>> dateTimePresets;

}  // namespace kvn::titles
