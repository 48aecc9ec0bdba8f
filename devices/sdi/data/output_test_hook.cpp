/*
 * Turns a JSON argument into a start or stop of an output's record, going through the same
 * functions as the real output.
 */
#include "devices/sdi/data/output_test_hook.h"
#include "devices/sdi/data/output_embedding.h"
#include "model/json.h"

#include <nlohmann/json.hpp>

namespace kvn::sdi {

std::string outputTestHook(const std::string& argument)
{
    const Json j = tryParseJson(argument);
    // A missing index counts as 0, while one that is not an integer is refused.
    if (!j.is_object() || !j.value("index", Json(0)).is_number_integer())
        return "bad json";
    const int index = j.value("index", 0);
    if (j.value("stop", false)) {
        stopOutputRecord(index);
        return "stopped";
    }
    OutputDesc info;
    info.deviceName = j.value("device", std::string());
    info.frameRate = j.value("fps", 25.0);
    startOutputRecord(index, info, j.value("caps", Json::object()));
    return "started";
}

}  // namespace kvn::sdi
