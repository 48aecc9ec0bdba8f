#pragma once
// The kinds the media player and the slide show play ("Video", "DVD",
// "AudioFile", "Stream", "List", "Photos", "ImageSequence"): how each input
// becomes the player's settings, as makers for the kinds' descriptors. The
// player and the slide show classes are built on their own; each sets its
// kinds' makers with these when it arrives, one line a kind:
//   setSourceMaker("Video", playFile(makeMediaSource));
// Until then (a null player or slide show) the inputs get the "starting" card.
#include "model/input_kinds.h"
#include "sources/media_options.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace kvn {

// The media player: files, network streams and play lists.
using MediaPlayer = std::function<std::unique_ptr<Source>(const InputState&, const MediaOptions&)>;
// The slide show: pictures one after another, or as a sequence at `fps`;
// `files` as the input names them (none: those of its folder, listed by the show).
using SlideShow =
    std::function<std::unique_ptr<Source>(const InputState&, const QStringList& files, bool sequence, double fps)>;

SourceMaker playFile(MediaPlayer player);    // "Video", "DVD", "AudioFile": a card without a path
SourceMaker playStream(MediaPlayer player);  // "Stream": a card without an address
SourceMaker playList(MediaPlayer player);    // "List": the list player
SourceMaker showPhotos(SlideShow slides);    // "Photos"
// "ImageSequence": video files play as media, pictures as a sequence.
SourceMaker playSequence(MediaPlayer player, SlideShow slides);

// The address a Stream input opens: an SRT URL built from its srt settings,
// else its url, else its path. The result may hold a passphrase: show or log
// it only through redactUrl.
std::string srtUrl(const InputState& input);

// Lower-case extensions that make an "ImageSequence" input play as media.
const std::set<std::string>& videoExtensions();

}  // namespace kvn
