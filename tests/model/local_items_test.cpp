// Local items: shortcuts, activators and scripts that travel with the show.
#include "model/json_fields.h"
#include "model/local_item_lists.h"
#include "model/local_items.h"
#include "preset_test_support.h"

namespace kvn {

namespace {

// Name and code are derived from the id in the order of the struct's members, so script("g1",
// false) gives {"g1", "g1 name", "code g1", false}.
UserScript script(const std::string& id, bool local) { return UserScript{id, id + " name", "code " + id, local}; }

Activator activator(const std::string& id, bool local)
{
    Activator a;
    a.id = id;
    a.local = local;
    return a;
}

Shortcut shortcutOn(const std::string& key, bool local)
{
    Shortcut s;
    s.key = key;
    s.local = local;
    return s;
}

// Marks a local script with a trailing star, so one list comparison checks order, id and flag
// together; a local script without an id shows as a bare "*".
std::vector<std::string> idsOf(const std::vector<UserScript>& scripts)
{
    std::vector<std::string> ids;
    for (const UserScript& s : scripts)
        ids.push_back(s.id + (s.local ? "*" : ""));
    return ids;
}

}  // namespace

TEST(LocalItemLists, ReadReplacesOnlyTheLocalEntries)
{
    // Global and local entries alternate on purpose: g1 and g2 must keep their order, and what is
    // read must come after both instead of taking the places of l1 and l2.
    const std::vector<UserScript> mixed = {script("g1", false), script("l1", true), script("g2", false),
                                           script("l2", true)};
    // A value that is no array counts as an empty list and still clears l1 and l2. Inside an array
    // nothing is dropped: duplicates stay, and an element that is no object becomes a default
    // entry, so five elements give five local scripts.
    const struct {
        const char* value;
        std::vector<std::string> ids;  // "*": local
    } cases[] = {
        {"null", {"g1", "g2"}},
        {"[]", {"g1", "g2"}},
        {R"({"id": "x"})", {"g1", "g2"}},
        {"7", {"g1", "g2"}},
        {R"([{"id": "a"}, {"id": "a"}])", {"g1", "g2", "a*", "a*"}},
        {R"([3, "text", [1], null, {"id": "b"}])", {"g1", "g2", "*", "*", "*", "*", "b*"}},
    };
    for (const auto& c : cases) {
        std::vector<UserScript> scripts = mixed;
        readLocalScripts(scripts, parseJson(c.value));
        EXPECT_EQ(idsOf(scripts), c.ids) << c.value;
        // Reads into the result of the first pass. If the old local entries were not removed
        // first, the duplicate case would grow from two "a*" to four.
        readLocalScripts(scripts, parseJson(c.value));
        EXPECT_EQ(idsOf(scripts), c.ids) << "read twice: " << c.value;
    }

    std::vector<UserScript> scripts;
    // The raw string needs the delimiter j because the text itself contains )" after Cut(, which
    // would end a plain raw string. The first element says "local": false, yet the entry must come
    // out local.
    readLocalScripts(scripts, parseJson(R"j([{"name": "Intro", "local": false}, {"name": 5, "code": "Cut()"}, 4])j"));
    ASSERT_EQ(scripts.size(), 3u);
    EXPECT_EQ(scripts[0], (UserScript{"", "Intro", "", true}));
    EXPECT_EQ(scripts[1], (UserScript{"", "", "Cut()", true}));
    EXPECT_EQ(scripts[2], (UserScript{"", "", "", true}));
}

TEST(LocalItemLists, ShortcutsAndActivatorsReadOverTheirDefaults)
{
    Shortcut global;
    global.fn = "Cut";
    std::vector<Shortcut> shortcuts = {global};
    readLocalShortcuts(shortcuts, parseJson(R"([{"fn": "Fade", "key": "F1", "duration": "long"}, "x"])"));
    ASSERT_EQ(shortcuts.size(), 3u);
    EXPECT_EQ(shortcuts[0], global);
    EXPECT_EQ(shortcuts[1].fn, "Fade");
    EXPECT_EQ(shortcuts[1].key, "F1");
    EXPECT_EQ(shortcuts[1].duration, 0.0) << "a wrongly typed member keeps its default";
    EXPECT_TRUE(shortcuts[1].local);
    Shortcut fresh;
    // The element "x" is no object, so it must equal a default shortcut in which just the local
    // flag was set.
    fresh.local = true;
    EXPECT_EQ(shortcuts[2], fresh);

    // The entry held beforehand is local, so reading replaces it and the size stays 1. The control
    // is absent from the JSON and keeps its default, "Note".
    std::vector<Activator> activators = {activator("a", true)};
    readLocalActivators(activators, parseJson(R"([{"event": "Input", "channel": 3}])"));
    ASSERT_EQ(activators.size(), 1u);
    EXPECT_EQ(activators[0].event, "Input");
    EXPECT_EQ(activators[0].channel, 3);
    EXPECT_EQ(activators[0].control, "Note");
}

// Adds the object under test to the preset fixture. The tests never call it: it works by being
// alive while they patch the store or open presets, so its effects are read from the settings, the
// show's ext and the revision.
class LocalItemsTest : public PresetsTest {
protected:
    // Opens a preset whose `ext` is `ext`.
    void openWithExt(const Json& ext, const char* name = "show.kavr", bool asLast = false)
    {
        const QString file = folder + "/" + name;
        // Goes through a real file and the normal open call, so the items arrive the way a user's
        // preset brings them. The ext may be any JSON value, including one that is no object.
        test::writeBytes(file, QByteArray::fromStdString(dumpJson(Json{{"format", "Kavren-preset"},
                                                                        {"version", "1.0.39"},
                                                                        {"state", {{"ext", ext}}}})));
        presets.open(file, asLast);
    }
    const Json& ext() const { return store.state.ext.get(); }

