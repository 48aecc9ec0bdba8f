/*
 * Keeps the recorder's tracks and folder as JSON in the application settings, and derives a tap
 * source and a file name from a track. Reading is forgiving: recorderSettings yields an object
 * whatever is stored, and loadTracks and recordingFolder fall back to defaults from there. save
 * writes the same keys that these two read.
 */
#include "audio/recorder_tracks.h"

#include "model/app_settings.h"
#include "model/audio_bus_id.h"
#include "model/store.h"

#include <QDir>
#include <nlohmann/json.hpp>

#include <string_view>

namespace kvn {

namespace {

constexpr const char* kRecorderKey = "audioRecorder";

// A member of the wrong type makes the entry unusable; a missing one keeps
// the default.
template <class T, class Check> bool readMember(const Json& entry, const char* key, Check isType, T& field)
{
    const auto at = entry.find(key);
    if (at == entry.end())
        return true;
    // The check is one of Json's own type tests, called through a member pointer; on a mismatch
    // the field is left untouched.
    if (!(at.value().*isType)())
        return false;
    field = at->template get<T>();
    return true;
}

bool readTrack(const Json& entry, Track& track)
{
    if (!entry.is_object())
        return false;
    if (!readMember(entry, "name", &Json::is_string, track.name)
        || !readMember(entry, "source", &Json::is_string, track.source)
        || !readMember(entry, "enabled", &Json::is_boolean, track.enabled))
        return false;
    // Unlike the members above, bad inputs do not reject the track: a value that is not an array
    // is ignored, and elements that are not strings are skipped.
    if (const auto inputs = entry.find("inputs"); inputs != entry.end() && inputs->is_array())
        for (const Json& key : *inputs)
            if (key.is_string())
                track.inputs.push_back(key.get<std::string>());
    return true;
}

}  // namespace

// Returns a copy, or an empty object when nothing usable is stored, so callers can search the
// result without checking its type.
Json recorderSettings(const AppSettings& settings)
{
    const Json& ext = settings.ext.get();
    if (ext.is_object())
        if (const auto at = ext.find(kRecorderKey); at != ext.end() && at->is_object())
            return *at;
    return Json::object();
}

std::vector<Track> loadTracks(const AppSettings& settings)
{
    std::vector<Track> tracks;
    const Json stored = recorderSettings(settings);
    if (const auto list = stored.find("tracks"); list != stored.end() && list->is_array())
        for (const Json& entry : *list)
            if (Track track; readTrack(entry, track))
                tracks.push_back(std::move(track));
    // A list saved empty, or one whose entries were all rejected, also ends here, so callers get
    // at least one track.
    if (tracks.empty())
        tracks.push_back({.name = "Track 1", .source = "Inputs", .inputs = {}, .enabled = true});
    return tracks;
}

void save(Store& store, const std::vector<Track>& tracks, const std::string& folder)
{
    Json list = Json::array();
    for (const Track& t : tracks)
        list.push_back({{"name", t.name}, {"source", t.source}, {"inputs", t.inputs}, {"enabled", t.enabled}});
    store.patchSettings([&](AppSettings& settings) {
        Json& recorder = settings.ext.editObject()[kRecorderKey];
        // Indexing a number, string or array by key would throw, so anything but an object is
        // replaced first. An existing object is edited in place and keeps its other members.
        if (!recorder.is_object())
            recorder = Json::object();
        recorder["tracks"] = std::move(list);
        recorder["folder"] = folder;
    });
}

std::string recordingFolder(const AppSettings& settings)
{
    const Json stored = recorderSettings(settings);
    // An empty stored folder counts as unset; the general recording folder is tried next, then a
    // path under the home directory.
    if (const auto folder = stored.find("folder"); folder != stored.end() && folder->is_string()
                                                    && !folder->get<std::string>().empty())
        return folder->get<std::string>();
    if (!settings.recording.folder.empty())
        return settings.recording.folder;
    return (QDir::homePath() + QStringLiteral("/Documents/Kavren")).toStdString();
}

std::string trackTapSource(const Track& track)
{
    // A track whose source names a bus taps that bus and ignores its inputs. Any other source sums
    // them: inputs "a" and "b" give "sum:a,b", and no inputs give just "sum:".
    if (const std::optional<AudioBusId> bus = AudioBusId::fromDisplayName(track.source))
        return bus->tapName();
    std::string name = "sum:";
    for (std::size_t i = 0; i < track.inputs.size(); ++i)
        name += (i ? "," : "") + track.inputs[i];
    return name;
}

// The position matters only for an unnamed track, where 3 gives "Track 3". Listed characters
// become underscores one for one, so "Mic/Line" turns into "Mic_Line".
std::string trackFileName(const Track& track, int position)
{
    std::string name = track.name.empty() ? "Track " + std::to_string(position) : track.name;
    constexpr std::string_view unsafe = "\\/:*?\"<>|";
    for (char& c : name)
        if (unsafe.find(c) != std::string_view::npos)
            c = '_';
    return name;
}

}  // namespace kvn
