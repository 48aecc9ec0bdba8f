// Module "zoom" at its init: the "Zoom" factory makes a ZoomSource, the six
// functions are registered with their categories, and the "zoom" route
// answers every request with the same document.
#include "meetings/zoom/zoom.h"
#include "meetings/zoom/zoom_functions.h"
#include "meetings/zoom/zoom_service.h"
#include "meetings/zoom/zoom_source.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/source_registry.h"
#include "support/own_registries.h"
#include "zoom_test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

// Runs the module's init on registries of the test's own, so what is found in them was put there
// by this init and not by another module.
class ZoomModule : public testing::Test {
protected:
    void SetUp() override
    {
        // The Store is one object for the whole program, so inputs left by an earlier test would
        // be counted here too.
        Store::instance().state.inputs.clear();
        // The context holds plain pointers to the fixture's members, and they must be set before
        // the init registers anything through them.
        own.context.sources = &sources;
        own.context.functions = &functions;
        kvn_module_init_zoom(own.context);
    }
    void TearDown() override
    {
        // The meeting service is global as well and would otherwise carry its state into the next
        // test.
        zoom::destroyService();
        Store::instance().state.inputs.clear();
    }
    test::OwnRegistries own;
    SourceRegistry sources;
    FunctionRegistry functions;
};

TEST_F(ZoomModule, MakesZoomSourcesForZoomInputs)
{
    const SourceFactory* factory = sources.find("Zoom");
    // find() gives a null pointer for an unknown type. The ASSERT ends the test before the factory
    // is called through it.
    ASSERT_TRUE(factory);
    InputState input;
    input.key = "zoom-module";
    input.type = "Zoom";
    const std::unique_ptr<Source> source = (*factory)(input);
    EXPECT_TRUE(dynamic_cast<zoom::ZoomSource*>(source.get()));
    EXPECT_TRUE(source->isLive());
    EXPECT_TRUE(zoom::service()) << "the meeting service is made";
}

TEST_F(ZoomModule, RegistersTheSixFunctions)
{
    const struct {
        const char* name;
        const char* category;
    } expected[] = {{"ZoomJoinMeeting", "Input"},     {"ZoomMuteSelf", "Input"},
                    {"ZoomUnMuteSelf", "Input"},      {"ZoomSelectParticipantByName", "Input"},
                    {"ZoomLeaveMeeting", "Input"},    {"ZoomManagerShowHide", "General"}};
    for (const auto& e : expected) {
        const FunctionRegistration* found = functions.find(e.name);
        ASSERT_TRUE(found) << e.name;
        EXPECT_EQ(found->category, e.category) << e.name;
    }
    EXPECT_EQ(functions.find("ZoomLeaveMeeting")->help, "Leave the Zoom meeting of the Zoom inputs.");
    EXPECT_EQ(functions.find("ZoomManagerShowHide")->help, "Show or hide the Zoom Manager.");
}

TEST_F(ZoomModule, TheRouteAnswersEveryRequestWithTheSameDocument)
{
    zoom::test::addZoomInput("z1");
    zoom::test::addZoomInput("z2");
    const auto route = own.routes.find("zoom");
    ASSERT_TRUE(route);
    // The two requests differ in method, path, query and body, so equal replies show that none of
    // these is looked at.
    const HttpReply get = route->handle({"GET", "/zoom", {}, ""});
    const HttpReply post = route->handle({"POST", "/zoom/anything/else", {{"x", "1"}}, "body"});
    EXPECT_EQ(get, post);
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.contentType, "application/json");
    const Json doc = Json::parse(get.body);
    EXPECT_EQ(doc["state"], "idle");
    EXPECT_EQ(doc["inputs"].size(), 2u);
    EXPECT_EQ(doc["inputs"][1]["key"], "z2");
    // Numbers count from 1, unlike the array's index.
    EXPECT_EQ(doc["inputs"][1]["number"], 2);
    // An input without settings shows an empty object, and no participants an empty array, so a
    // reader of the document never has to deal with null or a missing member there.
    EXPECT_EQ(doc["inputs"][0]["params"], Json::object());
    EXPECT_EQ(doc["participants"], Json::array());
    // Parsing and dumping again gives the same bytes only if the route wrote no extra blanks and
    // kept the member order that Json itself uses.
    EXPECT_EQ(doc.dump(), get.body) << "compact, members in byte order";
}

TEST_F(ZoomModule, TheCallsInputIsTheNamedZoomInputElseTheFirst)
{
    zoom::test::addZoomInput("z1");
    InputState colour;
    colour.key = "c1";
    colour.type = "Colour";
    colour.title = "Red";
    Store::instance().state.inputs.push_back(colour);
    zoom::test::addZoomInput("z2");
    // The colour input was pushed straight into the state, so the numbers are set here: z1 is 1,
    // c1 is 2 and z2 is 3, which is why "3" below finds z2.
    Store::instance().renumberInputs();
    const auto named = [](const std::string& input) {
        FunctionCall call;
        call.params["Input"] = input;
        return zoom::zoomInput(call);
    };
    EXPECT_EQ(named("3"), "z2");
    EXPECT_EQ(named("z2"), "z2");
    EXPECT_EQ(named("Red"), "z1") << "a colour input: the first Zoom input";
    EXPECT_EQ(named(""), "z1");
    // The meeting number's digits alone; the password everything after the first comma.
    FunctionCall join;
    join.params["Input"] = "z2";
    join.params["Value"] = "123-456-789,pass,word";
    zoom::joinByValue(join);
    // The settings are read from z1, the first Zoom input, although the call names z2.
    const Json meeting = Json::parse(dumpJson(Store::instance().inputByKey("z1")->source.params->get()))["meeting"];
    EXPECT_EQ(meeting["id"], "123456789");
    // Only the first comma separates, so a password may hold commas itself.
    EXPECT_EQ(meeting["password"], "pass,word");
    EXPECT_EQ(meeting["type"], "Join");
    Store::instance().state.inputs.clear();
    // With no Zoom input left there is nothing to fall back on, and the call throws instead of
    // giving an empty key.
    EXPECT_THROW(named("1"), ApiError);
}

}  // namespace
}  // namespace kvn
