// The media file kinds play through the media source.
#include "model/input_kinds.h"
#include "sources/media_makers.h"
#include "sources/media_source.h"

namespace kvn {

namespace {

std::unique_ptr<Source> makeMediaSource(const InputState& input, const MediaOptions& options)
{
    return std::make_unique<MediaSource>(input, options);
}

const bool mediaKindsSet = [] {
    setSourceMaker("Video", playFile(makeMediaSource));
    setSourceMaker("DVD", playFile(makeMediaSource));
    setSourceMaker("AudioFile", playFile(makeMediaSource));
    // Pictures of a sequence wait for the slide show; video files play now.
    setSourceMaker("ImageSequence", playSequence(makeMediaSource, nullptr));
    return true;
}();

}  // namespace

}  // namespace kvn