    LocalItems items{store, presets};
};

TEST_F(LocalItemsTest, LocalSettingsAreMirroredIntoTheShow)
{
    // Assigned directly instead of through a patch, so the revision is still 0 when it is checked
    // below.
    store.state.ext = JsonValue(Json{{"rundown", 1}});
    Shortcut shortcut = shortcutOn("F5", false);
    shortcut.fn = "Cut";
    store.patchSettings([&](AppSettings& s) { s.shortcuts.push_back(shortcut); });
    EXPECT_EQ(store.revision(), 0u) << "a global shortcut does not change the show";
    EXPECT_FALSE(store.state.unsaved);
    EXPECT_FALSE(ext().contains("localShortcuts"));

    // Turning the flag on is enough to bring an existing shortcut into the show; the item need not
    // be added anew.
    store.patchSettings([](AppSettings& s) { s.shortcuts[0].local = true; });
    EXPECT_EQ(store.revision(), 1u);
    EXPECT_TRUE(store.state.unsaved);
    ASSERT_TRUE(ext().contains("localShortcuts"));
    EXPECT_EQ(ext()["localShortcuts"].size(), 1u);
    EXPECT_EQ(ext()["localShortcuts"][0]["key"], "F5");
    EXPECT_EQ(ext()["rundown"], 1) << "other modules' members stay";
    const Json saved = parseJson(Presets::document(store.state));
    EXPECT_EQ(saved["state"]["ext"]["localShortcuts"][0]["fn"], "Cut");

    store.patchSettings([](AppSettings& s) { s.options.language = "Deutsch"; });
    EXPECT_EQ(store.revision(), 1u) << "unchanged local items: no patch";

    // Adding the local activator takes the revision from 1 to 2, and making it global takes it to
    // 3. When the last local one goes, its key is removed instead of staying behind as an empty
    // array.
    store.patchSettings([](AppSettings& s) { s.activators.push_back(activator("a1", true)); });
    ASSERT_TRUE(ext().contains("localActivators"));
    store.patchSettings([](AppSettings& s) { s.activators[0].local = false; });
    EXPECT_FALSE(ext().contains("localActivators"));
    EXPECT_EQ(store.revision(), 3u);
}

TEST_F(LocalItemsTest, OpeningAPresetBringsItsLocalItems)
{
    store.patchSettings([](AppSettings& s) {
        s.scripts = {script("g1", false), script("g2", false)};
        s.shortcuts.push_back(shortcutOn("F1", false));
    });
    // The braces build an object whose one member is an array of one shortcut object; with one
    // pair fewer the value would be the object itself, which is not read as a list.
    openWithExt({{"localShortcuts", {{{"key", "F9"}, {"fn", "Fade"}}}}}, "B.kavr");
    ASSERT_EQ(store.settings.shortcuts.size(), 2u);
    EXPECT_EQ(store.settings.shortcuts[1].key, "F9");
    EXPECT_TRUE(store.settings.shortcuts[1].local);

    openWithExt({{"localScripts", {{{"id", "a1"}}, {{"id", "a2"}}}}}, "A.kavr");
    EXPECT_EQ(idsOf(store.settings.scripts), (std::vector<std::string>{"g1", "g2", "a1*", "a2*"}));
    ASSERT_EQ(store.settings.shortcuts.size(), 1u) << "B's local shortcut went with B";
    EXPECT_EQ(store.settings.shortcuts[0].key, "F1");

    openWithExt({{"localScripts", {5}}});
    EXPECT_EQ(idsOf(store.settings.scripts), (std::vector<std::string>{"g1", "g2", "*"}));
    openWithExt({{"localScripts", "not a list"}});
    EXPECT_EQ(idsOf(store.settings.scripts), (std::vector<std::string>{"g1", "g2"}));
    // The array case holds an object that does have localScripts, which shows that the member is
    // looked for in ext itself and not deeper.
    for (const Json& notObject : {Json(), Json(5), Json::array({Json{{"localScripts", {{{"id", "x"}}}}}})}) {
        // Gives each round a local script to lose; without it the expected list would already hold
        // from the round before.
        store.patchSettings([](AppSettings& s) { s.scripts.push_back(script("l", true)); });
        openWithExt(notObject);  // an `ext` that is no object carries no local items
        EXPECT_EQ(idsOf(store.settings.scripts), (std::vector<std::string>{"g1", "g2"})) << notObject.dump();
    }
    presets.newPreset();
    EXPECT_EQ(idsOf(store.settings.scripts), (std::vector<std::string>{"g1", "g2"}));
}

TEST_F(LocalItemsTest, ItemsLoadedFromAPresetAreNotMirroredBackDuringTheLoad)
{
    const Json stored = {{"localScripts", {{{"id", "s1"}}}}};  // lacks keys the writer adds
    openWithExt(stored, "last.kavr", /*asLast*/ true);  // no recent-list change follows
    // Writing the items back would be a patch of its own, which would raise the revision to 2 and
    // mark the freshly opened show as unsaved.
    EXPECT_EQ(store.revision(), 1u) << "only the preset replacement";
    EXPECT_FALSE(store.state.unsaved);
    EXPECT_EQ(ext(), stored);

    store.patchSettings([](AppSettings& s) { s.showAdvanced = true; });
    EXPECT_TRUE(store.state.unsaved) << "the first change after the load writes the items out in full";
    EXPECT_EQ(ext()["localScripts"][0], (Json{{"code", ""}, {"id", "s1"}, {"local", true}, {"name", ""}}));

    openWithExt(5);
    store.patchSettings([](AppSettings& s) { s.scripts.push_back(script("new", true)); });
    EXPECT_EQ(ext()["localScripts"][0]["id"], "new") << "an `ext` that is no object becomes one";
}

TEST_F(LocalItemsTest, AShowWhoseLocalItemsTheSettingsHaveChangesNoSetting)
{
    int changes = 0;
    QObject::connect(&store, &Store::settingsChanged, [&] { ++changes; });
    // Each opened as the Last Preset: no recent-list change follows.
    const auto opened = [&](const Json& ext) {
        // Reset before each opening, so the result counts the signals of that opening alone.
        changes = 0;
        openWithExt(ext, "last.kavr", /*asLast*/ true);
        return changes;
    };
    EXPECT_EQ(opened(Json::object()), 0) << "none in the show, none in the settings";
    EXPECT_EQ(opened({{"localShortcuts", {{{"key", "F9"}, {"fn", "Fade"}}}}}), 1) << "one brought in";
    store.patchSettings([](AppSettings& s) { s.showAdvanced = true; });
    // A copy, not a reference, because the next opening replaces the ext it is taken from.
    const Json saved = ext();  // the items in full, as a saved show has them
    EXPECT_EQ(opened(saved), 0) << "the same one again";
    EXPECT_EQ(opened(Json::object()), 1) << "none: the one held goes";
    // The empty check must come first, since back() on an empty vector is undefined.
    EXPECT_TRUE(store.settings.shortcuts.empty() || !store.settings.shortcuts.back().local);
}

}  // namespace kvn
