/*
 * Turns set-ups into JSON and back through one field table, and reads and writes them in the
 * process-wide store under the type "Zoom". Edits follow one path: patchSetup() reads a set-up,
 * changes the copy and passes it to saveSetup(), which stores it and informs the service.
 * setParam() goes round that path, since it changes a single key of one input and leaves the
 * meeting set-up alone.
 */
#include "meetings/zoom/meeting_setup.h"

#include "meetings/common/meeting_setup.h"
#include "meetings/common/setup_fields.h"
#include "meetings/common/setup_storage.h"
#include "model/input_state.h"
#include "model/store.h"

#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

constexpr const char* kZoomType = "Zoom";

// The key of each field is its name.
constexpr meeting::SetupField<MeetingSetup> kFields[] = {
    {.key = "type", .text = &MeetingSetup::type},
    {.key = "id", .text = &MeetingSetup::id},
    {.key = "password", .text = &MeetingSetup::password},
    {.key = "hostId", .text = &MeetingSetup::hostId},
    {.key = "hostTopic", .text = &MeetingSetup::hostTopic},
    {.key = "name", .text = &MeetingSetup::name},
    {.key = "capture", .text = &MeetingSetup::capture},
    {.key = "resolution", .text = &MeetingSetup::resolution},
    {.key = "videoSource", .text = &MeetingSetup::videoSource},
    {.key = "audioSource", .text = &MeetingSetup::audioSource},
    {.key = "originalSound", .flag = &MeetingSetup::originalSound},
    {.key = "hifiMusic", .flag = &MeetingSetup::hifiMusic},
    {.key = "echoCancel", .flag = &MeetingSetup::echoCancel},
    {.key = "stereo", .flag = &MeetingSetup::stereo},
    {.key = "simulate", .flag = &MeetingSetup::simulate},
    {.key = "blackCards", .flag = &MeetingSetup::blackCards},
};

}  // namespace

Json writeSetup(const MeetingSetup& setup) { return meeting::writeFields<MeetingSetup>(kFields, setup); }

// A key that is missing or of another JSON type gives its field the default.
void readSetup(const Json& value, MeetingSetup& setup)
{
    // The fresh MeetingSetup supplies the defaults, so they are written down once, in the struct.
    meeting::readFields<MeetingSetup>(kFields, value, setup, MeetingSetup{});
}

std::string setupIdentity(const MeetingSetup& setup)
{
    // Only the target that the type uses counts: a changed hostId does not make a "Join" set-up
    // another meeting. Type "Join", id "12345" and passcode "pw" give "Join:12345:pw:", and
    // "Join:12345:pw:s" when simulated.
    const std::string& target = setup.type == "Host" ? setup.hostId : setup.id;
    return setup.type + ":" + target + ":" + setup.password + ":" + (setup.simulate ? "s" : "");
}

Json soundMessage(const MeetingSetup& setup)
{
    // All four switches are always present, which lets applySetup() compare two messages to find a
    // change.
    return Json{{"t", "sound"},
                {"original", setup.originalSound},
                {"hifi", setup.hifiMusic},
                {"echo", setup.echoCancel},
                {"stereo", setup.stereo}};
}

std::vector<std::string> zoomInputKeys()
{
    // Stays empty when there is no Zoom input; join() reports that as a failure.
    std::vector<std::string> keys;
    for (const InputState& input : Store::instance().state.inputs)
        if (input.type == kZoomType)
            keys.push_back(input.key);
    return keys;
}

MeetingSetup setupForInput(const std::string& inputKey)
{
    // Starts from the defaults, which are returned unchanged when no stored set-up is found.
    MeetingSetup setup;
    if (const Json* stored = meeting::findStoredSetup(Store::instance(), kZoomType, inputKey))
        readSetup(*stored, setup);
    return setup;
}

void storeSetup(const MeetingSetup& setup)
{
    meeting::storeSetup(Store::instance(), kZoomType, writeSetup(setup), setup.resolution);
}

void patchSetup(const std::string& inputKey, const std::function<void(MeetingSetup&)>& change)
{
    // The key only chooses which set-up to start from: the changed copy is saved to every Zoom
    // input, not just this one.
    MeetingSetup setup = setupForInput(inputKey);
    change(setup);
    saveSetup(setup, false);
}

void setParam(const std::string& inputKey, const std::string& name, const Json& value)
{
    const InputState* target = Store::instance().inputByKey(inputKey);
    if (!target || target->type != kZoomType)
        return;  // nothing to change: no revision step either
    meeting::setInputParam(Store::instance(), inputKey, name, value);
}

// The name becomes a JSON string by implicit conversion.
void setParticipant(const std::string& inputKey, const std::string& name) { setParam(inputKey, "participant", name); }

const std::vector<std::string>& returnVideoChoices() { return meeting::videoSources(); }
const std::vector<std::string>& returnAudioChoices() { return meeting::audioSources(); }

}  // namespace kvn::zoom
