/*
 * Turns setting texts into enum values by searching small tables for an exact, case-sensitive
 * match.
 */
#include "model/picture_modes.h"

namespace kvn {

namespace {

struct AspectName {
    PictureAspect aspect;
    std::string_view text;
};
// Source has no row because it is the answer for text the table lacks: "normal" gives Source.
constexpr AspectName kAspectNames[] = {
    {PictureAspect::Normal, "Normal"},
    {PictureAspect::Widescreen, "Widescreen"},
    {PictureAspect::Anamorphic, "Anamorphic"},
};

struct DeinterlaceName {
    DeinterlaceMode mode;
    std::string_view text;
};
constexpr DeinterlaceName kDeinterlaceNames[] = {
    {DeinterlaceMode::None, "None"},
    {DeinterlaceMode::Blend, "Blend"},
    {DeinterlaceMode::Discard, "Discard"},
};

}  // namespace

PictureAspect pictureAspectOf(std::string_view text)
{
    for (const AspectName& name : kAspectNames)
        if (text == name.text)
            return name.aspect;
    return PictureAspect::Source;
}

DeinterlaceMode deinterlaceModeOf(std::string_view text)
{
    for (const DeinterlaceName& name : kDeinterlaceNames)
        if (text == name.text)
            return name.mode;
    // A new mode needs a row in the table, or its text ends here.
    return DeinterlaceMode::MotionAdaptive;
}

}  // namespace kvn
