/*
 * Finds a Video Delay input and switches the recording flag kept in its source parameters. The
 * flag is read from the store, the new value is worked out, and the change is written back through
 * the engine's patchInput.
 */
#include "ui/tools/video_delay.h"

#include "engine/engine.h"
#include "model/api_error.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"

namespace kvn {

namespace {

constexpr char kVideoDelayType[] = "VideoDelay";

bool delayRecordingOf(const InputState& input)
{
    if (!input.source.params)
        return true;
    const Json& params = input.source.params->get();
    if (!params.is_object())
        return true;
    const auto it = params.find("delayRecording");
    // Recording counts as on unless the value is exactly a boolean false: a missing entry, or a
    // string such as "no", reads as true.
    return it == params.end() || !it->is_boolean() || it->get<bool>();
}

}  // namespace

const InputState& findVideoDelayInput(const Store& store, const std::string& inputKey)
{
    const InputState* input = inputKey.empty() ? nullptr : store.inputByKey(inputKey);
    // Also reached when a given key matches no input, not just when the key is empty.
    if (!input)
        for (const InputState& candidate : store.state.inputs)
            if (candidate.type == kVideoDelayType) {
                input = &candidate;
                break;
            }
    if (!input || input->type != kVideoDelayType)
        throw ApiError("Video Delay input not found");
    return *input;
}

void switchDelayRecording(Engine& engine, const std::string& inputKey, DelayRecording change)
{
    const InputState& input = findVideoDelayInput(engine.store(), inputKey);
    // Toggle is settled here, before the patch, so the lambda writes a fixed value.
    const bool on = change == DelayRecording::Start  ? true
                    : change == DelayRecording::Stop ? false
                                                     : !delayRecordingOf(input);
    engine.patchInput(input.key, [on](InputState& found) {
        // Starts from the existing parameters so the other entries survive; anything but an object
        // is replaced by an empty one.
        JsonValue params = found.source.params && found.source.params->get().is_object() ? *found.source.params
                                                                                          : JsonValue::emptyObject();
        params.editObject()["delayRecording"] = on;
        found.source.params = std::move(params);
    });
}

}  // namespace kvn
