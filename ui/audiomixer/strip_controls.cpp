#include "ui/audiomixer/strip_controls.h"

#include "model/production_state.h"
#include "model/store.h"

namespace kvn {

namespace {

using Kind = Strip::Kind;
using enum StripAction;
using enum StripPlace;

const char* const kSpeakerTip = "Audio on / off (all buses)";

const StripControl kControls[] = {
    // kind, icon, text, tooltip, action, function, target, right click, state, place
    {Kind::Input, "gear", nullptr, "Audio Settings", AudioSettings, nullptr, CallTarget::None, nullptr,
     StripState::Nothing, Column},
    {Kind::Input, nullptr, "S", "Solo: listen in the headphones. Right-click to solo several inputs", ExclusiveSolo,
     nullptr, CallTarget::Input, "Solo", StripState::Solo, Column},
    {Kind::Input, "auto", nullptr, "Automatically Mix Audio (audio follows video)", Call, "AudioAuto",
     CallTarget::Input, nullptr, StripState::AutoMix, Column},
    {Kind::Input, "speaker", nullptr, kSpeakerTip, Call, "Audio", CallTarget::Input, nullptr, StripState::Unmuted,
     Column},

    {Kind::Master, "gear", nullptr, "Audio Settings", AudioSettings, nullptr, CallTarget::None, nullptr,
     StripState::Nothing, Column},
    {Kind::Master, nullptr, nullptr, "", Spacer, nullptr, CallTarget::None, nullptr, StripState::Nothing, Column},
    {Kind::Master, "info", nullptr, "Audio Engine", EngineStatus, nullptr, CallTarget::None, nullptr,
     StripState::Nothing, Column},
    {Kind::Master, "speaker", nullptr, kSpeakerTip, Call, "MasterAudio", CallTarget::None, nullptr,
     StripState::Unmuted, Column},
    {Kind::Master, "headphones", nullptr, "Headphones on / off", Call, "HeadphonesAudio", CallTarget::None, nullptr,
     StripState::HeadphonesOn, BusRow},

    {Kind::Bus, "gear", nullptr, "Audio Settings", AudioSettings, nullptr, CallTarget::None, nullptr,
     StripState::Nothing, Column},
    {Kind::Bus, nullptr, "S", "Solo this bus in the headphones", Call, "BusXSolo", CallTarget::BusLetter, nullptr,
     StripState::Solo, Column},
    {Kind::Bus, "info", nullptr, "Audio Engine", EngineStatus, nullptr, CallTarget::None, nullptr,
     StripState::Nothing, Column},
    {Kind::Bus, "speaker", nullptr, kSpeakerTip, Call, "BusXAudio", CallTarget::BusLetter, nullptr,
     StripState::Unmuted, Column},
    {Kind::Bus, nullptr, "M", "Send to Master (adds this bus to Master and the headphones)", Call,
     "BusXSendToMaster", CallTarget::BusLetter, nullptr, StripState::SendToMaster, BusRow},
};

const AudioBus* busRecord(const ProductionState& show, Kind kind, const std::string& name)
{
    if (kind == Kind::Master)
        return &show.audio.master;
    if (kind == Kind::Bus)
        return &show.audio.bus(AudioBusId::busFromLetterOrA(name.empty() ? 'A' : name[0]));
    return nullptr;
}

}  // namespace

std::span<const StripControl> stripControls()
{
    return kControls;
}

bool stripStateOn(const Store& store, Strip::Kind kind, const std::string& name, StripState state)
{
    const ProductionState& show = store.state;
    if (kind == Kind::Input) {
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
    const AudioBus* bus = busRecord(show, kind, name);
    switch (state) {
    case StripState::Solo: return bus->solo;
    case StripState::Unmuted: return !bus->muted;
    case StripState::SendToMaster: return bus->sendToMaster;
    case StripState::HeadphonesOn: return !show.audio.headphonesMuted;
    default: return false;
    }
}

}  // namespace kvn
