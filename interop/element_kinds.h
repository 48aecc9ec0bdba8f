#pragma once
// The part of a vendor Input element that is particular to one of our kinds,
// beyond its Type code: one row a kind, so that the readers and writers ask
// the row instead of comparing type names.
#include <string_view>

namespace kvn::vmixio {

enum class ElementPart {
    None,
    List,           // the Videos list of a play list
    Photos,         // a folder of pictures stepped as slides
    Deck,           // the slides of a PowerPoint deck
    Pdf,            // the pages of a PDF
    Title,          // a title file or template with its fields
    VirtualSet,     // the set's file
    ImageSequence,  // the sequence's folder and frame rate
    Replay,         // the replay folder with its replay2.xml
    Colour,         // an ARGB colour
    ColourBars,     // a Colour element with its ColourBars flag
    TestSignal,     // drawn as colour bars by the vendor
    Mix,            // one of the show's mixes
    Output,         // the programme as an input
    Preview,        // the preview as an input
    Blank,          // nothing but its common attributes
};

ElementPart elementPart(std::string_view type);

// The element's SelectedIndex attribute holds the input's current item.
inline bool usesSelectedIndex(ElementPart part)
{
    return part == ElementPart::List || part == ElementPart::Photos || part == ElementPart::Deck ||
           part == ElementPart::Pdf;
}

}  // namespace kvn::vmixio
