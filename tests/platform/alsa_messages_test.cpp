// The ALSA library's own error output becomes one log line, not a screenful.
#include "platform/alsa_messages.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

namespace kvn {
namespace {

void openMissingDevice()
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "kvn_no_such_device", SND_PCM_STREAM_PLAYBACK, 0) == 0)
        snd_pcm_close(pcm);
}

TEST(AlsaMessages, CaughtAndToldOnceInsteadOfPrinted)
{
    catchAlsaMessages();
    takeAlsaMessages("an earlier step");
    testing::internal::CaptureStderr();
    openMissingDevice();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(takeAlsaMessages("opening a device"),
              "ALSA library: 1 message while opening a device, the first: Unknown PCM kvn_no_such_device");
    EXPECT_EQ(takeAlsaMessages("opening a device"), "");  // nothing new
    openMissingDevice();
    EXPECT_EQ(takeAlsaMessages("opening a device"), "");  // the same again: said already
}

}  // namespace
}  // namespace kvn
