// Module "omt" at its init: the "OMT" factory makes an OmtSource for an
// input, and none for one that names a desktop target (the general factory
// makes that one a desktop capture); the four functions are registered in
// group "OMT" and the list "OMT" is added.
#include "devices/netvideo/omt_source.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "sources/network_source_lists.h"
#include "sources/source_registry.h"
#include "support/own_registries.h"

#include <gtest/gtest.h>

namespace kvn {

void kvn_module_init_omt(const ModuleContext& context);

namespace {

TEST(OmtModule, MakesOmtSourcesExceptForDesktopTargets)
{
    test::OwnRegistries own;
    SourceRegistry sources;
    NetworkSourceLists lists;
    own.context.sources = &sources;
    own.context.sourceLists = &lists;
    kvn_module_init_omt(own.context);
    const SourceFactory* factory = sources.find("OMT");
    ASSERT_TRUE(factory);
    EXPECT_TRUE(lists.find("OMT"));

    InputState input;
    input.key = "omt-module";
    input.type = "OMT";
    input.source.deviceLabel = "HOST (CAM)";
    EXPECT_TRUE(dynamic_cast<OmtSource*>((*factory)(input).get()));
    input.source.desktopSourceId = "";
    EXPECT_TRUE(dynamic_cast<OmtSource*>((*factory)(input).get())) << "an empty desktop target is none";
    input.source.desktopSourceId = "window:12";
    EXPECT_EQ((*factory)(input), nullptr);
}

}  // namespace
}  // namespace kvn
