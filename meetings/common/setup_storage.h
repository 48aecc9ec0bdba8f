#pragma once
// Where a meeting service's set-up lives: under "meeting" in the params of
// every input of the service's type, so that a preset carries the meeting,
// beside each input's own keys ("participant", "resolution", ...). One
// implementation for every service. GUI thread.
#include "model/json.h"

#include <string>

namespace kvn {
class Store;
struct InputState;
}  // namespace kvn

namespace kvn::meeting {

// The set-up an input keeps, or null.
const Json* storedSetup(const InputState& input);
// The set-up kept by the input of `inputKey`, else by the first input of
// type `typeName` (production order) that keeps one; null when none does.
const Json* findStoredSetup(const Store& store, const std::string& typeName, const std::string& inputKey);
// One structural patch: every input of type `typeName` keeps `setup` under
// "meeting" and `resolution` under "resolution" when it has none of its own
// (params made an object first when unset or of another type). Nothing,
// not even a revision step, without such an input.
void storeSetup(Store& store, const std::string& typeName, const Json& setup, const std::string& resolution);
// One structural patch of one key of an input's params (made an object
// first); nothing when the input does not exist.
void setInputParam(Store& store, const std::string& inputKey, const std::string& name, const Json& value);

}  // namespace kvn::meeting
