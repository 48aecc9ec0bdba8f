#pragma once
// How pictures are shaped and deinterlaced: the settings' and inputs' texts
// read once into the values the renderer chooses among. The records keep
// their texts.
#include <string_view>

namespace kvn {

// An input's "aspect", or the display's.
enum class PictureAspect {
    Source,      // the picture's own shape (an input) or the frame's (the display)
    Normal,      // 4:3
    Widescreen,  // 16:9
    Anamorphic,  // an input stretched to the whole frame
};

// "Normal", "Widescreen", "Anamorphic"; any other text ("Source") Source.
PictureAspect pictureAspectOf(std::string_view text);

// A decoder setting's deinterlacing ("deintCamera", "deintVideo").
enum class DeinterlaceMode { None, Blend, Discard, MotionAdaptive };

// "None", "Blend", "Discard"; any other text ("Motion Adaptive") MotionAdaptive.
DeinterlaceMode deinterlaceModeOf(std::string_view text);

}  // namespace kvn
