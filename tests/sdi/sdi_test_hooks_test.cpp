// The SDI test hooks answer every argument, bad ones included, with JSON.
#include "app/test_hooks.h"
#include "model/json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

// Runs the registered SDI hooks by name with JSON text and checks the text they answer. Most
// answers are compared as whole strings, so key order, number format and the wording of errors all
// count. Tables cover timecode, camera, caption, packet and teletext requests, including wrong
// types and values out of range. The last test passes the output of the teletext hook back to the
// same hook and compares parsed JSON instead.
std::string hook(const char* name, const std::string& arg)
{
    // An unregistered name gives a null entry; the fixed text then fails the comparison and names
    // the cause, where calling run would crash the test program.
    const kvn::TestHookEntry* entry = kvn::testHookRegistry().find(name);
    return entry ? entry->run(arg) : "no hook";
}

TEST(SdiTestHooks, AnswerWhatTheScriptsAsk)
{
    struct Case {
        const char* hook;
        const char* arg;
        const char* answer;
    };
    // An hour at 29.97 is 6 * 17982 = 107892 frames. Values of the wrong type count as 0 or false,
    // which is still a valid timecode, while "[1]" is refused because the argument must be an
    // object. Camera values are fixed point with 2048 for 1.0, low byte first: 0.5 gives 1024,
    // written 00 04, and 0.05 gives 102, written 66 00. Without "camera" the packet goes to camera
    // 1.
    const Case cases[] = {
        {"sdi.timecode", R"({"frames":1800,"rate":30,"drop":true})",
         R"({"frames":1800,"text":"00:01:00;02","valid":true})"},
        {"sdi.timecode", R"({"ms":3600000,"fps":29.97})", R"({"frames":107892,"text":"01:00:00;00","valid":true})"},
        {"sdi.timecode", R"({"text":"24:00:00:00"})", R"({"frames":0,"text":"00:00:00:00","valid":false})"},
        {"sdi.timecode", R"({"text":"01:00:00:00","rate":25})", R"({"frames":90000,"text":"01:00:00:00","valid":true})"},
        {"sdi.timecode", R"({"frames":10,"rate":0})", R"({"frames":0,"text":"00:00:00:00","valid":false})"},
        {"sdi.timecode", R"({"frames":"x","drop":"yes"})", R"({"frames":0,"text":"00:00:00:00","valid":true})"},
        {"sdi.timecode", R"({"frames":1e300})", R"({"error":"frames out of range"})"},
        {"sdi.timecode", "{}", R"({"error":"text, frames or ms missing"})"},
        {"sdi.timecode", "[1]", R"({"error":"bad json"})"},
        {"sdi.camera", R"({"camera":1,"name":"Iris","values":[0.5]})",
         R"({"hex":"01 06 00 00 00 03 80 00 00 04 00 00"})"},
        {"sdi.camera", R"({"camera":255,"name":"Focus","values":[0.05],"operation":"offset"})",
         R"({"hex":"FF 06 00 00 00 00 80 01 66 00 00 00"})"},
        {"sdi.camera", R"({"name":"Language","text":"en"})", R"({"hex":"01 06 00 00 07 01 05 00 65 6E 00 00"})"},
        {"sdi.camera", R"({"name":"Shutter"})", R"({"error":"Unknown camera parameter Shutter"})"},
        {"sdi.camera", "not json", R"({"error":"bad json"})"},
        {"sdi.captions", R"({"texts":["Hi"],"fps":29.5,"frames":3})", R"({"error":"no CDP frame rate for 29.500000 fps"})"},
        {"sdi.captions", R"({"texts":["Hi"],"fps":25,"frames":1e9})", R"({"error":"frames 0 to 36000"})"},
        {"sdi.captions", R"({"cdps":"96 69"})", R"({"error":"cdps holds hexadecimal texts"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hook(c.hook, c.arg), c.answer) << c.hook << " " << c.arg;

    // One frame at 25 fps without captions: 24 triples, upper-case hexadecimal with spaces.
    std::string cdp = "96 69 55 3F 41 00 00 72 F8 FC 80 80 FD 80 80";
    // The two triples above and these 22 make the 24 announced by the low five bits of F8.
    for (int i = 0; i < 22; ++i)
        cdp += " FA 00 00";
    // The footer repeats the sequence number 00 00, and D9 brings the sum of all 85 bytes (length
    // byte 55) to 0 modulo 256.
    cdp += " 74 00 00 D9";
    EXPECT_EQ(hook("sdi.captions", R"({"texts":[],"fps":25,"frames":1})"), R"({"cdps":[")" + cdp + R"("]})");
}

TEST(SdiTestHooks, DecodeReportsEveryChannelAndTheFaultyPackets)
{
    // C8 E9 is "Hi" with parity bits. The first packet's last byte should be EB for a zero sum, so
    // 00 is reported as a checksum error, yet its text is still decoded. Errors start with the
    // zero-based index of the packet.
    const std::string answer = hook("sdi.captions", R"({"cdps":["96 69 10 4F 41 00 01 72 E1 FC C8 E9 74 00 01 00", "12 34"]})");
    EXPECT_EQ(answer, R"({"CC1":"Hi","CC2":"","CC3":"","CC4":"","S1":"","S2":"","S3":"","S4":"","S5":"","S6":"",)"
                      R"("active":["CC1"],"errors":["0: checksum","1: not a CDP"]})");
}

TEST(SdiTestHooks, PacketHooks)
{
    struct Case {
        const char* hook;
        const char* arg;
        const char* answer;
    };
    // AFD 10 with aspect 1 packs as 10 << 3 | 1 << 2 = 0x54. Tally pairs are program then preview,
    // one nibble per camera after the first byte, low nibble first: camera 2 on program gives 10,
    // camera 3 on preview gives 02. Describing those bytes counts 4 cameras, since two bytes hold
    // four nibbles. The hook clamps numbers: preroll 70000 becomes FF FF and message number -3
    // becomes 00. Empty texts in "sdps" are skipped without an error.
    const Case cases[] = {
        {"sdi.build", R"({"kind":"splice","spliceInsertType":0,"messageNumber":7})",
         R"({"hex":"08 FF FF 00 10 00 00 07 00 00 00 00 01 01 02 00 00"})"},
        {"sdi.build", R"({"kind":"afd","afd":10,"aspect":1})", R"({"hex":"54 00 00 00 00 00 00 00"})"},
        {"sdi.build", R"({"kind":"tally","cameras":[[false,false],[true,false],[false,true]]})", R"({"hex":"00 10 02"})"},
        {"sdi.build", R"({"kind":"tally","cameras":[[1,1]]})", R"({"hex":"00 03"})"},
        {"sdi.build", R"({"kind":"timeSignal","preRollTime":2000,"messageNumber":1})",
         R"({"hex":"08 FF FF 00 12 00 00 01 00 00 00 00 01 01 04 00 02 07 D0"})"},
        {"sdi.build", R"({"kind":"splice","spliceEventId":5,"preRollTime":70000,"messageNumber":-3})",
         R"({"hex":"08 FF FF 00 1E 00 00 00 00 00 00 00 01 01 01 00 0E 01 00 00 00 05 00 00 FF FF 00 00 00 00 01"})"},
        {"sdi.build", R"({"kind":"cdp"})", R"({"error":"kind afd, tally, splice or timeSignal"})"},
        {"sdi.describe", R"({"did":81,"sdid":82,"hex":"00 10 02"})",
         R"({"description":{"cameras":[{"camera":2,"preview":false,"program":true},{"camera":3,"preview":true,"program":false}],)"
         R"("count":4,"format":"Blackmagic tally","monitorPreview":false,"monitorProgram":false,)"
         R"("text":"Tally: program 2, preview 3","version":0},"group":"camera","name":"Blackmagic tally","standard":"Blackmagic"})"},
        {"sdi.describe", R"({"did":69,"sdid":10,"hex":""})",
         R"({"description":null,"group":"other","name":"Unregistered","standard":""})"},
        {"sdi.describe", R"({"did":256,"sdid":0})", R"({"error":"did and sdid 0 to 255"})"},
        {"sdi.describe", R"({"did":65,"sdid":7,"hex":"08 zz"})",
         R"({"error":"hex holds characters other than digits and separators"})"},
        {"sdi.teletext", R"({"page":88,"lines":["x"]})", R"({"error":"page 100 to 899"})"},
        {"sdi.teletext", R"({"lines":["x"],"frames":-1})", R"({"error":"frames 0 to 36000"})"},
        {"sdi.teletext", R"({"sdps":"51 15"})", R"({"error":"sdps holds hexadecimal texts"})"},
        {"sdi.teletext", R"({"sdps":["51 15 0D 01 00 00 00 00 00 74 00 01 00","",""]})",
         R"({"errors":["0: format 01"],"pages":[],"text":""})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hook(c.hook, c.arg), c.answer) << c.hook << " " << c.arg;
}

TEST(SdiTestHooks, TeletextRoundTrip)
{
    // Frame 0 carries the queued page twice (header and row each), the
    // following frames nothing until frame 50 repeats it.
    const kvn::Json encoded = kvn::parseJson(hook("sdi.teletext", R"({"page":801,"lines":["Hello Kavren"],"fps":25,"frames":51})"));
    const kvn::Json& sdps = encoded["sdps"];
    // The entries up to index 50 are read below, so a wrong count must end the test here.
    ASSERT_EQ(sdps.size(), 51u);
    // The 26 characters are the first nine bytes. Length C1 is 193 = 9 + 4 * 45 + 4, for four
    // packets.
    EXPECT_EQ(sdps[0].get<std::string>().substr(0, 26), "51 15 C1 02 87 88 89 8A 00");
    // A frame without packets keeps an empty text, so the index in the array remains the frame
    // number.
    EXPECT_EQ(sdps[1], "");
    EXPECT_EQ(sdps[49], "");
    // Length 67 is 103 = 9 + 2 * 45 + 4: the repeat sends the header and the row once.
    EXPECT_EQ(sdps[50].get<std::string>().substr(0, 26), "51 15 67 02 87 88 00 00 00");
    // The array goes back in with its empty entries. The exact comparison also shows that "errors"
    // is absent when nothing failed.
    const kvn::Json decoded = kvn::parseJson(hook("sdi.teletext", R"({"page":801,"sdps":)" + sdps.dump() + "}"));
    EXPECT_EQ(decoded, (kvn::Json{{"pages", {801}}, {"text", "Hello Kavren"}}));
}

}  // namespace
