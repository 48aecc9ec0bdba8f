// The source pickers of Desktop, NDI and OMT inputs on the program's store
// and engine (not started): rows, labels, the title rule and choosing.
#include "app/module_context.h"
#include "app/test_hooks.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_source.h"
#include "model/store.h"
#include "sources/network_source_lists.h"
#include "ui/sourcemenu/source_menu.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {

// Declared in kvn and not in the unnamed namespace below, where it would name a different
// function, local to this file, and fail to link.
void kvn_module_init_sourcemenu(const ModuleContext& context);

namespace {

// The module is set up once with a source list of the suite's own, so tests decide what is "on the
// network" by adding and removing entries. Inputs live in the shared store and are cleared before
// each test.
class SourceMenuTest : public ::testing::Test {
protected:
    // The sources the pickers find: a list of the suite's own.
    static NetworkSourceLists& lists()
    {
        // Static because the module is handed a pointer to it that stays in use for all the tests.
        static NetworkSourceLists found;
        return found;
    }
    static void SetUpTestSuite()
    {
        // The context is a copy of the program's with only the source list and the engine
        // replaced.
        static const bool once = [] {
            ModuleContext context = programContext();
            context.sourceLists = &lists();
            context.engine = &Engine::instance();
            kvn_module_init_sourcemenu(context);
            return true;
        }();
        (void)once;
    }
    SourceMenuTest()
    {
        Store::instance().patch([](ProductionState& show) { show.inputs.clear(); }, false);
    }
    ~SourceMenuTest() override
    {
        // Run after each test, whether or not it added such an entry, so removing a name that is
        // not there has to be harmless.
        lists().remove("NDI");
        lists().remove("OMT");
    }

    // An empty label leaves deviceLabel unset, which stands for an input with no source chosen
    // yet.
    std::string add(const std::string& type, const std::string& label, const std::string& title)
    {
        InputSource source;
        if (!label.empty())
            source.deviceLabel = label;
        return Engine::instance().inputList().addInput(type, source, title).key;
    }
    // The key must belong to an existing input, as the lookup is dereferenced unchecked. Call it
    // again after a change instead of keeping the reference.
    const InputState& input(const std::string& key) { return *Store::instance().inputByKey(key); }

    // Gets the rows as JSON through the module's test hook, so no menu has to be opened.
    static nlohmann::json rows(const std::string& arg)
    {
        const TestHookEntry* hook = testHookRegistry().find("sourcemenu.rows");
        EXPECT_NE(hook, nullptr);
        return nlohmann::json::parse(hook->run(arg));
    }
};

TEST_F(SourceMenuTest, RowsShowLabelsLiterallyAndCutLongOnes)
{
    // 70 characters is the longest text shown whole; 71 become 67 and an ellipsis. Ampersands are
    // doubled first, since Qt takes a single one as a shortcut mark, so 36 of them count as 72 and
    // are cut.
    const QString seventy(70, QLatin1Char('x'));
    const struct {
        QString label, text;
    } cases[] = {
        {"Rock & Roll", "Rock && Roll"},
        {seventy, seventy},
        {seventy + "y", QString(67, QLatin1Char('x')) + QStringLiteral("…")},
        {QString(36, QLatin1Char('&')), QString(67, QLatin1Char('&')) + QStringLiteral("…")},  // doubled, then cut
    };
    for (const auto& c : cases) {
        QMenu menu;
        int ran = 0;
        QAction* row = addSourceRow(&menu, c.label, true, [&] { ++ran; });
        EXPECT_EQ(row->text(), c.text) << c.label.toStdString();
        // The tooltip keeps the full label, neither doubled nor cut.
        EXPECT_EQ(row->toolTip(), c.label);
        // Checked before trigger(), which toggles a checkable action.
        EXPECT_TRUE(row->isCheckable() && row->isChecked());
        row->trigger();
        EXPECT_EQ(ran, 1);
    }
}

TEST_F(SourceMenuTest, NetworkRowsAreSortedAndTheMissingCurrentSourceIsShown)
{
    // Given out of order and in mixed case: the rows come sorted by character code, "Z" before
    // "b", where a sort ignoring case would put "b" second.
    lists().add({"NDI", [] { return std::vector<std::string>{"b (Cam)", "A (Cam)", "Z (Cam)"}; }});
    const std::string ndi = add("NDI", "Gone (Cam)", "");
    const nlohmann::json list = rows(ndi);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]["text"], "A (Cam)");
    EXPECT_EQ(list[1]["text"], "Z (Cam)");
    EXPECT_EQ(list[2]["text"], "b (Cam)");
    EXPECT_EQ(list[3]["text"], "Gone (Cam) (not on the network now)");
    EXPECT_TRUE(list[3]["checked"]);

    // With nothing found at all, the input's own source still gets its row.
    lists().remove("NDI");
    const nlohmann::json alone = rows(ndi);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0]["text"], "Gone (Cam) (not on the network now)");

    // No source found and none chosen: a single disabled row says so, and the menu is not empty.
    const nlohmann::json none = rows(add("OMT", "", ""));
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0]["text"], "No OMT sources were found on the network");
    EXPECT_FALSE(none[0]["enabled"]);
}

TEST_F(SourceMenuTest, ATypedTitleSurvivesAChangeAndOthersFollowTheSource)
{
    // The title follows the new source when it is empty, equals the old source's label or is the
    // bare type name; any other title counts as typed and stays.
    const struct {
        std::string label, title, expected;
    } cases[] = {
        {"Cam A", "Studio Left", "Studio Left"},  // the operator's own
        {"Cam A", "Cam A", "Cam B"},              // named after the old source
        {"Cam A", "NDI", "Cam B"},                // the type name
        {"", "", "Cam B"},
    };
    for (const auto& c : cases) {
        const std::string key = add("NDI", c.label, c.title);
        applyNetworkSource(Engine::instance(), key, "Cam B", "NDI");
        const InputState* now = Store::instance().inputByKey(key);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->title, c.expected) << c.title;
        EXPECT_EQ(now->source.deviceLabel.value_or(""), "Cam B");
    }
}

TEST_F(SourceMenuTest, TheCheckedNetworkSourceIsLeftAloneAndADesktopTargetIsAlwaysApplied)
{
    const std::string ndi = add("NDI", "Cam A", "Studio");
    // An equal revision shows that the store was not written at all, which comparing the fields
    // could not tell from writing the same values again.
    const std::uint64_t before = Store::instance().revision();
    applyNetworkSource(Engine::instance(), ndi, "Cam A", "NDI");
    EXPECT_EQ(Store::instance().revision(), before);

    const std::string desktop = add("Desktop", "", "");
    // An input added without a title gets this one, which the first target then replaces by its
    // own name.
    EXPECT_EQ(input(desktop).title, "Desktop Capture");
    applyDesktopTarget(Engine::instance(), desktop, "window:win:5|player|Show", "Show");
    EXPECT_EQ(input(desktop).title, "Show");
    EXPECT_EQ(input(desktop).source.desktopSourceId.value_or(""), "window:win:5|player|Show");
    // Unlike a network source, the same desktop target chosen again is written again, so the
    // revision rises although no field differs.
    const std::uint64_t applied = Store::instance().revision();
    applyDesktopTarget(Engine::instance(), desktop, "window:win:5|player|Show", "Show");
    EXPECT_GT(Store::instance().revision(), applied);

    applyDesktopTarget(Engine::instance(), "no-such-input", "screen:x", "x");  // ignored
}

}  // namespace
}  // namespace kvn
