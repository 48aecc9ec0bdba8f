// Module "ndi" at its init: the "NDI" factory makes an NdiSource for an
// input, and none for one that names a desktop target (the general factory
// makes that one a desktop capture).
#include "devices/netvideo/ndi_source.h"
#include "model/input_state.h"
#include "sources/source_registry.h"
#include "support/own_registries.h"

#include <gtest/gtest.h>

namespace kvn {

void kvn_module_init_ndi(const ModuleContext& context);

namespace {

TEST(NdiModule, MakesNdiSourcesExceptForDesktopTargets)
{
    test::OwnRegistries own;
    SourceRegistry sources;
    own.context.sources = &sources;
    kvn_module_init_ndi(own.context);
    const SourceFactory* factory = sources.find("NDI");
    ASSERT_TRUE(factory);

    InputState input;
    input.key = "ndi-module";
    input.type = "NDI";
    input.source.deviceLabel = "CAM 1";
    EXPECT_TRUE(dynamic_cast<NdiSource*>((*factory)(input).get()));
    input.source.desktopSourceId = "";
    EXPECT_TRUE(dynamic_cast<NdiSource*>((*factory)(input).get())) << "an empty desktop target is none";
    input.source.desktopSourceId = "screen:0";
    EXPECT_EQ((*factory)(input), nullptr);
}

}  // namespace
}  // namespace kvn
