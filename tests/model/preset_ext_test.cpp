// The show's ext members of modules: read as copies, written through one
// patch that passes the structural flag on and makes a non-object ext an
// object first.
#include "model/preset_ext.h"
#include "model/store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {
namespace {

TEST(PresetExt, ReadsMembersAndWritesThroughOnePatch)
{
    Store store;
    EXPECT_TRUE(presetExt(store, "layerLocks").is_null());
    store.state.ext = JsonValue(parseJson("[1, 2]"));
    EXPECT_TRUE(presetExt(store, "layerLocks").is_null()) << "an ext that is no object";

    const auto revision = store.revision();
    setPresetExt(store, "layerLocks", parseJson(R"({"k": [1]})"), true);
    EXPECT_EQ(store.state.ext.get(), parseJson(R"({"layerLocks": {"k": [1]}})"));
    EXPECT_EQ(store.revision(), revision + 1);

    setPresetExt(store, "other", 3, false);
    EXPECT_EQ(store.revision(), revision + 1) << "a value patch";
    EXPECT_EQ(presetExt(store, "layerLocks"), parseJson(R"({"k": [1]})"));
    EXPECT_EQ(presetExt(store, "other"), Json(3));
}

}  // namespace
}  // namespace kvn
