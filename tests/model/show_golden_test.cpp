// The show's written form against golden files checked by hand: the default
// show, and a show with every record and optional field set.
#include "show_fixture.h"

#include "model/json_fields.h"
#include "model/production_defaults.h"
#include "model/production_state.h"

#include <gtest/gtest.h>
#include <map>
#include <regex>

namespace kvn {
namespace {

std::string writeShow(const ProductionState& show)
{
    Json j;
    to_json(j, show);
    return dumpJson(j, 1) + "\n";
}

// Random keys become "<uuid-1>", "<uuid-2>", ... in order of first appearance.
void maskUuids(Json& value, std::map<std::string, std::string>& names)
{
    static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    if (value.is_string() && std::regex_match(value.get<std::string>(), uuid)) {
        auto [it, added] = names.try_emplace(value.get<std::string>(), "<uuid-" + std::to_string(names.size() + 1) + ">");
        value = it->second;
    }
    if (value.is_structured()) {
        for (auto& child : value)
            maskUuids(child, names);
    }
}

TEST(ShowGolden, DefaultShowMatchesTheCheckedFile)
{
    Json j;
    to_json(j, defaultProductionState());
    std::map<std::string, std::string> names;
    // Members are visited in byte order, so the numbering is stable.
    maskUuids(j, names);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(dumpJson(j, 1) + "\n", test::readData("default_show.json"));
}

TEST(ShowGolden, FullShowRoundTripsByteIdentical)
{
    const std::string fixture = test::readData("full_show.json");
    ASSERT_FALSE(fixture.empty());
    ProductionState show;
    from_json(parseJson(fixture), show);
    const std::string once = writeShow(show);
    EXPECT_EQ(once, fixture);

    ProductionState again;
    from_json(parseJson(once), again);
    EXPECT_EQ(again, show);
    EXPECT_EQ(writeShow(again), once);
}

}  // namespace
}  // namespace kvn
