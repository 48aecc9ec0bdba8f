// The activator publication: every second tick the production's state is
// written as entries "<event>|<input number>" with a value text, and every
// entry that is new or changed since the last publication is announced
// (acts), in key order, after a changed tally text (tallyChanged).
//
// Entries are produced in a fixed order, so while the inputs and mixes stay
// the same the publication only compares values position by position; the
// key texts are built when that shape changes.
#include "engine/tally.h"

#include "model/audio_bus_id.h"
#include "model/store.h"

#include <algorithm>
#include <charconv>

namespace kvn {

namespace {
// These counts are fixed, so the number of entries does not follow the size of the show's own
// lists: an overlay or dynamic slot the show lacks is published as off.
constexpr int kActOverlays = 8;
constexpr int kActDynamicSlots = 4;

// The events of every input, then those of the production (input 0), in
// the order they are produced; an entry's event is its row here. Rows from
// kMixEvents on are the Mix inputs' pairs: InputMix2, InputPreviewMix2, …
enum ActEvent : int {
    kInput,
    kInputPreview,
    kInputPlaying,
    kInputVolume,
    kInputAudio,
    kInputSolo,
    kInputAudioAuto,
    kInputHeadphones,
    kInputMasterAudio,
    kInputBusAudio,                          // A-G
    // Each block starts where the one before it ends. With seven buses the bus rows are 9 to 15,
    // so Overlay1 is row 16, InputDynamic1 row 24 and Overlay1Any row 28.
    kOverlayOfInput = kInputBusAudio + int(kAudioBuses.size()),  // Overlay1-8
    kInputDynamic = kOverlayOfInput + kActOverlays,
    kOverlayAny = kInputDynamic + kActDynamicSlots,
    kFadeToBlack = kOverlayAny + kActOverlays,
    kRecording,
    kStreaming,
    kExternal,
    kMultiCorder,
    kFullscreen,
    kMasterVolume,
    kMasterAudio,
    kMasterHeadphones,
    // Bus b takes the rows kBusEvents + 3 * b onwards, so the bus with index 1 has its volume at
    // +3, its audio at +4 and its solo at +5.
    kBusEvents,                              // per bus: Volume, Audio, Solo
    kMixEvents = kBusEvents + 3 * int(kAudioBuses.size()),
};

// eventName indexes this list by ActEvent row, so names and enum must keep the same order and
// block lengths; a row added to only one of them would rename the rows after it. The bus names
// follow the order of kAudioBuses while the entries are placed by busIndex(), so those two must
// agree as well.
std::vector<std::string> fixedEventNames()
{
    std::vector<std::string> names{"Input",     "InputPreview",    "InputPlaying",   "InputVolume",
                                   "InputAudio", "InputSolo",      "InputAudioAuto", "InputHeadphones",
                                   "InputMasterAudio"};
    for (const AudioBusId bus : kAudioBuses)
        names.push_back(std::string("InputBus") + bus.letter() + "Audio");
    for (int n = 1; n <= kActOverlays; ++n)
        names.push_back("Overlay" + std::to_string(n));
    for (int n = 1; n <= kActDynamicSlots; ++n)
        names.push_back("InputDynamic" + std::to_string(n));
    for (int n = 1; n <= kActOverlays; ++n)
        names.push_back("Overlay" + std::to_string(n) + "Any");
    for (const char* name : {"FadeToBlack", "Recording", "Streaming", "External", "MultiCorder", "Fullscreen",
                             "MasterVolume", "MasterAudio", "MasterHeadphones"})
        names.emplace_back(name);
    for (const AudioBusId bus : kAudioBuses)
        for (const char* what : {"Volume", "Audio", "Solo"})
            names.push_back(std::string("Bus") + bus.letter() + what);
    return names;
}

std::string eventName(int event)
{
    static const std::vector<std::string> fixed = fixedEventNames();
    if (event < kMixEvents)
        return fixed[std::size_t(event)];
    // Two rows per mix, counted from mix 2: row kMixEvents + 3 gives 3 / 2 + 2 = 3 and is odd,
    // hence "InputPreviewMix3".
    const int mix = (event - kMixEvents) / 2 + 2;
    return ((event - kMixEvents) % 2 ? "InputPreviewMix" : "InputMix") + std::to_string(mix);
}

std::string actKey(const std::string& event, int input) { return event + "|" + std::to_string(input); }

// An unset key matches no input, so with nothing in preview each input's InputPreview is "0".
bool isOn(const std::optional<std::string>& key, const std::string& of) { return key && *key == of; }

// Appends entries to a publication, reusing the strings of earlier ones.
template <class Slot>
class ActWriter {
public:
    ActWriter(std::vector<Slot>& slots, std::vector<std::string>& values) : slots_(slots), values_(values) {}
    // Cuts off what a longer earlier publication left behind. This happens only when the writer
    // goes out of scope, so the slots and values must not be compared before that.
    ~ActWriter()
    {
        slots_.resize(count_);
        values_.resize(count_);
    }

