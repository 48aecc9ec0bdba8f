/*
 * Starts controls as an empty array and values as an empty object.
 */
#include "sources/custom/custom_shared.h"

#include "audio/audio_tap.h"

#include <nlohmann/json.hpp>

namespace kvn::custom {

Shared::Shared() : controls(Json::array()), values(Json::object()) {}
Shared::~Shared() = default;

}  // namespace kvn::custom
