#pragma once
// Tally of the main mix (which inputs are on air and on preview), audio
// that follows video, and the activator publication: every second tick the
// production's state as entries "<event>|<input number>" with a value, each
// new or changed entry announced in key order after a changed tally text.
// GUI thread.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kvn {

class AudioMix;
class OverlayChannels;
class Store;
class Switcher;

// One place where an input is on air: the Output (the programme, both ends
// of its transition, its stinger) or a drawn overlay channel that is not
// off. `through` is the key of the input that carries it there (a Mix, an
// input with layers, a virtual copy); empty when the input is that root.
// The entries of one activator publication, kept as they were: a server
// reads them on its own thread while the next ones are made.
class ActivatorValues {
public:
    using Index = std::map<std::string, std::size_t, std::less<>>;  // "<event>|<input>" -> position
    ActivatorValues(std::shared_ptr<const Index> index, std::vector<std::string> values)
        : index_(std::move(index)), values_(std::move(values))
    {
    }
    // The entry's value; empty when there is none. Any thread.
    std::string value(const std::string& event, int input) const;

private:
    std::shared_ptr<const Index> index_;
    std::vector<std::string> values_;
};

struct AirPlace {
    int overlay = -1;  // -1 the Output, else the channel (0 is overlay 1)
    std::string through;
    bool operator==(const AirPlace&) const = default;
};

class Tally {
public:
    // Where the publication is announced.
    struct Listeners {
        std::function<void(const std::string& tally)> tallyChanged;
        std::function<void(const std::string& event, int input, const std::string& value)> act;
    };

    // Reads the runs of the switcher and the preview-overlay slots; hands a
    // changed audio-follows-video mute to the audio mix.
    Tally(Store& store, const Switcher& switcher, const OverlayChannels& overlays, AudioMix& audioMix,
          Listeners listeners);
    Tally(const Tally&) = delete;
    Tally& operator=(const Tally&) = delete;

    // Rebuilds the programme and preview sets of the main mix and mutes or
    // unmutes the inputs whose audio follows video when they change air.
    void computeTally();
    // One character per input in list order: "1" programme, "2" preview, "0".
    std::string tallyString() const;
    const std::set<std::string>& programmeSet() const { return programme_; }
    const std::set<std::string>& previewSet() const { return preview_; }
    // Where the input is on air now, the Output first, each place once;
    // empty when it is off air. Read from the show, not the last tally.
    std::vector<AirPlace> placesOnAir(const std::string& key) const;
    // Announces a changed tally text and every activator entry whose value
    // changed, in key order.
    void publishActs();
    // The value of the entry "<event>|<input>" of the last publication;
    // empty when there is none.
    std::string activatorValue(const std::string& event, int input) const;
    // The last publication, for a reader on another thread; a new one only
    // when an entry changed.
    std::shared_ptr<const ActivatorValues> publishedActivators() const { return published_; }
    // A new show: audio follows video records who is on air at the next
    // computation and changes no mute then.
    void clear();

private:
    // The inputs that put others on air, each with its place.
    std::vector<std::pair<int, std::string>> airRoots() const;

    Store& store_;
    const Switcher& switcher_;
    const OverlayChannels& overlays_;
    AudioMix& audioMix_;
    Listeners listeners_;

    std::set<std::string> programme_;
    std::set<std::string> preview_;
    std::map<std::string, bool> onAirMemory_;
    bool recordOnly_ = false;
    std::string lastTally_;

    // One activator entry of a publication: its event (a row of the event
    // names) and input number; the values are kept beside them by position.
    struct ActSlot {
        int event = 0;
        int input = 0;
        bool operator==(const ActSlot&) const = default;
    };
    struct ActTable {
        std::vector<ActSlot> slots;
        std::vector<std::string> values;
    };
    ActTable acts_;      // the last publication
    ActTable actsNext_;  // the next one, built here to reuse its strings
    std::shared_ptr<const ActivatorValues::Index> actIndex_ = std::make_shared<const ActivatorValues::Index>();
    std::shared_ptr<const ActivatorValues> published_ = std::make_shared<const ActivatorValues>(actIndex_, std::vector<std::string>{});
    bool actRepeats_ = false;  // two entries shared a key: positions do not identify entries
};

}  // namespace kvn