    void text(int event, int input, std::string_view value)
    {
        // Both vectors grow together, because an entry's value is found by its slot's position.
        if (count_ == slots_.size()) {
            slots_.emplace_back();
            values_.emplace_back();
        }
        slots_[count_] = {.event = event, .input = input};
        values_[count_].assign(value);
        ++count_;
    }
    void flag(int event, int input, bool on) { text(event, input, on ? "1" : "0"); }
    // A fader level 0..100 as "%.2f" of level / 100.
    void level(int event, int input, double level)
    {
        // Fixed notation writes out all the digits before the point, over 300 for the largest
        // doubles, and the buffer holds even those. A level of 75 gives "0.75", with a point
        // whatever the locale.
        char buffer[400];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, level / 100, std::chars_format::fixed, 2);
        text(event, input, written.ec == std::errc() ? std::string_view(buffer, written.ptr) : "0.00");
    }

private:
    std::vector<Slot>& slots_;
    std::vector<std::string>& values_;
    std::size_t count_ = 0;
};

// Holds its own copies of the texts, since the buffers they come from may be refilled if a
// listener leads to another publication.
struct ActChange {
    std::string key;
    int event;
    int input;
    std::string value;
};
}  // namespace

// Writes the current state into actsNext_, compares it with acts_, swaps the two, replaces the
// published snapshot if needed and then tells the listeners. The steps depend on this order: the
// comparison needs the old values and the old index, and listeners must find the new values in
// place.
void Tally::publishActs()
{
    const std::string tally = tallyString();
    if (tally != lastTally_) {
        // Stored before the listener is called, so that a publication it sets off does not
        // announce the same text again.
        lastTally_ = tally;
        if (listeners_.tallyChanged)
            listeners_.tallyChanged(tally);
    }

    const ProductionState& show = store_.state;
    // The position in this list picks the event pair, not the input's number: the first Mix input
    // found feeds InputMix2 and InputPreviewMix2, the second InputMix3 and InputPreviewMix3.
    std::vector<const InputState*> mixes;
    for (const InputState& input : show.inputs)
        if (input.isMix())
            mixes.push_back(&input);
    // Gives null for an overlay that is missing, in phase Off or without an input; the per-input
    // flags and the "Any" flags both rest on this.
    const auto overlayInput = [&](int c) -> const std::string* {
        if (std::size_t(c) >= show.overlays.size() || overlayPhase(show.overlays[std::size_t(c)]) == OverlayPhase::Off)
            return nullptr;
        const auto& input = show.overlays[std::size_t(c)].input;
        return input ? &*input : nullptr;
    };

    {
        ActWriter write(actsNext_.slots, actsNext_.values);
        for (const InputState& input : show.inputs) {
            const int n = input.number;
            const InputAudio& audio = input.audio;
            write.flag(kInput, n, isOn(show.active, input.key));
            write.flag(kInputPreview, n, isOn(show.preview, input.key));
            write.flag(kInputPlaying, n, playState(input) == PlayState::Running);
            write.level(kInputVolume, n, audio.volume);
            write.flag(kInputAudio, n, !audio.muted);
            write.flag(kInputSolo, n, audio.solo);
            write.flag(kInputAudioAuto, n, audio.autoMix);
            write.flag(kInputHeadphones, n, audio.headphones);
            write.flag(kInputMasterAudio, n, audio.buses.M);
            for (const AudioBusId bus : kAudioBuses)
                write.flag(kInputBusAudio + bus.busIndex(), n, audio.buses.to(bus));
            for (int c = 0; c < kActOverlays; ++c) {
                const std::string* shown = overlayInput(c);
                write.flag(kOverlayOfInput + c, n, shown && *shown == input.key);
            }
            for (int slot = 0; slot < kActDynamicSlots; ++slot)
                write.flag(kInputDynamic + slot, n,
                           std::size_t(slot) < show.dynamic.input.size() &&
                               isOn(show.dynamic.input[std::size_t(slot)], input.key));
            // Each input gets a pair for each Mix input, so adding or removing one changes the
            // slots and leads to the rebuild below.
            for (std::size_t m = 0; m < mixes.size(); ++m) {
                const std::optional<MixState>& mix = mixes[m]->mix;
                write.flag(kMixEvents + int(2 * m), n, mix && isOn(mix->active, input.key));
                write.flag(kMixEvents + int(2 * m) + 1, n, mix && isOn(mix->preview, input.key));
            }
        }
        for (int c = 0; c < kActOverlays; ++c)
            write.flag(kOverlayAny + c, 0, overlayInput(c) != nullptr);
        const OutputsStatus& outputs = show.outputsStatus;
        write.flag(kFadeToBlack, 0, show.fadeToBlack);
        write.flag(kRecording, 0, outputs.recording);
        write.flag(kStreaming, 0, std::ranges::any_of(outputs.streaming, [](bool on) { return on; }));
        write.flag(kExternal, 0, outputs.external);
        write.flag(kMultiCorder, 0, outputs.multiCorder);
        write.flag(kFullscreen, 0, outputs.fullscreen);
        write.level(kMasterVolume, 0, show.audio.master.volume);
        write.flag(kMasterAudio, 0, !show.audio.master.muted);
        write.level(kMasterHeadphones, 0, show.audio.headphonesVolume);
        for (const AudioBusId id : kAudioBuses) {
            const int b = id.busIndex();
            const AudioBus& bus = show.audio.bus(id);
            write.level(kBusEvents + 3 * b, 0, bus.volume);
            write.flag(kBusEvents + 3 * b + 1, 0, !bus.muted);
            write.flag(kBusEvents + 3 * b + 2, 0, bus.solo);
        }
    }

    std::vector<ActChange> changes;
    bool reshaped = false;
    const auto change = [&](std::size_t i, std::string key) {
        const ActSlot slot = actsNext_.slots[i];
        changes.push_back({std::move(key), slot.event, slot.input, actsNext_.values[i]});
    };
    // Equal slots mean that position i stands for the same key in both publications. Repeated keys
    // rule this path out: if two inputs share a number, the later one's value counts, and
    // comparing by position could announce the earlier one's.
    if (actsNext_.slots == acts_.slots && !actRepeats_) {
        // The same entries as last time, at the same places.
        for (std::size_t i = 0; i < actsNext_.values.size(); ++i)
            if (actsNext_.values[i] != acts_.values[i])
                change(i, actKey(eventName(actsNext_.slots[i].event), actsNext_.slots[i].input));
        // Gives the order the map yields in the other branch. Keys compare as text, so "Input|10"
        // comes before "Input|2".
        std::ranges::sort(changes, {}, &ActChange::key);
    } else {
        // New keys: a later entry of a repeated key wins.
        std::map<std::string, std::size_t, std::less<>> index;
        for (std::size_t i = 0; i < actsNext_.slots.size(); ++i)
            index[actKey(eventName(actsNext_.slots[i].event), actsNext_.slots[i].input)] = i;
        for (const auto& [key, i] : index) {
            // actIndex_ still describes acts_ here, so it must not be replaced before this loop
            // ends. Keys that have disappeared are not announced; only new and changed ones are.
            const auto before = actIndex_->find(key);
            if (before == actIndex_->end() || acts_.values[before->second] != actsNext_.values[i])
                change(i, key);
        }
        actRepeats_ = index.size() != actsNext_.slots.size();
        // A new index object is made instead of changing the old one, so a snapshot that still
        // shares the old index keeps matching its own values.
        actIndex_ = std::make_shared<const ActivatorValues::Index>(std::move(index));
        reshaped = true;
    }
    // The old entries become the next call's buffers, which lets the writer reuse their strings.
    std::swap(acts_, actsNext_);
    // A change of shape needs a new snapshot even when no value is announced, for instance when an
    // input was only removed.
    if (reshaped || !changes.empty())
        published_ = std::make_shared<const ActivatorValues>(actIndex_, acts_.values);

    // Listeners may run functions: the publication is complete before they hear of it.
    if (listeners_.act)
        for (const ActChange& changed : changes)
            listeners_.act(eventName(changed.event), changed.input, changed.value);
}

std::string Tally::activatorValue(const std::string& event, int input) const
{
    return published_->value(event, input);
}

std::string ActivatorValues::value(const std::string& event, int input) const
{
    // A key that was not published gives an empty string, which differs from the "0" of an entry
    // that is off.
    const auto found = index_->find(actKey(event, input));
    return found == index_->end() || found->second >= values_.size() ? std::string() : values_[found->second];
}

}  // namespace kvn
