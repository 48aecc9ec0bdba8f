// The built-in function table, and the catalogue as the engine's
// registrations fill it: the table's names in table order with the table's
// categories and their help, the names in any letter case, the functions
// acting on a mix, and what a later registration adds. The whole program's
// agreement with the table, module names included, is the e2e test
// "function_catalog".
#include "app/function_catalog.h"
#include "app/function_listing.h"
#include "engine/function_context.h"
#include "model/function_registry.h"
#include "model/text.h"
#include "model/json.h"
#include "model/option_tables.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace kvn {

namespace {
// Pins the built-in function table to literal counts, end names and positions, then measures the
// registry and the catalogue against that table. isModuleName splits the table into names this
// program's registry must hold and names it must not. The registry is shared by the whole process,
// and one test adds functions to it that nothing here takes out again. Tests that may run after it
// therefore compare with functionCatalog().size(), filter through builtinRecords or look at the
// front of a list instead of relying on a fixed total.
struct CategoryRow {
    const char* category;
    size_t count;
    const char* first;
    const char* last;
};

// A row's position is its group's index in builtinFunctionTable(), so the rows must stand in table
// order. The counts add up to 913, which the uniqueness test checks again by counting the names.
const CategoryRow kCategories[] = {
    {"Transition", 52, "Fade", "Transition4"},
    {"General", 13, "ActivatorRefresh", "SetDynamicInput4"},
    {"Audio", 121, "Audio", "SetBusGDelay"},
    {"Output", 40, "Fullscreen", "StartStopVirtualCamera"},
    {"Title", 24, "AdjustCountdown", "TitleBeginAnimation"},
    {"Input", 303, "ActiveInput", "SetLayerDynamicZoomY"},
    {"Overlay", 57, "OverlayInput1", "OverlayInputAllOff"},
    {"PlayList", 5, "NextPlayListEntry", "StopPlayList"},
    {"Scripting", 5, "ScriptStart", "ScriptStopDynamic"},
    {"Replay", 242, "ReplayChangeDirection", "ReplayToggleSelectedEventCamera16"},
    {"NDI", 5, "NDICommand", "NDIStopRecording"},
    {"OMT", 4, "OMTPreviewOff", "OMTSelectSourceByName"},
    {"PTZ", 22, "PTZCreateVirtualInput", "PTZZoomStop"},
    {"Preset", 3, "LastPreset", "SavePreset"},
    {"DataSources", 9, "DataSourceAutoNextOff", "DataSourceSelectRow"},
    {"Browser", 8, "BrowserBack", "BrowserReload"},
};

std::vector<std::string> catalogNames()
{
    // Copies the names in catalogue order, so that positions in the result can be compared.
    std::vector<std::string> out;
    for (const FunctionInfo& info : functionCatalog())
        out.push_back(info.name);
    return out;
}

size_t indexOf(const std::vector<std::string>& names, const std::string& name)
{
    // A name that is absent gives names.size(), one past the last valid position, so the result
    // must not be used as an index unchecked.
    return size_t(std::find(names.begin(), names.end(), name) - names.begin());
}

// The records of the built-in functions: those the table places, which
// come before any other.
std::vector<FunctionInfo> builtinRecords()
{
    // Keeps catalogue order and drops names without a rank, such as those another test has
    // registered. The rank lookup takes the exact spelling.
    std::vector<FunctionInfo> out;
    for (const FunctionInfo& info : functionCatalog())
        if (functionListingRank(info.name) != kUnlistedFunction)
            out.push_back(info);
    return out;
}

// The names of the table that the modules register, not the engine: the
// outputs, the presets, the data sources, the browser and the panels.
bool isModuleName(const std::string& name)
{
    // These have to be listed by name: their category is shared with functions the engine
    // registers itself. CallManagerShowHide, for one, stands under General.
    const std::set<std::string> panels{"AudioMixerShowHide", "CallManagerShowHide", "ListShowHide",
                                       "InputPreviewShow",   "InputPreviewHide",    "InputPreviewShowHide"};
    const std::string_view category = builtinFunctionCategory(name);
    // Output is divided by name. StartStopVirtualCamera gives false here and so must be found in
    // the registry, while Fullscreen gives true and must be absent from it.
    if (category == "Output")
        return name.find("VirtualCamera") == std::string::npos;  // no virtual camera module yet
    return category == "Preset" || category == "DataSources" || category == "Browser" || category == "PTZ" ||
           panels.count(name);
}
}  // namespace

