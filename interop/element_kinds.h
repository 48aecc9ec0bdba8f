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
    Camera,         // a capture device by name, size and frame interval
    DeckLink,       // a capture card with its connection and audio input
    Desktop,        // a screen or a window
    AudioDevice,    // a sound card's channels
    VideoDelay,     // another input or the output, some frames later
    Stream,         // a network stream (SRT among them)
    Ndi,            // an NDI source by name
    Omt,            // an OMT source by address
    Browser,        // a web page
    VideoCall,      // a guest of our video calls
};

ElementPart elementPart(std::string_view type);

// The element's SelectedIndex attribute holds the input's current item.
inline bool usesSelectedIndex(ElementPart part)
{
    return part == ElementPart::List || part == ElementPart::Photos || part == ElementPart::Deck ||
           part == ElementPart::Pdf;
}

}  // namespace kvn::vmixio
