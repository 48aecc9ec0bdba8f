// One reading of an input's address: every field of an input's source has
// a row saying what a source loads of it, the loaders' rule ("url" before
// "path") is the one the preset hold judges, and each field that names a
// file holds a preset made elsewhere that points it at a private one.
#include "model/input_source_fields.h"
#include "model/input_state.h"
#include "model/json_fields.h"
#include "model/program_trust.h"
#include "platform/seal.h"
#include "preset_test_support.h"

#include <algorithm>
#include <map>
#include <set>

namespace kvn {

namespace {

std::set<std::string_view> tableNames()
{
    std::set<std::string_view> names;
    for (const SourceField& field : inputSourceFields())
        names.insert(field.name);
    return names;
}

InputSource sourceOf(const Json& json)
{
    InputSource source;
    from_json(json, source);
    return source;
}

}  // namespace

// A field added to the record without a row here would be loaded unjudged.
TEST(InputSourceFields, EveryFieldOfTheRecordHasItsRow)
{
    const std::span<const std::string_view> record = inputSourceRecordFields();
    EXPECT_EQ(tableNames(), std::set<std::string_view>(record.begin(), record.end()));
    EXPECT_EQ(tableNames().size(), inputSourceFields().size()) << "one row a field";
}

TEST(InputSourceFields, TheAddressIsUrlBeforePath)
{
    const struct {
        Json source;
        std::optional<std::string> address;
    } cases[] = {
        {{{"path", "/m/a.mp4"}}, "/m/a.mp4"},
        {{{"url", "file:///p/page.html"}}, "file:///p/page.html"},
        {{{"path", "http://h/a.html"}, {"url", "file:///p/page.html"}}, "file:///p/page.html"},
        {{{"url", ""}, {"path", "/m/a.mp4"}}, ""},
        {Json::object(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inputAddress(sourceOf(c.source)), c.address) << c.source.dump();
}

// Each field a source reads, pointed alone at the seal key, is read by the
// hold; a reading row without a case here fails, so a new one is judged.
TEST(InputSourceFields, EachFieldThatNamesAFileIsJudged)
{
    const std::string key = sealKeyPath().toStdString();
    const std::map<std::string_view, Json> naming = {
        {"url", key},
        {"path", key},
        {"files", Json::array({"/m/ordinary.png", key})},
        {"replay", {{"musicFile", key}}},
    };
    const std::map<std::string_view, Json> replayParts = {
        {"clip", {{"events", {{{"clip", key}}}}}},
        {"reference", {{"fly", {{"cameras", {{{"reference", key}}}}}}}},
    };
    for (const SourceField& field : inputSourceFields()) {
        if (!field.reads)
            continue;
        ASSERT_TRUE(naming.contains(field.name)) << "no case for the field \"" << field.name << "\"";
        InputState input;
        input.type = "Image";
        input.source = sourceOf({{std::string(field.name), naming.at(field.name)}});
        EXPECT_TRUE(readsPrivateFile(input)) << field.name;
        input.source = {};
        EXPECT_FALSE(readsPrivateFile(input)) << field.name << ": the empty source reads nothing";
    }
    for (const auto& [part, replay] : replayParts) {
        InputState input;
        input.type = "Replay";
        input.source = sourceOf({{"replay", replay}});
        EXPECT_TRUE(readsPrivateFile(input)) << "a replay's " << part;
    }
}

// The hold judges the page the loader shows: a preset made elsewhere whose
// page is given by "url" is held as one given by "path", and a page given by
// both shows (and is judged by) its "url".
TEST_F(PresetsTest, APageGivenByAnyAddressFieldIsHeld)
{
    const std::string page = "file://" + folder.toStdString() + "/page.html";
    const std::string site = "http://127.0.0.1:9/a.html";
    const auto browser = [](const char* key, const Json& source) {
        return Json{{"key", key}, {"type", "Browser"}, {"title", key}, {"source", source}};
    };
    const Json show = {{"inputs",
                        {browser("path", {{"path", page}}), browser("url", {{"url", page}}),
                         browser("url over path", {{"url", page}, {"path", site}}),
                         browser("site over page", {{"url", site}, {"path", page}})}}};
    const QString path = folder + "/elsewhere.kavr";
    test::writeBytes(path, QByteArray::fromStdString(dumpJson({{"format", "Kavren-preset"}, {"state", show}})));
    const PresetOpened opened = presets.open(path, false);
    EXPECT_EQ(opened.held, (HeldItems{.pages = 3}));
    const std::vector<InputState>& inputs = store.state.inputs;
    ASSERT_EQ(inputs.size(), 4u);
    for (const InputState& input : inputs)
        EXPECT_EQ(input.programHeld, input.key != "site over page") << input.key;
    EXPECT_EQ(inputs[1].source.path, page) << "the page kept is the one judged";
    EXPECT_EQ(inputs[2].source.path, page);
    EXPECT_EQ(inputs[3].source.path, site);
    EXPECT_FALSE(inputs[3].source.url);

    presets.allowHeldPrograms();
    const QString mine = folder + "/mine.kavr";
    presets.save(mine);
    EXPECT_EQ(presets.open(mine, false).held.total(), 0) << "saved here: the mark covers the pages";
    Json document = parseJson(test::fileBytes(mine).toStdString());
    Json& moved = document["state"]["inputs"][3]["source"];
    moved["url"] = page;
    moved["path"] = site;
    test::writeBytes(mine, QByteArray::fromStdString(dumpJson(document)));
    EXPECT_EQ(presets.open(mine, false).held, (HeldItems{.pages = 4}))
        << "a page moved into \"url\" by hand: the mark no longer matches";
}

}  // namespace kvn
