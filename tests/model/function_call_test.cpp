/*
 * Checks that a call is built as a plain map of named parameters, that its getters read that map
 * live, and that an ApiError keeps its message.
 */
#include "model/api_error.h"
#include "model/function_call.h"

#include <gtest/gtest.h>

namespace kvn {

// Function is set even when the name is empty, while an empty input or value leaves its key out of
// the map.
TEST(FunctionCall, MakeSetsOnlyNonEmptyInputAndValue)
{
    using Params = decltype(FunctionCall::params);
    struct Case {
        const char *name, *input, *value;
        Params expected;
    };
    const Case cases[] = {
        {"Cut", "", "", {{"Function", "Cut"}}},
        {"SetVolume", "3", "50", {{"Function", "SetVolume"}, {"Input", "3"}, {"Value", "50"}}},
        {"", "", "", {{"Function", ""}}},
        {"Fade", "", "x", {{"Function", "Fade"}, {"Value", "x"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(makeFunctionCall(c.name, c.input, c.value).params, c.expected) << c.name;
    EXPECT_EQ(makeFunctionCall("StopRecording").params, (Params{{"Function", "StopRecording"}}));
}

TEST(FunctionCall, GettersReadExactNames)
{
    FunctionCall call = makeFunctionCall("SetVolume", "3", "50");
    EXPECT_EQ(call.function(), "SetVolume");
    EXPECT_EQ(call.input(), "3");
    EXPECT_EQ(call.value(), "50");
    EXPECT_EQ(call.param("Duration"), "");
    // Names are case-sensitive, and a missing one reads as empty text.
    EXPECT_EQ(call.param("value"), "");
    call.params["Value"] = "60";
    call.params["Value"] = "70";
    EXPECT_EQ(call.value(), "70");
}

TEST(ApiError, CarriesTheCallersText)
{
    // Catching the base class also shows that a handler for std::runtime_error receives an
    // ApiError.
    try {
        throw ApiError("Function not found: Nope");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Function not found: Nope");
    }
}

}  // namespace kvn
