// Module "zoom" at its init: the "Zoom" factory makes a ZoomSource.
#include "meetings/zoom/zoom.h"
#include "meetings/zoom/zoom_source.h"
#include "model/input_state.h"
#include "sources/source_registry.h"
#include "support/own_registries.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

TEST(ZoomModule, MakesZoomSourcesForZoomInputs)
{
    test::OwnRegistries own;
    SourceRegistry sources;
    own.context.sources = &sources;
    kvn_module_init_zoom(own.context);
    const SourceFactory* factory = sources.find("Zoom");
    ASSERT_TRUE(factory);
    InputState input;
    input.key = "zoom-module";
    input.type = "Zoom";
    const std::unique_ptr<Source> source = (*factory)(input);
    EXPECT_TRUE(dynamic_cast<zoom::ZoomSource*>(source.get()));
    EXPECT_TRUE(source->isLive());
}

}  // namespace
}  // namespace kvn
