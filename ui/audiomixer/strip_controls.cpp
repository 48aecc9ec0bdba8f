/*
 * Holds the mixer's button table and answers, from the store, whether a button of it is lit. A
 * row's state value is what stripStateOn() takes together with the strip's kind and name. Inputs
 * are looked up by key, while the Master and the buses go through mixerBusRecord(). Nothing here
 * changes the store or runs a call; the table only names the functions.
 */
#include "ui/audiomixer/strip_controls.h"

#include "model/production_state.h"
#include "model/store.h"

namespace kvn {

namespace {


const char* const kSpeakerTip = "Audio on / off (all buses)";

// Row order is display order within a kind and place. Rows with StripAction::Call name a function
// and the others leave it null. The Master's spacer sits where inputs and buses have their "S", so
// each kind has four column entries with the speaker last. Only the input's solo has a right
// click: left solos exclusively, right calls "Solo" with the same input as its target.
const StripControl kControls[] = {
    // kind, icon, text, tooltip,
    //     action, function, parameter, right click's function, state, place
    {Strip::Kind::Input, "gear", nullptr, "Audio Settings",
     StripAction::AudioSettings, nullptr, CallTarget::None, nullptr, StripState::Nothing, StripPlace::Column},
    {Strip::Kind::Input, nullptr, "S", "Solo: listen in the headphones. Right-click to solo several inputs",
     StripAction::ExclusiveSolo, nullptr, CallTarget::Input, "Solo", StripState::Solo, StripPlace::Column},
    {Strip::Kind::Input, "auto", nullptr, "Automatically Mix Audio (audio follows video)",
     StripAction::Call, "AudioAuto", CallTarget::Input, nullptr, StripState::AutoMix, StripPlace::Column},
    {Strip::Kind::Input, "speaker", nullptr, kSpeakerTip,
     StripAction::Call, "Audio", CallTarget::Input, nullptr, StripState::Unmuted, StripPlace::Column},

    {Strip::Kind::Master, "gear", nullptr, "Audio Settings",
     StripAction::AudioSettings, nullptr, CallTarget::None, nullptr, StripState::Nothing, StripPlace::Column},
    {Strip::Kind::Master, nullptr, nullptr, "",
     StripAction::Spacer, nullptr, CallTarget::None, nullptr, StripState::Nothing, StripPlace::Column},
    {Strip::Kind::Master, "info", nullptr, "Audio Engine",
     StripAction::EngineStatus, nullptr, CallTarget::None, nullptr, StripState::Nothing, StripPlace::Column},
    {Strip::Kind::Master, "speaker", nullptr, kSpeakerTip,
     StripAction::Call, "MasterAudio", CallTarget::None, nullptr, StripState::Unmuted, StripPlace::Column},
    {Strip::Kind::Master, "headphones", nullptr, "Headphones on / off",
     StripAction::Call, "HeadphonesAudio", CallTarget::None, nullptr, StripState::HeadphonesOn, StripPlace::BusRow},

    {Strip::Kind::Bus, "gear", nullptr, "Audio Settings",
     StripAction::AudioSettings, nullptr, CallTarget::None, nullptr, StripState::Nothing, StripPlace::Column},
    {Strip::Kind::Bus, nullptr, "S", "Solo this bus in the headphones",
     StripAction::Call, "BusXSolo", CallTarget::BusLetter, nullptr, StripState::Solo, StripPlace::Column},
    {Strip::Kind::Bus, "info", nullptr, "Audio Engine",
     StripAction::EngineStatus, nullptr, CallTarget::None, nullptr, StripState::Nothing, StripPlace::Column},
    {Strip::Kind::Bus, "speaker", nullptr, kSpeakerTip,
     StripAction::Call, "BusXAudio", CallTarget::BusLetter, nullptr, StripState::Unmuted, StripPlace::Column},
    {Strip::Kind::Bus, nullptr, "Master", "Send to Master (adds this bus to Master and the headphones)",
     StripAction::Call, "BusXSendToMaster", CallTarget::BusLetter, nullptr, StripState::SendToMaster,
     StripPlace::BusRow},
};

}  // namespace

// The result points into `show` and is valid only as long as that record is. The Master ignores
// `name`; a bus uses just its first character, and an empty name counts as "A" so that name[0] is
// never read from an empty string.
const AudioBus* mixerBusRecord(const ProductionState& show, Strip::Kind kind, const std::string& name)
{
    if (kind == Strip::Kind::Input)
        return nullptr;
    return &show.audio.bus(kind == Strip::Kind::Master ? AudioBusId::Master
                                                : AudioBusId::busFromLetterOrA(name.empty() ? 'A' : name[0]));
}

// The span views a static array, so it stays valid for the whole run.
std::span<const StripControl> stripControls()
{
    return kControls;
}

// The speaker's state is the inverse of the stored mute: muted = false lights it. States that do
// not apply to a kind, such as AutoMix on a bus, and Nothing give false.
bool stripStateOn(const Store& store, Strip::Kind kind, const std::string& name, StripState state)
{
    const ProductionState& show = store.state;
    if (kind == Strip::Kind::Input) {
        const InputState* input = store.inputByKey(name);
        if (!input)
            return false;
        switch (state) {
        case StripState::Solo: return input->audio.solo;
        case StripState::AutoMix: return input->audio.autoMix;
        case StripState::Unmuted: return !input->audio.muted;
        default: return false;
        }
    }
    // Not null here, because input strips have returned above.
    const AudioBus* bus = mixerBusRecord(show, kind, name);
    switch (state) {
    case StripState::Solo: return bus->solo;
    case StripState::Unmuted: return !bus->muted;
    case StripState::SendToMaster: return bus->sendToMaster;
    // Read from the show's audio state and not from the bus record, so the strip's name plays no
    // part.
    case StripState::HeadphonesOn: return !show.audio.headphonesMuted;
    default: return false;
    }
}

}  // namespace kvn