TEST(BuiltinFunctions, EveryCategoryHoldsItsNamesInTableOrder)
{
    const auto& table = builtinFunctionTable();
    // Stops the test on a different number of groups, since the loop uses the table's index to
    // read kCategories.
    ASSERT_EQ(table.size(), std::size(kCategories));
    for (size_t i = 0; i < table.size(); ++i) {
        const CategoryRow& row = kCategories[i];
        SCOPED_TRACE(row.category);
        EXPECT_EQ(table[i].category, row.category);
        // A wrong count ends the test before front() and back() are called, which would be
        // undefined on an empty group.
        ASSERT_EQ(table[i].names.size(), row.count);
        EXPECT_EQ(table[i].names.front(), row.first);
        EXPECT_EQ(table[i].names.back(), row.last);
    }
}

TEST(BuiltinFunctions, GeneratedRunsKeepTheirOrderInsideACategory)
{
    // The group is a position in kCategories: 2 is Audio, 5 is Input and 9 is Replay. The index
    // counts from 0 inside that group.
    struct Spot {
        size_t group;
        size_t index;
        const char* name;
    };
    // Spots sit at the seams between runs, where a name added, lost or moved earlier in the group
    // shifts what follows. BusA's run fills 15 to 21 and BusB's 22 to 28, which puts BusXAudio at
    // 29.
    const Spot spots[] = {
        // BusA's seven names, then BusB's, then the literal BusX family.
        {2, 15, "BusAAudio"},     {2, 21, "BusAAudioPluginShow"}, {2, 29, "BusXAudio"},
        {2, 50, "SetBusAVolume"}, {2, 51, "SetBusAVolumeFade"},   {2, 79, "SetVolumeBusMixerM"},
        {5, 23, "Effect1"},       {5, 26, "SetEffect1Strength"},  {5, 39, "SetCCLiftR"},
        {5, 53, "SetCCGainRGB"},  {5, 138, "SetLayer1Crop"},      {5, 288, "SetLayerDynamicCrop"},
        {9, 110, "ReplayACamera1"}, {9, 174, "ReplayCamera1"},    {9, 190, "ReplaySelectEvents1"},
    };
    const auto& table = builtinFunctionTable();
    for (const Spot& spot : spots)
        EXPECT_EQ(table.at(spot.group).names.at(spot.index), spot.name);
}

TEST(BuiltinFunctions, TheTableHoldsEveryNameOnce)
{
    // Names are compared in lower case because the catalogue looks them up without regard to case:
    // two names differing just in case would claim the same key.
    std::set<std::string> lowered;
    size_t count = 0;
    for (const BuiltinFunctionGroup& group : builtinFunctionTable())
        for (const std::string& name : group.names) {
            ++count;
            EXPECT_TRUE(lowered.insert(lower(name)).second) << name;
            // Looking the name up must lead back to the group it was read from.
            EXPECT_EQ(builtinFunctionCategory(name), group.category) << name;
        }
    EXPECT_EQ(count, 913u);
    // Ranks run on from group to group and start at 0, so the last of the 913 names has rank 912.
    EXPECT_EQ(functionListingRank("Fade"), 0u);
    EXPECT_EQ(functionListingRank("BrowserReload"), 912u);
    // Unlike canonicalFunctionName, the rank needs the exact spelling: "fade" counts as unlisted
    // although "Fade" is first.
    EXPECT_EQ(functionListingRank("fade"), kUnlistedFunction);
    // A name outside the table has an empty category, not an error.
    EXPECT_EQ(builtinFunctionCategory("SetOutput5"), "");
}

