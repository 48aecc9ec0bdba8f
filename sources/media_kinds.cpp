// The media file, stream, list and picture kinds: the media source plays
// files, streams and lists; the picture source shows slides and sequences.
#include "model/input_kinds.h"
#include "sources/list_media_source.h"
#include "sources/media_makers.h"
#include "sources/media_source.h"
#include "sources/photos_source.h"

namespace kvn {

namespace {

std::unique_ptr<Source> makeMediaSource(const InputState& input, const MediaOptions& options)
{
    return std::make_unique<MediaSource>(input, options);
}

std::unique_ptr<Source> makeListSource(const InputState& input, const MediaOptions& options)
{
    return std::make_unique<ListMediaSource>(input, options);
}

std::unique_ptr<Source> makePhotosSource(const InputState& input, const QStringList& files, bool sequence, double fps)
{
    return std::make_unique<PhotosSource>(input, files, sequence, fps);
}

const bool mediaKindsSet = [] {
    setSourceMaker("Video", playFile(makeMediaSource));
    setSourceMaker("DVD", playFile(makeMediaSource));
    setSourceMaker("AudioFile", playFile(makeMediaSource));
    setSourceMaker("Stream", playStream(makeMediaSource));
    setSourceMaker("List", playList(makeListSource));
    setSourceMaker("Photos", showPhotos(makePhotosSource));
    setSourceMaker("ImageSequence", playSequence(makeMediaSource, makePhotosSource));
    return true;
}();

}  // namespace

}  // namespace kvn
