// The media file, stream, list and picture kinds: the media source plays
// files, streams and lists; the picture source shows slides and sequences.
#include "model/input_kinds.h"
#include "sources/list_media_source.h"
#include "sources/media_makers.h"
#include "sources/media_source.h"
#include "sources/photos_source.h"

namespace kvn {

namespace {

// The MediaSource pointer converts to a Source pointer on return, and the options are copied into
// makeMediaSource's by-value parameter.
std::unique_ptr<Source> makeMediaPlayer(const InputState& input, const MediaOptions& options)
{
    return makeMediaSource(input, options);
}

std::unique_ptr<Source> makeListSource(const InputState& input, const MediaOptions& options)
{
    return std::make_unique<ListMediaSource>(input, options);
}

std::unique_ptr<Source> makePhotosSource(const InputState& input, const QStringList& files, bool sequence, double fps)
{
    return std::make_unique<PhotosSource>(input, files, sequence, fps);
}

// The lambda runs while the program's globals are initialised, and the bool is there to trigger
// it. The order against other files' globals is unspecified, so nothing called here may rely on
// one that needs run-time initialisation.
const bool mediaKindsSet = [] {
    setSourceMaker("Video", playFile(makeMediaPlayer));
    setSourceMaker("DVD", playFile(makeMediaPlayer));
    setSourceMaker("AudioFile", playFile(makeMediaPlayer));
    setSourceMaker("Stream", playStream(makeMediaPlayer));
    setSourceMaker("List", playList(makeListSource));
    setSourceMaker("Photos", showPhotos(makePhotosSource));
    // Takes both players because the choice between them falls per input, by the extension of its
    // address.
    setSourceMaker("ImageSequence", playSequence(makeMediaPlayer, makePhotosSource));
    return true;
}();

}  // namespace

std::unique_ptr<MediaSource> makeMediaSource(const InputState& input, MediaOptions options)
{
    return std::make_unique<MediaSource>(input, std::move(options));
}

}  // namespace kvn
