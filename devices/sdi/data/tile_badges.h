#pragma once
// The CAM REC and timecode badges on the cards of DeckLink inputs: CAM REC
// at the top left, red while the camera records itself, grey while it does
// not; the camera's timecode at the top right. The settings switch each
// badge for every input (tileCamRec, tileTimecode, tileCamRecBlink); each
// input's params can hide them, make the grey one blink and take CAM REC
// from a Rec Run timecode in place of the recording flag. The module
// installs tileBadges as the main window's kCardBadges hook (card_overlay.h),
// asked at every paint of a card. GUI thread.
#include <string>

namespace kvn {

class Store;

namespace sdi {

// An input's badge options, from its params: "sdiTileCamRec",
// "sdiTileCamRecBlink", "sdiTileTimecode" (booleans) and "sdiCamRecFrom"
// ("Flag" or "Timecode"). A member missing, or of another JSON type, keeps
// its default; so do all of an input that is missing or has no params object.
struct TileOptions {
    bool camRec = true;
    bool camRecBlink = false;
    bool timecode = true;
    std::string camRecFrom = "Flag";
};

TileOptions tileOptions(const Store& store, const std::string& inputKey);

// What a card draws (the main window's InputTileBadges::Info).
struct TileBadges {
    bool camRec = false;     // the CAM REC badge is shown
    bool recording = false;  // red; grey otherwise
    bool blink = false;      // the grey badge blinks
    std::string timecode;    // empty: no timecode badge
};

// True with `out` filled when the card of `inputKey` shows a badge: a
// "DeckLink" input with a badge switched on, whose signal is live (a frame
// in the last second) and brings a timecode at most 2 s old. Takes the
// settings and the inputs mutex one after the other.
bool tileBadges(const Store& store, const std::string& inputKey, TileBadges& out);

}  // namespace sdi
}  // namespace kvn
