#include "meetings/zoom/meeting_setup.h"

#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

constexpr const char* kZoomType = "Zoom";

// One field of the set-up: its key (the field's name), where it lives and
// its default. Exactly one of the member pointers is set.
struct SetupField {
    const char* key;
    std::string MeetingSetup::*text;
    bool MeetingSetup::*flag;
    const char* textDefault;
    bool flagDefault;
};

constexpr SetupField kFields[] = {
    {"type", &MeetingSetup::type, nullptr, "Join", false},
    {"id", &MeetingSetup::id, nullptr, "", false},
    {"password", &MeetingSetup::password, nullptr, "", false},
    {"hostId", &MeetingSetup::hostId, nullptr, "", false},
    {"hostTopic", &MeetingSetup::hostTopic, nullptr, "", false},
    {"name", &MeetingSetup::name, nullptr, "Kavren", false},
    {"capture", &MeetingSetup::capture, nullptr, "Recording", false},
    {"resolution", &MeetingSetup::resolution, nullptr, "720P", false},
    {"videoSource", &MeetingSetup::videoSource, nullptr, "Output 1", false},
    {"audioSource", &MeetingSetup::audioSource, nullptr, "Master", false},
    {"originalSound", nullptr, &MeetingSetup::originalSound, nullptr, true},
    {"hifiMusic", nullptr, &MeetingSetup::hifiMusic, nullptr, false},
    {"echoCancel", nullptr, &MeetingSetup::echoCancel, nullptr, false},
    {"stereo", nullptr, &MeetingSetup::stereo, nullptr, true},
    {"simulate", nullptr, &MeetingSetup::simulate, nullptr, false},
    {"blackCards", nullptr, &MeetingSetup::blackCards, nullptr, false},
};

void setDefault(const SetupField& field, MeetingSetup& setup)
{
    if (field.text)
        setup.*field.text = field.textDefault;
    else
        setup.*field.flag = field.flagDefault;
}

// The input's params object, or null when it has none.
const Json* paramsOf(const InputState& input)
{
    if (!input.source.params || !input.source.params->isObject())
        return nullptr;
    return &input.source.params->get();
}

const Json* meetingOf(const InputState& input)
{
    const Json* params = paramsOf(input);
    if (!params)
        return nullptr;
    const auto meeting = params->find("meeting");
    return meeting == params->end() ? nullptr : &*meeting;
}

}  // namespace

MeetingSetup::MeetingSetup()
{
    for (const SetupField& field : kFields)
        setDefault(field, *this);
}

Json writeSetup(const MeetingSetup& setup)
{
    Json out = Json::object();
    for (const SetupField& field : kFields) {
        if (field.text)
            out[field.key] = setup.*field.text;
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
        const bool present = member != value.end();
        if (field.text && present && member->is_string())
            setup.*field.text = member->get<std::string>();
        else if (field.flag && present && member->is_boolean())
            setup.*field.flag = member->get<bool>();
        else
            setDefault(field, setup);  // missing, or of another JSON type
    }
}

std::string setupIdentity(const MeetingSetup& setup)
{
    const std::string& target = setup.type == "Host" ? setup.hostId : setup.id;
    return setup.type + ":" + target + ":" + setup.password + ":" + (setup.simulate ? "s" : "");
}

Json soundMessage(const MeetingSetup& setup)
{
    return Json{{"t", "sound"},
                {"original", setup.originalSound},
                {"hifi", setup.hifiMusic},
                {"echo", setup.echoCancel},
                {"stereo", setup.stereo}};
}

std::vector<std::string> zoomInputKeys()
{
    std::vector<std::string> keys;
    for (const InputState& input : Store::instance().state.inputs)
        if (input.type == kZoomType)
            keys.push_back(input.key);
    return keys;
}

MeetingSetup setupForInput(const std::string& inputKey)
{
    MeetingSetup setup;
    const Store& store = Store::instance();
    if (const InputState* input = store.inputByKey(inputKey)) {
        if (const Json* meeting = meetingOf(*input)) {
            readSetup(*meeting, setup);
            return setup;
        }
    }
    for (const InputState& input : store.state.inputs) {
        if (input.type != kZoomType)
            continue;
        if (const Json* meeting = meetingOf(input)) {
            readSetup(*meeting, setup);
            return setup;
        }
    }
    return setup;
}

void storeSetup(const MeetingSetup& setup)
{
    const Json written = writeSetup(setup);
    Store::instance().patch(
        [&](ProductionState& show) {
            for (InputState& input : show.inputs) {
                if (input.type != kZoomType)
                    continue;
                if (!input.source.params)
                    input.source.params = JsonValue::emptyObject();
                Json& params = input.source.params->editObject();
                params["meeting"] = written;
                if (!params.contains("resolution"))
                    params["resolution"] = setup.resolution;
            }
        },
        true);
}

void patchSetup(const std::string& inputKey, const std::function<void(MeetingSetup&)>& change)
{
    MeetingSetup setup = setupForInput(inputKey);
    change(setup);
    saveSetup(setup, false);
}

void setParam(const std::string& inputKey, const std::string& name, const Json& value)
{
    const InputState* target = Store::instance().inputByKey(inputKey);
    if (!target || target->type != kZoomType)
        return;  // nothing to change: no revision step either
    Store::instance().patch(
        [&](ProductionState& show) {
            for (InputState& input : show.inputs) {
                if (input.key != inputKey || input.type != kZoomType)
                    continue;
                if (!input.source.params)
                    input.source.params = JsonValue::emptyObject();
                input.source.params->editObject()[name] = value;
            }
        },
        true);
}

void setParticipant(const std::string& inputKey, const std::string& name) { setParam(inputKey, "participant", name); }

}  // namespace kvn::zoom
