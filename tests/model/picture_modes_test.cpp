/*
 * Checks how setting texts are turned into the picture aspect and deinterlace modes, including
 * texts that match no mode.
 */
#include "model/picture_modes.h"

#include <gtest/gtest.h>

namespace kvn {

// The settings' and inputs' texts the renderer chooses by; any other text
// keeps the fallback it always had.
TEST(PictureModes, TextsReadAsTheirModes)
{
    // Matching is case-sensitive, so "widescreen" falls back to Source just as the unknown "4:3"
    // does.
    const std::pair<const char*, PictureAspect> aspects[] = {
        {"Normal", PictureAspect::Normal},         {"Widescreen", PictureAspect::Widescreen},
        {"Anamorphic", PictureAspect::Anamorphic}, {"Source", PictureAspect::Source},
        {"widescreen", PictureAspect::Source},     {"4:3", PictureAspect::Source},
    };
    for (const auto& [text, aspect] : aspects)
        EXPECT_EQ(pictureAspectOf(text), aspect) << text;

    // The fallback is MotionAdaptive, not None: both "none" in lower case and an empty text switch
    // deinterlacing on.
    const std::pair<const char*, DeinterlaceMode> modes[] = {
        {"None", DeinterlaceMode::None},
        {"Blend", DeinterlaceMode::Blend},
        {"Discard", DeinterlaceMode::Discard},
        {"Motion Adaptive", DeinterlaceMode::MotionAdaptive},
        {"none", DeinterlaceMode::MotionAdaptive},
        {"", DeinterlaceMode::MotionAdaptive},
    };
    for (const auto& [text, mode] : modes)
        EXPECT_EQ(deinterlaceModeOf(text), mode) << text;
}

}  // namespace kvn
