// The Lists' items in the XML state, written once per revision of the items
// and kept for the requests after: a document made through the cache is
// the document written fresh, byte for byte, whatever was done to the
// items since, and the backend's cache lets go of what the show no longer
// holds.
#include "remote/api_backend.h"
#include "remote/list_xml.h"
#include "remote/state_xml.h"
#include "remote_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace kvn::net {
namespace {

InputState& listInput(ProductionState& show)
{
    for (InputState& input : show.inputs)
        if (input.list)
            return input;
    show.inputs.front().list.emplace();
    return show.inputs.front();
}

TEST(ListXml, CachedDocumentIsTheFreshOneAfterEveryEdit)
{
    ProductionState show = test::fixtureShow();
    const AppSettings settings = test::fixtureSettings();
    const XmlStateTime time = test::fixtureTime();
    InputState& list = listInput(show);
    list.list->items = {{.path = "/m/one.mp4"}, {.path = "/m/two.mp4", .enabled = false}, {.path = "/m/3 <&>.mp4"}};
    list.selectedIndex = 0;
    const auto cache = std::make_shared<ListXmlCache>();
    const auto same = [&](const ProductionState& s) {
        return stateXmlText(s, settings, time, cache).join() == stateXml(s, settings, time);
    };
    ASSERT_TRUE(same(show)) << "made";
    ASSERT_TRUE(same(show)) << "from the cache";
    ASSERT_NE(stateXml(show, settings, time).find("<item selected=\"true\">/m/one.mp4</item><item enabled=\"false\">"),
              std::string::npos);

    const struct {
        const char* what;
        std::function<void(InputState&)> edit;
    } edits[] = {
        {"add", [](InputState& in) { in.list->items.push_back({.path = "/m/four \"4\".mp4"}); }},
        {"remove", [](InputState& in) { in.list->items.erase(in.list->items.begin() + 1); }},
        {"insert first", [](InputState& in) { in.list->items.insert(in.list->items.begin(), {.path = "/m/0.mp4"}); }},
        {"reorder", [](InputState& in) { std::swap(in.list->items.edit().front(), in.list->items.edit().back()); }},
        {"edit one", [](InputState& in) { in.list->items.edit()[1].path = "/m/renamed.mp4"; }},
        {"disable one", [](InputState& in) { in.list->items.edit()[0].enabled = false; }},
        {"select the last", [](InputState& in) { in.selectedIndex = int(in.list->items.size()) - 1; }},
        {"select none", [](InputState& in) { in.selectedIndex = -1; }},
        {"select past the end", [](InputState& in) { in.selectedIndex = int(in.list->items.size()); }},
        {"replace", [](InputState& in) { in.list->items = ListItems::Vector{{.path = "/m/new.mp4"}}; }},
        {"clear", [](InputState& in) { in.list->items.clear(); }},
        {"add to empty", [](InputState& in) { in.list->items.push_back({.path = "/m/again.mp4"}); }},
    };
    for (const auto& e : edits) {
        e.edit(list);
        EXPECT_TRUE(same(show)) << e.what;
    }

    // A copy (the Last Preset's, a duplicated input) shares the items until
    // one side edits them: the other keeps its own text.
    ProductionState copy = show;
    listInput(copy).list->items.edit()[0].path = "/m/only in the copy.mp4";
    EXPECT_TRUE(same(copy)) << "the edited copy";
    EXPECT_TRUE(same(show)) << "the show the copy came from";
    EXPECT_EQ(stateXml(show, settings, time).find("only in the copy"), std::string::npos);
    show.inputs.push_back(list);  // two inputs with the same items
    EXPECT_TRUE(same(show)) << "two Lists of one revision";
}

// The pieces of a request hold the text they show, not the items (a slow
// client does not make the next edit of the show copy them); the cache of
// the current show keeps only the revisions it holds, so that a List
// edited all day leaves one text behind, not one per edit.
TEST(ListXml, TheCurrentShowsCacheKeepsOnlyItsRevisions)
{
    ProductionState show = test::fixtureShow();
    listInput(show).list->items = {{.path = "/m/one.mp4"}, {.path = "/m/two.mp4"}};
    ApiBackend backend;
    backend.show = [&]() -> const ProductionState& { return show; };
    setApiBackend(backend);
    const StateXmlText before = stateXmlText();
    const StateXmlPieces held = stateXmlText().pieces();
    ASSERT_EQ(held.lists.size(), 1u);
    EXPECT_EQ(listInput(show).list->items.shared().use_count(), 3) << "the show, `before` and this call alone";
    EXPECT_EQ(held.lists[0].use_count(), 2) << "the cache keeps the text made";
    EXPECT_EQ(stateXmlText().pieces().lists[0], held.lists[0]) << "and gives it again";
    listInput(show).list->items.push_back({.path = "/m/three.mp4"});
    const std::string after = stateXmlText().join();
    EXPECT_EQ(held.lists[0].use_count(), 1) << "the old revision let go";
    EXPECT_NE(after.find("/m/three.mp4"), std::string::npos);
    EXPECT_EQ(before.join().find("/m/three.mp4"), std::string::npos) << "a request keeps the show it was made of";
    setApiBackend({});
}

}  // namespace
}  // namespace kvn::net
