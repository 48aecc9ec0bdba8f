// List functions: editing an input's list, its play flags and the M3U export
// that only ever writes into the export folder.
#include "engine/function_values.h"
#include "engine/list_export.h"
#include "model/show_caps.h"
#include "engine_fixture.h"
#include "function_test_calls.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kvn::test {
namespace {

// Runs the list functions on a List input and a Video input, then compares the stored list, the
// text of the failure or the files on disk. Tests seed the list directly through the store and
// change it by function name, so that an empty failure text means success. The export tests depend
// on an export folder that is cleared before each test.
class ListFunctions : public EngineFixture {
protected:
    // The inputs are added in the order of these members, before SetUp runs. The order shows: a
    // refusal below names this one as input 3.
    std::string list = addInput("List", "Show");
    std::string plain = addInput("Video", "Clip");

    // Files outlive a test, so without this an earlier export would upset the count of files and
    // the check for an empty folder.
    void SetUp() override { QDir(listExportFolder()).removeRecursively(); }

    // Gives the failure text, empty on success. Leaving out the value sends an empty one, which is
    // how the tests ask for a function's default.
    std::string run(const std::string& name, const std::string& key, const std::string& value = {})
    {
        return failureOf(*engine, functionCall(name, key, value));
    }
    static ListItem item(const std::string& path, bool enabled = true)
    {
        ListItem made;
        made.path = path;
        made.enabled = enabled;
        return made;
    }
    static ListState listOf(std::vector<ListItem> items)
    {
        ListState made;
        made.items = std::move(items);
        return made;
    }
    // Replaces the whole list, so its flags go back to their defaults as well as its items.
    void fill(std::vector<ListItem> items) { input(list).list = listOf(std::move(items)); }
    // Needs an input that has a list: the optional is dereferenced without a check.
    std::vector<std::string> paths()
    {
        std::vector<std::string> out;
        for (const ListItem& item : input(list).list->items)
            out.push_back(item.path);
        return out;
    }
    // A file that cannot be opened gives a marker instead of empty text, so it is not mistaken for
    // an empty file.
    static QByteArray fileText(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

TEST_F(ListFunctions, AddCreatesTheListRemoveTakesItemsByNumber)
{
    // Takes away the list the input may already have, so that the first ListAdd has to create one.
    input(list).list.reset();
    EXPECT_EQ(run("ListAdd", list, "/media/a.mp4"), "");
    ASSERT_TRUE(input(list).list);
    // Compares the whole state, which also shows that the new item is enabled and that the flags
    // have their defaults.
    EXPECT_EQ(*input(list).list, listOf({item("/media/a.mp4")}));
    run("ListAdd", list, "/media/b.mp4");
    run("ListAdd", list, "/media/c.mp4");
    EXPECT_EQ(run("ListRemove", list, "1"), "");
    EXPECT_EQ(paths(), (std::vector<std::string>{"/media/b.mp4", "/media/c.mp4"}));
    EXPECT_EQ(run("ListRemove", list), "");  // the first by default
    EXPECT_EQ(paths(), std::vector<std::string>{"/media/c.mp4"});
}

// The show's Lists hold what a preset's reader takes: one item past it is
// refused with the count, and the list stays as it was.
TEST_F(ListFunctions, AddPastTheShowsListItemsIsRefused)
{
    // Makes sure the list exists before the patch below dereferences it.
    ASSERT_EQ(run("ListAdd", list, "/media/a.mp4"), "");
    // Fills the list to its limit in one step with blank items, instead of 250000 calls.
    store.patch([&](ProductionState&) { store.inputByKey(list)->list->items.resize(kMostListItems); }, true);
    EXPECT_EQ(run("ListAdd", list, "/media/b.mp4"),
              "input 3 \"Show\" takes the show's List items to 250001; the Lists of a show hold at most 250000");
    EXPECT_EQ(input(list).list->items.size(), kMostListItems);
}

TEST_F(ListFunctions, ItemNumbersOutsideTheListAndInputsWithoutOneChangeNothingAndSucceed)
{
    fill({item("a"), item("b"), item("c")});
    // Just below the first item, one past the three items, a negative number, and one far too
    // large for an int.
    for (const char* value : {"0", "4", "-1", "1e300"})
        EXPECT_EQ(run("ListRemove", list, value), "") << value;
    EXPECT_EQ(paths(), (std::vector<std::string>{"a", "b", "c"}));

    // These three functions leave an input without a list as it is; they do not create one as
    // ListAdd does.
    input(plain).list.reset();
    for (const char* name : {"ListRemove", "ListRemoveAll", "ListShuffle"})
        EXPECT_EQ(run(name, plain, "1"), "") << name;
    EXPECT_FALSE(input(plain).list);
    EXPECT_EQ(run("ListExport", plain, "x.m3u"), "Not a List input");
    // A missing item is passed over in silence, but a missing input is a failure.
    EXPECT_EQ(run("ListAdd", "99", "x"), "Input not found");
    EXPECT_EQ(run("ListRemove", "99", "1"), "Input not found");
}

TEST_F(ListFunctions, PlayOutSelectsTheItemCutsToTheInputAndPlaysIt)
{
    fill({item("a"), item("b"), item("c")});
    // The index goes to the selection as it is: wrapping it is the source's.
    const std::pair<std::string, int> cases[] = {{"3", 2}, {"", 0}, {"0", 0}, {"2", 1}, {"5", 4}};
    // The index is the number less one and never below 0, with no upper limit: "5" on three items
    // selects 4, while both "" and "0" select 0.
    for (const auto& [value, index] : cases) {
        // State and active input are put back for each case, so that success in one cannot hide a
        // failure in the next.
        input(list).state = "Paused";
        store.state.active = plain;
        EXPECT_EQ(run("ListPlayOut", list, value), "") << value;
        EXPECT_EQ(input(list).selectedIndex, index) << value;
        EXPECT_EQ(store.state.active, list);
        EXPECT_EQ(input(list).state, "Running");
    }
    store.state.active = list;
    input(plain).list.reset();
    EXPECT_EQ(run("ListPlayOut", plain, "2"), "");  // no list to check: played out all the same
    EXPECT_EQ(input(plain).selectedIndex, 1);
    EXPECT_EQ(store.state.active, plain);
}

TEST_F(ListFunctions, RemoveAllAndShuffleKeepTheFlags)
{
    input(list).list = listOf({item("a"), item("b")});
    // One flag is set by hand and the other by ListShuffle, so that both have something to lose
    // when the items go.
    input(list).list->autoPlayFirst = true;
    run("ListShuffle", list);
    run("ListRemoveAll", list);
    ListState expected = listOf({});
    expected.shuffle = true;
    expected.autoPlayFirst = true;
    EXPECT_EQ(*input(list).list, expected);
    // The second call toggles shuffle off again, even though the list is empty by now.
    run("ListShuffle", list);
    EXPECT_FALSE(input(list).list->shuffle);
}

TEST_F(ListFunctions, AutoPlayFlagsSetClearOrToggleAndCreateTheList)
{
    input(plain).list.reset();
    // Even switching a flag off creates the list.
    EXPECT_EQ(run("AutoPlayNextOff", plain), "");
    ASSERT_TRUE(input(plain).list);
    EXPECT_FALSE(input(plain).list->autoPlayNext);
    // The steps build on each other and both flags are checked after each one, so a function that
    // disturbs the other flag is caught. Plain names toggle: AutoPlayFirst goes on, then off; the
    // On form run twice stays on.
    const std::tuple<std::string, bool, bool> steps[] = {
        {"AutoPlayFirst", true, false},   {"AutoPlayFirst", false, false}, {"AutoPlayFirstOn", true, false},
        {"AutoPlayFirstOn", true, false}, {"AutoPlayNext", true, true},    {"AutoPlayNextOn", true, true},
        {"AutoPlayFirstOff", false, true},
        {"AutoPlayNextAgain", false, false},  // any other ending toggles
    };
    for (const auto& [name, first, next] : steps) {
        run(name, plain);
        EXPECT_EQ(input(plain).list->autoPlayFirst, first) << name;
        EXPECT_EQ(input(plain).list->autoPlayNext, next) << name;
    }
}

TEST_F(ListFunctions, ExportWritesTheEnabledItemsIntoTheExportFolder)
{
    fill({item("/media/one.mp4"), item("/media/two.mp4", false), item("/media/three.mp4")});
    // The title must not reach the file: the expected text holds only the header and the paths of
    // enabled items.
    input(list).list->items[2].title = "Third";
    EXPECT_EQ(run("ListExport", list), "");
    // Spelled out instead of taken from listExportFolder(), so the test also pins where the folder
    // is.
    const QString folder = homeFolder() + "/Documents/Kavren";
    EXPECT_EQ(fileText(folder + "/Show.m3u"), "#EXTM3U\n/media/one.mp4\n/media/three.mp4\n");

    EXPECT_EQ(run("ListExport", list, "evening show.m3u"), "");
    // Means something only because the text of Show.m3u was checked above; two missing files would
    // also compare equal.
    EXPECT_EQ(fileText(folder + "/evening show.m3u"), fileText(folder + "/Show.m3u"));

    // A title names the default file; what no file name may hold is replaced.
    input(list).title = "News 10/11";
    EXPECT_EQ(run("ListExport", list), "");
    EXPECT_TRUE(QFileInfo::exists(folder + "/News 10_11.m3u"));
    // One file for each of the three exports and nothing left beside them.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 3);
}

TEST_F(ListFunctions, ExportRefusesNamesThatLeaveTheExportFolder)
{
    fill({item("/media/one.mp4")});
    const QString outside = homeFolder() + "/outside.m3u";
    // Each name is paired with the way the message shows it: control characters appear as \x and
    // two hex digits. The name with a NUL is built with its length of 9, since a plain literal
    // would end at the NUL.
    const std::pair<std::string, std::string> names[] = {
        {outside.toStdString(), outside.toStdString()},
        {"../outside.m3u", "../outside.m3u"},
        {"sub/list.m3u", "sub/list.m3u"},
        {"..\\outside.m3u", "..\\outside.m3u"},
        {"C:list.m3u", "C:list.m3u"},
        {"..", ".."},
        {".", "."},
        {"line\nbreak.m3u", "line\\x0Abreak.m3u"},
        {std::string("nul\0l.m3u", 9), "nul\\x00l.m3u"},
    };
    for (const auto& [name, shown] : names)
        EXPECT_EQ(run("ListExport", list, name), "Not a file name in the list export folder: " + shown) << shown;
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_TRUE(QDir(listExportFolder()).isEmpty());
}

TEST_F(ListFunctions, ExportThatCannotWriteSaysWhere)
{
    fill({item("/media/one.mp4")});
    const QString folder = listExportFolder();
    // SetUp removed the folder, so it has to exist again before a folder can be made inside it.
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir(folder).mkdir("taken.m3u"));  // a folder where the file would go
    EXPECT_EQ(run("ListExport", list, "taken.m3u"), "Unable to write " + (folder + "/taken.m3u").toStdString());
    // The failed export must not remove or replace what stood in its way.
    EXPECT_TRUE(QFileInfo(folder + "/taken.m3u").isDir());
}

}  // namespace
}  // namespace kvn::test
