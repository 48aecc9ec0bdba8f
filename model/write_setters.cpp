/*
 * Remembers which caller set the stream targets and folders the program writes to. Each place
 * becomes a tagged text, and writtenPlaces collects those texts from the settings and the show.
 * recordNew compares two such sets, from before and after a change, and files the caller under
 * what is new; setterOf looks a text up there, so it must be built by the same two value
 * functions.
 */
#include "model/write_setters.h"

#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/streaming_destination.h"

namespace kvn {

std::string streamTargetValue(const StreamingDestination& destination)
{
    // The tag keeps a stream apart from a folder of the same text, and the separator keeps address
    // "ab" with key "c" apart from "a" with "bc".
    return "stream\x1f" + destination.url + '\x1f' + destination.key;
}

std::string folderValue(const std::string& folder) { return "folder\x1f" + folder; }

std::set<std::string> writtenPlaces(const AppSettings& settings, const ProductionState& show)
{
    // An empty place is the program's own choice (a service's server, the
    // default folder), which nobody sets.
    std::set<std::string> places;
    const auto stream = [&places](const StreamingDestination& destination) {
        // An address or a key alone is enough to count as a place.
        if (!destination.url.empty() || !destination.key.empty())
            places.insert(streamTargetValue(destination));
    };
    const auto folder = [&places](const std::string& path) {
        if (!path.empty())
            places.insert(folderValue(path));
    };
    for (const StreamingDestination& destination : show.streamingDestinations)
        stream(destination);
    for (const StreamingProfile& profile : settings.streaming.profiles)
        for (const StreamingDestination& destination : profile.destinations)
            stream(destination);
    folder(settings.recording.folder);
    folder(settings.multiCorder.folder);
    for (const InputState& input : show.inputs)
        if (input.source.replay) {
            folder(input.source.replay->folder);
            folder(input.source.replay->exportFolder);
        }
    return places;
}

void WriteSetters::recordNew(const std::set<std::string>& before, const std::set<std::string>& now,
                             const Caller& caller)
{
    // What no place holds any more goes: the records never outnumber the
    // places, however many values callers set one after another.
    std::erase_if(setters_, [&now](const auto& kept) { return !now.contains(kept.first); });
    for (const std::string& value : now) {
        if (before.contains(value))
            continue;
        // emplace does not overwrite, so an older record has to go first. Erasing also leaves the
        // value without a record when pastThisUser is false, and setterOf then returns a default
        // Caller.
        setters_.erase(value);
        if (pastThisUser(caller))
            setters_.emplace(value, caller);
    }
}

Caller WriteSetters::setterOf(const std::string& value) const
{
    const auto kept = setters_.find(value);
    return kept == setters_.end() ? Caller{} : kept->second;
}

}  // namespace kvn
