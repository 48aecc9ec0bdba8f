#pragma once
#include "sources/media_options.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace kvn {

struct InputState;
class Source;

// Turns an input into its running source (GUI thread): a registered factory
// first, then the built-in rules; null for inputs the compositor draws from
// other inputs. May throw when a factory throws.
std::unique_ptr<Source> makeSource(const InputState& input);

// The address a Stream input opens: an SRT URL built from its srt settings,
// else its url, else its path. The result may hold a passphrase: show or log
// it only through redactUrl.
std::string srtUrl(const InputState& input);

// Lower-case extensions that make an "ImageSequence" input play as media.
const std::set<std::string>& videoExtensions();

// Makers of the built-in kinds whose classes are built on their own (the
// media player, the slide show, capture); each is set by the code that holds
// the class. The factory decides which one to call and with what; while one
// is unset its inputs get the "starting" card.
struct BuiltinSourceMakers {
    using Media = std::function<std::unique_ptr<Source>(const InputState&, const MediaOptions&)>;
    using Photos = std::function<std::unique_ptr<Source>(const InputState&, const QStringList& files,
                                                         bool sequence, double fps)>;
    using Plain = std::function<std::unique_ptr<Source>(const InputState&)>;

    Media media;          // MediaSource
    Media listMedia;      // ListMediaSource
    Photos photos;        // PhotosSource
    Plain camera;         // CameraSource
    Plain desktop;        // DesktopSource
    Plain audioInput;     // AudioInputSource
};
BuiltinSourceMakers& builtinSourceMakers();

}  // namespace kvn
