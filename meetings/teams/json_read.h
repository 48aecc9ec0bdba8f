#pragma once
// Reading the service's JSON without exceptions (a missing or wrongly typed
// member reads as empty) and writing it compact: the meetings' readers.
#include "meetings/common/json_members.h"

#include <nlohmann/json.hpp>

namespace kvn::teams {

using meeting::compactJson;
using meeting::memberOf;
using meeting::textOf;

}  // namespace kvn::teams
