#pragma once
// What the device thread read of one device and published beside the
// device list: its description and its status document, shared read-only
// by every reader, and how long ago they were read.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>

namespace kvn::decklink {

struct DocumentCopy {
    std::shared_ptr<const nlohmann::json> description;  // deviceJson
    std::shared_ptr<const nlohmann::json> status;       // statusJson ("user" as of the read)
    std::int64_t ageMs = 0;                             // filled when handed out
};

}  // namespace kvn::decklink