TEST(BuiltinFunctions, TheEngineRegistersItsNamesUnderTheTablesCategoriesWithSteps)
{
    for (const BuiltinFunctionGroup& group : builtinFunctionTable())
        for (const std::string& name : group.names) {
            const FunctionRegistration* function = functionRegistry().find(name);
            // A module's name must be missing here, so an engine registration that claimed it
            // would fail the test.
            if (isModuleName(name)) {
                EXPECT_EQ(function, nullptr) << name << " is its module's";
                continue;
            }
            // ASSERT, not EXPECT, because the pointer is dereferenced on the next lines.
            ASSERT_NE(function, nullptr) << name;
            // The spelling must match exactly, since rank and category are looked up by exact
            // name.
            EXPECT_EQ(function->name, name);
            EXPECT_EQ(function->category, group.category) << name;
            // A registration may carry its step in either member; one of the two is enough.
            EXPECT_TRUE(function->run || function->runCall) << name;
            EXPECT_NE(function->role, FunctionRole::Hidden) << name;
        }
}

TEST(FunctionCatalog, ListsTheEnginesBuiltinNamesFirstInTableOrder)
{
    const auto catalog = builtinRecords();
    // The expected list is the table read from front to back without the modules' names, so it
    // gives both the content and the order.
    std::vector<std::string> expected;
    for (const BuiltinFunctionGroup& group : builtinFunctionTable())
        for (const std::string& name : group.names)
            if (!isModuleName(name))
                expected.push_back(name);
    // Equal sizes are required first, because the loop reads both lists with one index.
    ASSERT_EQ(catalog.size(), expected.size());
    for (size_t i = 0; i < catalog.size(); ++i) {
        EXPECT_EQ(catalog[i].name, expected[i]);
        // builtinRecords has already filtered out foreign names and would hide one standing
        // between the built-ins. Reading the unfiltered catalogue at the same index shows that
        // none does.
        EXPECT_EQ(functionCatalog()[i].name, expected[i]) << "the built-ins come first";
    }
    // This runs over the whole catalogue, so registrations from other tests must keep names unique
    // without case as well.
    std::set<std::string> lowered;
    for (const FunctionInfo& info : functionCatalog()) {
        EXPECT_TRUE(lowered.insert(lower(info.name)).second) << info.name;
        EXPECT_FALSE(info.name.empty());
    }
    EXPECT_EQ(functionCatalog().front(),
              (FunctionInfo{"Fade", "Transition", "Fade the Preview Input (or the specified Input) to the Output. "
                                                  "Duration in milliseconds."}));
    // The full table count is expected because isModuleName takes no name out of Replay.
    EXPECT_EQ(functionsInCategory("Replay").size(), 242u);
    const auto described = std::count_if(catalog.begin(), catalog.end(),
                                         [](const FunctionInfo& info) { return !info.description.empty(); });
    // The three kinds make 66 texts. StartStopRecording is not in this program's catalogue, which
    // leaves 65.
    EXPECT_EQ(described, 65);  // 34 fixed, 24 overlay, 8 delay texts; StartStopRecording's is the outputs'
}

