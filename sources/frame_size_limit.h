#pragma once
// The largest picture an input takes, and why a file past it was refused:
// its own size, also where FFmpeg refused the size itself while it opened
// the file (a Y4M header naming 100000x100000 fails there, with an error
// code that names another cause) or a decoder refused it past the picture
// budget (sources/picture_budget.h). Any thread.
#include <cstdarg>
#include <optional>
#include <string>

namespace kvn {

// The widest and tallest picture a texture holds.
inline constexpr int kMostFrameSide = 16384;

struct FrameSize {
    int width = 0;
    int height = 0;
};

// "frame size <w>x<h> is past the limit" past kMostFrameSide, else the
// picture budget's reason.
std::string pastFrameLimitText(FrameSize size);
// Whether a picture of that size is past kMostFrameSide or the picture budget.
bool pastFrameLimit(FrameSize size);

// Forgets what FFmpeg refused on this thread so far; then the last picture
// size it refused here (from its log, which the program's filter reads),
// if any. Call the first before an open, the second after it failed.
void forgetRefusedFrameSize();
std::optional<FrameSize> refusedFrameSize();
// The log filter's part: notes a refusal of a size in one of FFmpeg's
// messages (its format and arguments, left unread) on the calling thread.
void noteFfmpegMessage(const char* format, va_list args);

}  // namespace kvn
