// The media hook's requests as its ops read them: numbers past their
// ranges are refused or passed over, never cut down to another value.
#include "harness/meetings/probe_commands.h"

#include <gtest/gtest.h>

namespace kvn::telemost {
namespace {

TEST(ProbeCommands, ListenReadsItsPortAndPayloadTypesWithinTheirRanges)
{
    const struct {
        const char* text;
        const char* error;
        PayloadMap payloads;
    } cases[] = {
        {R"({"op":"listen","port":5004,"payloads":{"96":"vp8","97x":"h264","128":"vp9","-1":"vp9",
             "99999999999":"h264"},"rtx":{"97":96,"98":300,"99":-1}})",
         "", {{{96, "vp8"}}, {{97, 96}}}},
        // 2^32 + 1 read as an int was port 1.
        {R"({"op":"listen","port":4294967297,"payloads":{"96":"vp8"}})", "listen needs a port from 1 to 65535", {}},
        {R"({"op":"listen","port":5004,"payloads":{"4294967392":"vp8"}})", "listen needs payloads", {}},
        {R"({"op":"listen","port":"5004"})", "listen needs a port", {}},
        {R"({"op":"answer","offer":"v=0","send":"green"})", "answer needs a colour to send (#RRGGBB)", {}},
        {R"({"op":"fly"})", "meetings.media knows listen, answer, sending, png, wav, stats and close", {}},
        {R"([1])", "meetings.media takes a JSON object", {}},
    };
    for (const auto& c : cases) {
        ProbeCommand command;
        EXPECT_EQ(readProbeCommand(c.text, command), c.error) << c.text;
        if (*c.error == 0)
            EXPECT_EQ(command.payloads, c.payloads) << c.text;
    }
}

TEST(ProbeCommands, PngTakesOnlyAnSsrcThatIsOne)
{
    ProbeCommand command;
    ASSERT_EQ(readProbeCommand(R"({"op":"png","path":"/tmp/p.png","ssrc":4294967297})", command), "");
    EXPECT_EQ(command.ssrc, 0u);  // the newest of any stream, not stream 1
    ASSERT_EQ(readProbeCommand(R"({"op":"png","path":"/tmp/p.png","ssrc":4294967295})", command), "");
    EXPECT_EQ(command.ssrc, 4294967295u);
}

}  // namespace
}  // namespace kvn::telemost