TEST(FunctionCatalog, NamesMatchWithoutAsciiCase)
{
    // A known name comes back in its registered spelling and an unknown one comes back unchanged.
    // Blanks are not trimmed: "Fade " with its trailing space is an unknown name.
    const std::pair<const char*, const char*> cases[] = {
        {"fade", "Fade"},
        {"FADE", "Fade"},
        {"previewinputprevious", "PreviewInputPrevious"},
        {"Fade ", "Fade "},
        {"Transition5", "Transition5"},
        {"NoSuchFunction", "NoSuchFunction"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(canonicalFunctionName(name), expected) << name;
    // The map is keyed by lower-case name. Equal sizes show that no two records fell on the same
    // key.
    EXPECT_EQ(functionNameMap().size(), functionCatalog().size());
    EXPECT_EQ(functionNameMap().at("setvolume"), "SetVolume");
}

TEST(FunctionCatalog, KnowsWhichFunctionsActOnAMix)
{
    // Letter case does not matter here either, as "transition1" and "setfader" show.
    for (const char* name : {"transition1", "stinger8", "setfader", "Cut", "AlphaFade", "CutDirect", "ActiveInput",
                             "PreviewInputNext"})
        EXPECT_TRUE(functionUsesMix(name)) << name;
    // A similar beginning is not enough: FadeToBlack starts like Fade, and Stinger9 lies just past
    // the accepted stinger8. An empty name is simply not a match.
    for (const char* name : {"Stinger9", "QuickPlay", "FadeToBlack", "OverlayInput1In", "SetVolume", ""})
        EXPECT_FALSE(functionUsesMix(name)) << name;
}

TEST(FunctionCatalog, TheFirstRegistrationOfANameWins)
{
    // Sizes are taken before registering, because the totals depend on what has been registered so
    // far in this process.
    const size_t before = functionCatalog().size();
    const size_t groupsBefore = functionGroups().size();
    // Does nothing when called; it is there because an entry without a step would be dropped.
    const auto step = [](FunctionContext&) {};
    // Three of the six entries survive. "fade" meets the engine's Fade and "prompterstart" meets
    // the first entry of this same list, both without regard to case, and the last has no step.
    // PrompterStart, PrompterMirror and PrompterSpeed remain, in that order.
    registerFunctions("Teleprompter", {
                                          {.name = "PrompterStart", .help = "Start scrolling.", .run = step},
                                          {.name = "fade", .run = step},
                                          {.name = "PrompterMirror", .category = "Custom", .run = step},
                                          {.name = "prompterstart", .help = "dropped", .run = step},
                                          {.name = "PrompterSpeed", .category = "General", .run = step},
                                          {.name = "PrompterStepless"},  // dropped: nothing would run it
                                      });
    ASSERT_EQ(functionCatalog().size(), before + 3);
    // An entry that names no category takes the group name given to registerFunctions.
    EXPECT_EQ(functionCatalog()[before], (FunctionInfo{"PrompterStart", "Teleprompter", "Start scrolling."}));
    EXPECT_EQ(functionCatalog()[before + 1].category, "Custom");
    EXPECT_EQ(functionCatalog()[before + 2].category, "General");
    // One group is added for the call. "Custom", named just by an entry, becomes a category that
    // can be queried but not a group in this list.
    ASSERT_EQ(functionGroups().size(), groupsBefore + 1);
    EXPECT_EQ(functionGroups().back(), "Teleprompter");
    // The refused "fade" must not have replaced the spelling registered first.
    EXPECT_EQ(canonicalFunctionName("FADE"), "Fade");
    EXPECT_EQ(canonicalFunctionName("PROMPTERSTART"), "PrompterStart");

    EXPECT_EQ(functionsInCategory("Custom"), std::vector<std::string>{"PrompterMirror"});
    const auto general = functionsInCategory("General");
    // 13 in the table, less 1 that belongs to a module, plus PrompterSpeed makes 13 again. The
    // newcomer stands last because it was registered after the built-ins.
    ASSERT_EQ(general.size(), 13u);  // the table's 13 less CallManagerShowHide, the panels module's
    EXPECT_EQ(general.back(), "PrompterSpeed");
    // Category names, unlike function names, are matched with their letter case.
    EXPECT_TRUE(functionsInCategory("general").empty());

    // Registering under a group that already exists, even with nothing in it, must not list that
    // group twice.
    registerFunctions("General", {});
    EXPECT_EQ(functionGroups().size(), groupsBefore + 1);
}

TEST(FunctionCatalog, StartsWithAllThenTheSixteenCategories)
{
    const auto& groups = functionGroups();
    // "All" plus sixteen categories makes 17. More is allowed, as later registrations append
    // groups, and fewer would make groups[16] an invalid read.
    ASSERT_GE(groups.size(), 17u);
    EXPECT_EQ(groups[0], "All");
    EXPECT_EQ(groups[1], "General");
    // The group list has an order of its own: Transition opens the table but stands at 3 here.
    EXPECT_EQ(groups[3], "Transition");
    EXPECT_EQ(groups[16], "Browser");
}

TEST(FunctionCatalog, AllListsTheEffectsFirstThenTheRestWithoutCase)
{
    // Whatever other tests of this program registered before: every name.
    const auto all = functionsInCategory("All");
    // With the sizes equal and the names shown to be unique further down, no record is left out or
    // listed twice.
    ASSERT_EQ(all.size(), functionCatalog().size());
    const std::vector<std::string> effects(transitionEffects.begin(), transitionEffects.end());
    // The effects keep the order of transitionEffects and are not sorted.
    EXPECT_TRUE(std::equal(effects.begin(), effects.end(), all.begin()));
    // The sorted part begins at index 20, behind the effects.
    const std::vector<std::string> head(all.begin() + 20, all.begin() + 26);
    EXPECT_EQ(head, (std::vector<std::string>{"ActivatorRefresh", "ActiveInput", "AddInput", "AdjustCountdown",
                                              "Audio", "AudioAuto"}));
    const std::vector<std::string> tail(all.end() - 4, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"ZoomJoinMeeting", "ZoomMuteSelf", "ZoomSelectParticipantByName",
                                              "ZoomUnMuteSelf"}));
    // Starting at 21 makes 20 and 21 the first pair compared, which leaves the unsorted effects
    // out. The strict comparison also rules out equal neighbours.
    for (size_t i = 21; i < all.size(); ++i)
        EXPECT_LT(lower(all[i - 1]), lower(all[i])) << all[i];
    // The loop cannot see an effect that turns up again in the sorted part; the set can.
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
    // The catalogue keeps table order; only this list is sorted.
    const auto names = catalogNames();
    // By alphabet ActivatorRefresh would come first. In table order it opens General, behind the
    // Transition names.
    EXPECT_LT(indexOf(names, "SetStingerGTInput1"), indexOf(names, "ActivatorRefresh"));
}

