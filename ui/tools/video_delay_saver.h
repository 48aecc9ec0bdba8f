#pragma once
// Saving a Video Delay clip: the buffer is frozen, the render thread reads
// a few of its pictures per rendered frame (the GUI thread only asks) and a
// thread of the saver's own encodes them. One saver per input at a time.
// GUI thread.
#include <string>

namespace kvn {

class Engine;
struct InputState;

// Starts saving the last `durationMs` (≤ 0: the input's delaySaveSeconds)
// of the input's buffer to "<title> <date time>.<ext>" under the Movies
// folder's "Kavren Video Delay"; throws ApiError when it cannot start. The
// result comes later as a toast or a warning.
void saveVideoDelayClip(Engine& engine, const InputState& input, double durationMs);
// A saver for the input exists and has not finished; the module installs
// it as the app hook kvn::isVideoDelaySaving.
bool videoDelayClipSaving(const std::string& inputKey);
// Ends every saver (at exit): each one's thread stops without waiting for
// pictures that will not come.
void stopVideoDelaySavers();

// Frames for `durationMs` at `fps`, halves away from zero, at least 1;
// a duration that is not finite or beyond an hour counts as an hour.
int clipFrames(double durationMs, double fps);

}  // namespace kvn
