/*
 * Defines how a module's setup is stored, read back and handed to a running meeting. One field
 * table drives both writing and reading, and the lists give the choices a setup can name. The
 * MeetingModule methods here write to the store first and only then turn to the service, because
 * Service::join takes its setup from the store and not from the caller.
 */
#include "meetings/common/meeting_setup.h"

#include "meetings/common/meeting_module.h"
#include "meetings/common/setup_fields.h"
#include "meetings/common/setup_storage.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::meeting {

namespace {

// One row serves both directions, so a new member needs just a row here. The keys are the stored
// form: a renamed one no longer finds values saved under the old name.
constexpr SetupField<MeetingSetup> kFields[] = {
    {.key = "link", .text = &MeetingSetup::link},
    {.key = "name", .text = &MeetingSetup::name},
    {.key = "resolution", .text = &MeetingSetup::resolution},
    {.key = "videoSource", .text = &MeetingSetup::videoSource},
    {.key = "audioSource", .text = &MeetingSetup::audioSource},
    {.key = "kbps", .number = &MeetingSetup::kbps, .least = kLeastKbps, .most = kMostKbps},
    {.key = "direct", .flag = &MeetingSetup::direct},
    {.key = "blackCards", .flag = &MeetingSetup::blackCards},
};

}  // namespace

Json writeSetup(const MeetingSetup& setup) { return writeFields<MeetingSetup>(kFields, setup); }

// A key that is missing or of another type keeps the record's own value.
void readSetup(const Json& value, MeetingSetup& setup)
{
    // The values from before the call serve as the fallback for each field, so a partial record
    // changes only what it holds.
    const MeetingSetup kept = setup;
    readFields<MeetingSetup>(kFields, value, setup, kept);
}

const std::vector<std::string>& resolutions()
{
    static const std::vector<std::string> list{"180P", "360P", "720P", "1080P"};
    return list;
}

const std::vector<std::string>& videoSources()
{
    // Service compares with "None" literally to decide whether to send, here and in the audio
    // list, so the spelling must match.
    static const std::vector<std::string> list{"Output 1", "Output 2", "Output 3", "Output 4", "None"};
    return list;
}

const std::vector<std::string>& audioSources()
{
    static const std::vector<std::string> list{"Master", "Bus A", "Bus B", "Bus C", "Bus D",
                                               "Bus E",  "Bus F", "Bus G", "None"};
    return list;
}

// Keys come in the production's order, which matters: Service::join reads the setup of the first.
std::vector<std::string> MeetingModule::moduleInputs() const
{
    std::vector<std::string> keys;
    for (const InputState& input : store().state.inputs)
        if (input.type == table_.typeName)
            keys.push_back(input.key);
    return keys;
}

MeetingSetup MeetingModule::loadSetup(const std::string& inputKey) const
{
    MeetingSetup setup;
    if (const Json* stored = findStoredSetup(store(), table_.typeName, inputKey))
        readSetup(*stored, setup);
    return setup;
}

void MeetingModule::saveSetup(const MeetingSetup& setup, bool joinNow)
{
    storeSetup(store(), table_.typeName, writeSetup(setup), setup.resolution);
    if (!service_)
        return;
    // A running meeting of the same link is adjusted in place, even with joinNow. With another
    // link and no joinNow it carries on under its old setup.
    if (service_->active() && setup.link == service_->setup().link)
        service_->applySetup(setup);
    else if (joinNow)
        service_->join();
}

void MeetingModule::updateSetup(const std::string& inputKey, const std::function<void(MeetingSetup&)>& change)
{
    // The change works on a copy, so nothing is stored until it returns; if it throws, the stored
    // setup stays as it was.
    MeetingSetup setup = loadSetup(inputKey);
    change(setup);
    storeSetup(store(), table_.typeName, writeSetup(setup), setup.resolution);
    if (service_ && service_->active() && setup.link == service_->setup().link)
        service_->applySetup(setup);
}

void MeetingModule::setParam(const std::string& inputKey, const std::string& name, const Json& value)
{
    setInputParam(store(), inputKey, name, value);
}

void MeetingModule::selectParticipant(const std::string& inputKey, const std::string& name)
{
    setParam(inputKey, "participant", name);
}

}  // namespace kvn::meeting
