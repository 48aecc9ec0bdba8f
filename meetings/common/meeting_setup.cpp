#include "meetings/common/meeting_setup.h"

#include "meetings/common/meeting_module.h"
#include "model/input_params.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::meeting {

namespace {

// One field of the setup: its key, where it lives (one of the members).
struct SetupField {
    const char* key;
    std::string MeetingSetup::*text;
    int MeetingSetup::*number;
    bool MeetingSetup::*flag;
};

constexpr SetupField kFields[] = {
    {"link", &MeetingSetup::link, nullptr, nullptr},
    {"name", &MeetingSetup::name, nullptr, nullptr},
    {"resolution", &MeetingSetup::resolution, nullptr, nullptr},
    {"videoSource", &MeetingSetup::videoSource, nullptr, nullptr},
    {"audioSource", &MeetingSetup::audioSource, nullptr, nullptr},
    {"kbps", nullptr, &MeetingSetup::kbps, nullptr},
    {"direct", nullptr, nullptr, &MeetingSetup::direct},
    {"blackCards", nullptr, nullptr, &MeetingSetup::blackCards},
};

const Json* meetingOf(const InputState& input)
{
    if (!input.source.params || !input.source.params->isObject())
        return nullptr;
    const Json& params = input.source.params->get();
    const auto meeting = params.find("meeting");
    return meeting == params.end() ? nullptr : &*meeting;
}

// The input's params as an object to edit (made one when unset or another type).
Json& editParams(InputState& input)
{
    if (!input.source.params || !input.source.params->isObject())
        input.source.params = JsonValue::emptyObject();
    return input.source.params->editObject();
}

}  // namespace

Json writeSetup(const MeetingSetup& setup)
{
    Json out = Json::object();
    for (const SetupField& field : kFields) {
        if (field.text)
            out[field.key] = setup.*field.text;
        else if (field.number)
            out[field.key] = setup.*field.number;
        else
            out[field.key] = setup.*field.flag;
    }
    return out;
}

void readSetup(const Json& value, MeetingSetup& setup)
{
    if (!value.is_object())
        return;
    for (const SetupField& field : kFields) {
        const auto member = value.find(field.key);
        if (member == value.end())
            continue;
        if (field.text && member->is_string())
            setup.*field.text = member->get<std::string>();
        else if (field.number && member->is_number()) {
            const double kbps = member->get<double>();
            setup.*field.number = int(std::clamp(kbps, double(kLeastKbps), double(kMostKbps)));
        } else if (field.flag && member->is_boolean())
            setup.*field.flag = member->get<bool>();
        // any other type: an edited or imported preset; the field keeps its value
    }
}

const std::vector<std::string>& resolutions()
{
    static const std::vector<std::string> list{"180P", "360P", "720P", "1080P"};
    return list;
}

const std::vector<std::string>& videoSources()
{
    static const std::vector<std::string> list{"Output 1", "Output 2", "Output 3", "Output 4", "None"};
    return list;
}

const std::vector<std::string>& audioSources()
{
    static const std::vector<std::string> list{"Master", "Bus A", "Bus B", "Bus C", "Bus D",
                                               "Bus E",  "Bus F", "Bus G", "None"};
    return list;
}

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
    if (const InputState* input = store().inputByKey(inputKey))
        if (const Json* meeting = meetingOf(*input)) {
            readSetup(*meeting, setup);
            return setup;
        }
    for (const InputState& input : store().state.inputs)
        if (input.type == table_.typeName)
            if (const Json* meeting = meetingOf(input)) {
                readSetup(*meeting, setup);
                return setup;
            }
    return setup;
}

namespace {

void storeSetup(Store& store, const std::string& typeName, const MeetingSetup& setup)
{
    bool any = false;
    for (const InputState& input : store.state.inputs)
        any |= input.type == typeName;
    if (!any)
        return;  // nothing to change: no revision step either
    const Json written = writeSetup(setup);
    store.patch(
        [&](ProductionState& show) {
            for (InputState& input : show.inputs) {
                if (input.type != typeName)
                    continue;
                Json& params = editParams(input);
                params["meeting"] = written;
                if (!params.contains("resolution"))
                    params["resolution"] = setup.resolution;
            }
        },
        true);
}

}  // namespace

void MeetingModule::saveSetup(const MeetingSetup& setup, bool joinNow)
{
    storeSetup(store(), table_.typeName, setup);
    if (!service_)
        return;
    if (service_->active() && setup.link == service_->setup().link)
        service_->applySetup(setup);
    else if (joinNow)
        service_->join();
}

void MeetingModule::updateSetup(const std::string& inputKey, const std::function<void(MeetingSetup&)>& change)
{
    MeetingSetup setup = loadSetup(inputKey);
    change(setup);
    storeSetup(store(), table_.typeName, setup);
    if (service_ && service_->active() && setup.link == service_->setup().link)
        service_->applySetup(setup);
}

void MeetingModule::setParam(const std::string& inputKey, const std::string& name, const Json& value)
{
    if (!store().inputByKey(inputKey))
        return;
    store().patch(
        [&](ProductionState& show) {
            for (InputState& input : show.inputs)
                if (input.key == inputKey)
                    editParams(input)[name] = value;
        },
        true);
}

void MeetingModule::selectParticipant(const std::string& inputKey, const std::string& name)
{
    setParam(inputKey, "participant", name);
}

}  // namespace kvn::meeting