TEST(FunctionDescription, GeneratedAndFixedTexts)
{
    // Any single byte in the channel's place is taken, listed or not.
    const std::pair<const char*, const char*> cases[] = {
        {"OverlayInput3In", "Transition the Input into Overlay 3."},
        {"OverlayInput7", "Toggle the Input on or off as Overlay 7."},
        {"OverlayInput2Out", "Transition Overlay 2 out."},
        {"OverlayInput9In", "Transition the Input into Overlay 9."},
        {"OverlayInputXOut", "Transition Overlay X out."},
        {"OverlayInput3Off", ""},
        {"OverlayInput10In", ""},
        {"OverlayInput", ""},
        {"SetBusHDelay", ""},
        {"setmasterdelay", ""},
        {"cut", ""},
        {"SetBusCDelayX", ""},
        {"Cut", "Cut the Preview Input (or the specified Input) to the Output."},
        {"SoloAllOff", "Turn off Solo for all Inputs and Busses."},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(functionDescription(name), expected) << name;

    // The bus letter from the name goes into the text. The master's text below differs in more
    // than the name: it has no Send To Master part.
    EXPECT_EQ(functionDescription("SetBusCDelay"),
              "Delay everything Bus C sends out (its audio output, recordings, streams and other outputs that take "
              "it, its Send To Master); its meters, Solo and the headphones stay live (Kavren). Value = "
              "milliseconds 0-2000, +/- for relative.");
    EXPECT_EQ(functionDescription("SetMasterDelay"),
              "Delay everything the Master sends out (its audio output, recordings, streams and other outputs that "
              "take it); its meters, Solo and the headphones stay live (Kavren). Value = milliseconds 0-2000, +/- "
              "for relative.");
    EXPECT_NE(functionDescription("ReplayImportClip").find("Value = file path"), std::string::npos);
}

TEST(FunctionCatalog, WebListIsACompactArrayInCatalogueOrder)
{
    const Json list = parseJson(functionCatalogJson());
    // Both checks must stop the test on failure, since list[0] is read next.
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), functionCatalog().size());
    EXPECT_EQ(list[0], (Json{{"name", "Fade"}, {"category", "Transition"}, {"description", functionDescription("Fade")}}));
    // The comparison above would also hold if both descriptions were empty, so the text is checked
    // on its own.
    EXPECT_FALSE(list[0]["description"].get<std::string>().empty());
    // JSON escapes line breaks inside strings, so a raw one could come just from indented output.
    EXPECT_EQ(functionCatalogJson().find('\n'), std::string::npos);
}

}  // namespace kvn
