// The meeting's pictures against the stand-in plug-in (a real process
// writing real blocks): a plug-in that rewrites the slot being read never
// gets a picture of two frames through, and notices or geometries that do
// not fit copy nothing.
#include "meetings/zoom/zoom_service.h"

#include "meetings/zoom/plugin_probe.h"
#include "meetings/zoom/zoom_source.h"
#include "model/input_params.h"
#include "sources/frame_feed.h"
#include "zoom_test_support.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace kvn::zoom {
namespace {

using test::spinUntil;

// The frame number the stand-in stamps into a corner: 16 blocks of 8 x 8
// in the top rows at the left, or in the bottom rows at the right.
int stampAt(const VideoFrame& frame, bool bottomRight)
{
    const int row = bottomRight ? frame.height - 4 : 4;
    const int x0 = bottomRight ? frame.width - 128 : 0;
    int number = 0;
    for (int bit = 0; bit < 16; ++bit)
        if (frame.planes[0][row * frame.strides[0] + x0 + bit * 8 + 4] > 128)
            number |= 1 << bit;
    return number;
}

class ZoomMediaStandIn : public testing::Test {
protected:
    void SetUp() override
    {
        test::clearZoomInputs();
        qputenv("KVN_ZOOM_PLUGIN", KVN_ZOOM_STANDIN);
        qputenv("KVN_ZOOM_SIMULATE", "1");
        MeetingSetup setup;
        setup.id = "123456789";
        test::addZoomInput("z1", &setup);
    }
    void TearDown() override
    {
        source.reset();
        service.reset();
        forgetPluginCaps();
        Store::instance().state.inputs.clear();
        for (const char* name : {"KVN_ZOOM_PLUGIN", "KVN_ZOOM_SIMULATE", "KVN_ZOOM_SIM_ARGS"})
            qunsetenv(name);
    }
    // The meeting joined through the stand-in with `args`, its picture
    // stream routed to z1, whose source keeps every picture queued.
    void join(const char* args, const char* resolution = "360P")
    {
        Json params = inputParams("z1");
        params["resolution"] = resolution;
        Store::instance().inputByKey("z1")->source.params = JsonValue(params);
        qputenv("KVN_ZOOM_SIM_ARGS", QByteArray("--participants Anna ") + args);
        service = std::make_unique<Service>();
        service->join();
        ASSERT_TRUE(spinUntil([&] {
            const InputRoute* route = service->routeOf("z1");
            return route && route->videoStream != 0 && route->audioStream != 0;
        }, 15000)) << service->status().state << " " << service->status().error;
        source = std::make_unique<ZoomSource>(*Store::instance().inputByKey("z1"));
        source->queued = true;
        source->start();
    }
    // The pictures queued since the last look (cards too).
    std::vector<FramePtr> take()
    {
        std::vector<FramePtr> out;
        std::lock_guard lock(source->feed->mutex);
        out.swap(source->feed->queue);
        return out;
    }

    std::unique_ptr<Service> service;
    std::unique_ptr<ZoomSource> source;
};

TEST_F(ZoomMediaStandIn, ASlotRewrittenWhileItIsReadNeverGivesAPictureOfTwoFrames)
{
    join("--torn", "1080P");
    int pictures = 0, torn = 0;
    ASSERT_TRUE(spinUntil([&] {
        for (const FramePtr& frame : take()) {
            if (frame->format != I420)
                continue;  // a status card
            ++pictures;
            if (stampAt(*frame, false) != stampAt(*frame, true))
                ++torn;
        }
        return pictures >= 300;
    }, 30000)) << pictures << " pictures";
    EXPECT_EQ(torn, 0) << "of " << pictures;
    // The stand-in wrote many more pictures than were taken whole.
    EXPECT_GE(videoFramesOf("z1"), std::uint64_t(pictures));
}

TEST_F(ZoomMediaStandIn, NoticesAndGeometriesThatDoNotFitCopyNothing)
{
    for (const char* fault : {"--bad-notice --garbage-audio", "--huge-geometry"}) {
        test::LogLines log;
        join(fault);
        ASSERT_TRUE(spinUntil([&] { return log.count("Zoom plug-in: bad notices sent") == 1; }, 10000)) << fault;
        EXPECT_EQ(videoFramesOf("z1"), 0u) << fault;
        // A status card may stand in for the missing picture (when one is
        // drawn depends on how fast the join went): only copied pictures count.
        const std::vector<FramePtr> queued = take();
        EXPECT_EQ(std::count_if(queued.begin(), queued.end(), [](const FramePtr& f) { return f->format == I420; }), 0)
            << fault;
        if (std::string(fault).find("audio") != std::string::npos)
            EXPECT_TRUE(spinUntil([] { return audioFramesOf("z1") > 4800; }, 5000))
                << "the good sound still comes: " << audioFramesOf("z1");
        source.reset();
        service.reset();
    }
}

}  // namespace
}  // namespace kvn::zoom
