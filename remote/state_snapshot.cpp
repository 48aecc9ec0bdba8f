/*
 * Copies the part of the show that the documents read, then writes each document from that copy on
 * request. take() and of() build the object and settle its meters before handing it out as const;
 * after that, the only members that change are the JSON slots, each filled once behind its own
 * flag. The XML is written anew at every call because its clock values move. The JSON texts come
 * back by reference, so a caller must hold the snapshot while it uses them.
 */
#include "remote/state_snapshot.h"

#include "app/function_catalog.h"
#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/save_reports.h"
#include "remote/api_backend.h"
#include "remote/state_json.h"
#include "remote/state_xml.h"

#include <utility>

namespace kvn::net {

namespace {

// What the XML state, the JSON documents and the tally text read of the
// show; the rest stays out of the copy (the play lists, the data sources'
// tables, the inputs kept for undo, the modules' data).
ProductionState documentedShow(const ProductionState& show)
{
    // A field that a document starts to read must be added here too, else the snapshot's documents
    // show its default value.
    ProductionState copy;
    copy.presetPath = show.presetPath;
    copy.inputs = show.inputs;
    copy.preview = show.preview;
    copy.active = show.active;
    copy.transitions = show.transitions;
    copy.fadeToBlack = show.fadeToBlack;
    copy.overlays = show.overlays;
    copy.audio = show.audio;
    copy.dynamic = show.dynamic;
    copy.outputsStatus = show.outputsStatus;
    return copy;
}

const AppSettings& defaultSettings()
{
    static const AppSettings settings;
    return settings;
}

}  // namespace

StateSnapshot::StateSnapshot(const ProductionState& show, std::string tally, std::vector<SaveFailure> saveFailures,
                             Parts parts)
    : show_(std::make_unique<const ProductionState>(documentedShow(show))),
      tally_(std::move(tally)),
      saveFailures_(std::move(saveFailures)),
      parts_(std::move(parts))
{
}

StateSnapshot::~StateSnapshot() = default;

std::shared_ptr<const StateSnapshot> StateSnapshot::take(std::string tally, Parts parts)
{
    const ApiBackend& backend = apiBackend();
    // The constructor is private, which rules out make_shared. The pointer stays non-const until
    // the meters are set, as no reader may see them change.
    std::shared_ptr<StateSnapshot> made(new StateSnapshot(
        currentShow(), std::move(tally), backend.saveFailures ? backend.saveFailures() : std::vector<SaveFailure>(),
        std::move(parts)));
    // With tickMeters the levels are read when a document is written; without it they are frozen
    // here.
    if (backend.tickMeters)
        made->meters_ = backend.tickMeters();
    else
        made->keepLevels(backend.meters);
    return made;
}

std::shared_ptr<const StateSnapshot> StateSnapshot::of(const ProductionState& show, std::string tally,
                                                       const MeterReader& meters,
                                                       std::vector<SaveFailure> saveFailures, Parts parts)
{
    std::shared_ptr<StateSnapshot> made(
        new StateSnapshot(show, std::move(tally), std::move(saveFailures), std::move(parts)));
    made->keepLevels(meters);
    return made;
}

// Read as the document reads them: an input's only when it has sound.
void StateSnapshot::keepLevels(const MeterReader& meters)
{
    // The map's keys are views into the strings of show_, not of the caller's show. They stay
    // valid because show_ is const and is declared before the map, so it is destroyed after it.
    if (meters.input) {
        inputLevels_.reserve(show_->inputs.size());
        for (const InputState& input : show_->inputs)
            if (input.hasAudio)
                inputLevels_.try_emplace(input.key, meters.input(input.key));
    }
    if (meters.bus) {
        for (const AudioBusId bus : kMixBuses)
            busLevels_[std::size_t(bus.mixIndex())] = meters.bus(bus);
    }
    // Both readers capture this, which holds because a snapshot is never copied or moved. A key
    // with no kept level, such as an input without sound, reads as zero.
    meters_.input = [this](const std::string& key) {
        const auto found = inputLevels_.find(key);
        return found == inputLevels_.end() ? MeterLevels{} : found->second;
    };
    meters_.bus = [this](AudioBusId bus) { return busLevels_[std::size_t(bus.mixIndex())]; };
}

StateXmlText StateSnapshot::xml() const { return xmlAt(XmlStateTime::clock()); }

StateXmlText StateSnapshot::xmlAt(XmlStateTime time) const
{
    // Whatever meters and save failures the caller put into the time are replaced; its clock
    // values alone are used.
    time.meters = meters_;
    time.saveFailures = saveFailures_;
    return stateXmlText(*show_, parts_.settings ? *parts_.settings : defaultSettings(), time, parts_.lists);
}

// Requests that arrive during the first write wait for it. Afterwards the text is not written
// again, so the reference can be read without a lock.
template <class Write> const std::string& StateSnapshot::written(Written& slot, Write write) const
{
    // A write that throws (a text that is no UTF-8) leaves the slot to the next request.
    std::call_once(slot.once, [&] { slot.text = write(); });
    return slot.text;
}

const std::string& StateSnapshot::inputsJson() const
{
    // The net:: prefix is needed: the bare name would find this member function instead of the
    // free one.
    return written(inputs_, [this] { return net::inputsJson(*show_, tally_); });
}

const std::string& StateSnapshot::titlesJson() const
{
    return written(titles_, [this] { return net::titlesJson(*show_); });
}

const std::string& StateSnapshot::shortcutsJson() const
{
    return written(shortcuts_,
                   [this] { return net::shortcutsJson(parts_.settings ? *parts_.settings : defaultSettings()); });
}

const std::string& StateSnapshot::functionsJson() const
{
    return written(functions_, [this] {
        return net::functionsJson(parts_.functions ? *parts_.functions : std::vector<FunctionInfo>());
    });
}

}  // namespace kvn::net
