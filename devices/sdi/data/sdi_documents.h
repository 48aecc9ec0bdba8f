#pragma once
// The SDI documents of the "sdi" route: the per-input document (what one
// input's signal carries) and the status document (the DeckLink inputs,
// the settings, the output timecode, the running outputs and the devices).
// Built fresh on each call from copies taken under the locks, one lock at
// a time. GUI thread.
#include "model/json.h"

#include <deque>
#include <string>

namespace kvn {

class Store;

namespace sdi {

// The events of a log queue, oldest first, each with "at" replaced by
// "ageMs" = now - at (0 for an entry without "at").
Json packetLogJson(double nowMs, const std::deque<JsonValue>& log);
// The document of the input `inputKey`: key, number, title and device when
// the show has it; captureMode and camera always; "capturing" false and
// nothing more when it has no record.
Json inputJson(const Store& store, const std::string& inputKey);
// The status document; the timecode at the production's rate `fps`.
Json statusJson(const Store& store, double fps);

}  // namespace sdi
}  // namespace kvn
