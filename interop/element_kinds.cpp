/*
 * Finds the ElementPart of a Type text by scanning a constant table, and gives None for a type
 * without a row.
 */
#include "interop/element_kinds.h"

namespace kvn::vmixio {

namespace {

struct Row {
    std::string_view type;
    ElementPart part;
};
// Each type appears once, so the order of the rows does not matter. Type and enumerator may differ
// in name: "PowerPoint" is Deck and "AudioInput" is AudioDevice.
constexpr Row kRows[] = {
    {"List", ElementPart::List},
    {"Photos", ElementPart::Photos},
    {"PowerPoint", ElementPart::Deck},
    {"PDF", ElementPart::Pdf},
    {"Title", ElementPart::Title},
    {"VirtualSet", ElementPart::VirtualSet},
    {"ImageSequence", ElementPart::ImageSequence},
    {"Replay", ElementPart::Replay},
    {"Colour", ElementPart::Colour},
    {"ColourBars", ElementPart::ColourBars},
    {"TestSignal", ElementPart::TestSignal},
    {"Mix", ElementPart::Mix},
    {"Output", ElementPart::Output},
    {"Preview", ElementPart::Preview},
    {"Blank", ElementPart::Blank},
    {"Camera", ElementPart::Camera},
    {"DeckLink", ElementPart::DeckLink},
    {"Desktop", ElementPart::Desktop},
    {"AudioInput", ElementPart::AudioDevice},
    {"VideoDelay", ElementPart::VideoDelay},
    {"Stream", ElementPart::Stream},
    {"NDI", ElementPart::Ndi},
    {"OMT", ElementPart::Omt},
    {"Browser", ElementPart::Browser},
    {"VideoCall", ElementPart::VideoCall},
};

}  // namespace

ElementPart elementPart(std::string_view type)
{
    // The comparison is exact and case-sensitive: "NDI" finds its row, "ndi" gives None.
    for (const Row& row : kRows)
        if (row.type == type)
            return row.part;
    return ElementPart::None;
}

}  // namespace kvn::vmixio
