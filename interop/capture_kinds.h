#pragma once
// The vendor's Input elements of capture devices (cameras and DeckLink
// cards, screens and windows, audio devices, video delays) against our
// Camera, DeckLink, Desktop, AudioInput and VideoDelay inputs. The vendor
// numbers frame intervals in 100 ns units, connections, audio inputs and
// capture methods; we keep names and texts. Devices are kept by name: one
// this machine lacks keeps its text for the round trip, and the input
// shows its kind's missing-device state. GUI thread: a video delay's
// frames count at the frame rate of the settings in the store.
#include "interop/xml_tree.h"

#include <string>

namespace kvn {
struct InputState;
}

namespace kvn::vmixio {

struct KindCtx;

// The CapturePath for an input: its device label, else its title; a
// DeckLink input gets " <n>", n the "(n)" its name ends in (1 without).
QString capturePathOf(const InputState& input);
// "1280x720 NTSC 29.97p" or "1080i 59.94" into a frame size, the vendor's
// frame interval and the interlaced flag; false when neither form fits.
bool parseResolutionLabel(const QString& text, int& width, int& height, QString& interval, bool& interlaced);

std::string connectionName(int code);   // "Default" when unknown
std::string audioInputName(int code);   // "Default" when unknown
int audioInputCode(const std::string& name);  // 0 when unknown

// The branches of readKind and writeKind for these kinds; the writer goes
// by the element's Type code (5, 6, 7, 10) and leaves other codes alone.
void readCaptureKind(const XNode& element, InputState& input, KindCtx& ctx);
// `frameRate`: the output's, 0 for the live settings' (GUI thread).
void writeCaptureKind(XNode& element, const InputState& input, double frameRate);

}  // namespace kvn::vmixio
