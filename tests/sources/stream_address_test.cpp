// Addresses inside library log lines are shown without their secrets.
#include "sources/url_redaction.h"

#include <gtest/gtest.h>

namespace kvn::test {
namespace {

TEST(StreamAddresses, SecretsInLogLinesAreHidden)
{
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"[srt @ 0x1] Connection to srt://127.0.0.1:9000?passphrase=wrong-one&pbkeylen=16 failed: Input/output error\n",
         "[srt @ 0x1] Connection to srt://127.0.0.1:9000?passphrase=***&pbkeylen=16 failed: Input/output error\n"},
        {"[hls @ 0x2] Opening 'http://ann:pw@cdn/x/seg1.ts' for reading\n",
         "[hls @ 0x2] Opening 'http://ann:***@cdn/x/seg1.ts' for reading\n"},
        {"rtmp://a/live?streamid=k1 and srt://b:1?streamid=k2", "rtmp://a/live?streamid=*** and srt://b:1?streamid=***"},
        // A stream key stands where an RTMP stream name does, whatever its length ...
        {"[flv @ 0x3] Failed to open 'rtmp://live.example/app/audit': I/O error",
         "[flv @ 0x3] Failed to open 'rtmp://live.example/app/****': I/O error"},
        {"Stream 1: streaming to RTMPS://h:443/live2/x", "Stream 1: streaming to RTMPS://h:443/live2/****"},
        {"rtmp://h/app/a?x=1 next", "rtmp://h/app/**** next"},
        // ... and nowhere else: the same letters in a folder's name stay.
        {"Recording 1: /media/audit-load/take.mp4 and rtmp://h/app/audit", "Recording 1: /media/audit-load/take.mp4 and rtmp://h/app/****"},
        {"Unable to open rtmp://h/live/k3y: Connection refused", "Unable to open rtmp://h/live/****: Connection refused"},
        {"rtmp://h/app", "rtmp://h/app"},
        {"rtmp://h/app/", "rtmp://h/app/"},
        {"no address here", "no address here"},
        {":// alone", ":// alone"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(redactAddresses(c.line), c.shown) << c.line;
}

}  // namespace
}  // namespace kvn::test
