#pragma once
// The programs a show may first need mid-take, drawn once into tiny targets
// before the first frame: on software GL a program's first draw into a
// target format compiles it, and that stall (0.8 s for the transition
// program, 0.17 s for a capture's NV12 planes on llvmpipe) would otherwise
// fall in the first frames of a recording or of an overlay coming in. The
// render thread draws them as it starts, beside the GUI thread: with an
// empty shader cache they take 0.5 s, which the engine's start, the window
// and the API do not wait for. Device thread.
namespace kvn {

class Canvas;
class CaptureDrawing;

// Dry draws of every capture plane (each target format, sampled one to one
// and filtered), the flipped copies of the RGBA captures, the transition
// program and a read-back of each plane format.
void warmPrograms(Canvas& canvas, CaptureDrawing& captures);

}  // namespace kvn
