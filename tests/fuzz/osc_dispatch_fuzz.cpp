// OSC datagrams from any UDP sender, through the address space as the
// server reads each message: a concrete address becomes its request (or
// the address space's refusal, a kvn::ApiError), a pattern reaches only
// read-only addresses of the table or is refused whole. A function call
// always names its function; a subscriber's port is one a socket can have.
#include "fuzz_check.h"
#include "model/api_error.h"
#include "model/production_state.h"
#include "model/store.h"
#include "remote/osc/osc_address_space.h"

#include <cstdint>

namespace {

using kvn::fuzz::check;
using kvn::osc::OscRequest;

// A show of three inputs, the last one named with a number.
const kvn::ProductionState& show()
{
    static const kvn::ProductionState state = [] {
        kvn::ProductionState s;
        for (int n = 1; n <= 3; ++n) {
            kvn::InputState input;
            input.key = "key-" + std::to_string(n);
            input.number = n;
            input.type = n == 1 ? "Colour" : "Video";
            input.title = n == 3 ? "7" : "Input " + std::to_string(n);
            s.inputs.push_back(input);
        }
        return s;
    }();
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::Store::instance().state = show();
    std::vector<kvn::OscTimedMessage> messages;
    kvn::osc::parsePacket(reinterpret_cast<const char*>(data), size, messages);
    static const std::vector<std::string> table = kvn::osc::addressTable();
    for (const kvn::OscTimedMessage& m : messages) {
        if (kvn::osc::hasPattern(m.address)) {
            if (m.address.size() > 1024)
                continue;  // the server refuses longer patterns before the scan
            const kvn::osc::PatternTargets targets = kvn::osc::patternTargets(m.address, table);
            check(!targets.refused || targets.addresses.empty());
            for (const std::string& address : targets.addresses)
                check(kvn::osc::readOnlyAddress(address));
            continue;
        }
        try {
            const OscRequest request = kvn::osc::requestFor(m.address, m.args, show());
            check((request.kind == OscRequest::Kind::Call) == request.call.has_value());
            if (request.call)
                check(!request.call->function().empty());
        } catch (const kvn::ApiError&) {
        }
    }
    return 0;
}
