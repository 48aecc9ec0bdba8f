// What a test script asks the media layer's test hook ("meetings.media"):
// any text read as its ops are read. Nothing may crash or throw; an op
// that reads well holds what it acts on: a port from 1 to 65535 and
// payload types from 0 to 127 for listen, a colour for answer, and no op
// but the hook's own.
#include "fuzz_check.h"
#include "harness/meetings/probe_commands.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    kvn::telemost::ProbeCommand command;
    const std::string error = kvn::telemost::readProbeCommand(std::string(reinterpret_cast<const char*>(data), size), command);
    if (!error.empty())
        return 0;
    if (command.op == "listen") {
        check(command.port >= 1 && command.port <= 65535 && !command.payloads.codecs.empty());
        for (const auto& [type, codec] : command.payloads.codecs)
            check(type >= 0 && type <= 127);
        for (const auto& [type, repeated] : command.payloads.rtx)
            check(type >= 0 && type <= 127 && repeated >= 0 && repeated <= 127);
    } else if (command.op == "answer") {
        check(command.rgb <= 0xFFFFFF);
    } else {
        check(command.op == "sending" || command.op == "png" || command.op == "wav" || command.op == "stats" ||
              command.op == "close");
    }
    return 0;
}
