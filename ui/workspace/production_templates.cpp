/*
 * Holds a fixed list of show set-ups and builds a chosen one into the engine. buildTemplate()
 * first settles one input key per role, then adds the layouts that refer to those keys, then
 * titles and extras, and last puts the first role in preview. handleQuickSetup() drives it from a
 * text value and resolves all names before anything is added, so a wrong name leaves the show
 * untouched. Roles, bindings and layout boxes are tied together by index alone.
 */
#include "ui/workspace/production_templates.h"

#include "engine/engine.h"
#include "engine/input_list.h"
#include "engine/main_mix.h"
#include "engine/switcher.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/text.h"
#include "sources/catalog.h"
#include "sources/source_registry.h"
#include "ui/workspace/layout_catalogue.h"
#include "ui/workspace/layout_functions.h"
#include "ui/workspace/layout_morphs.h"
#include "ui/workspace/placeholder_input.h"

namespace kvn {

namespace {

constexpr char kLayoutBackground[] = "#14191E";
// Looked up in the source registry before use; when a type is not registered, its input is left
// out without an error.
constexpr char kClockType[] = "Clock";
constexpr char kScoreboardType[] = "Scoreboard";

}  // namespace

// The order counts, since findTemplate() returns the first match. The list is built on the first
// call and never changes, so pointers into it stay valid.
const std::vector<ProductionTemplate>& productionTemplates()
{
    // A layout names its new input, the catalogue layout and the role for each box in turn.
    // {"Guest + Interviewer PiP", "PiP Bottom Right", {1, 0}} puts role 1, the guest, in the first
    // box and role 0 in the second. Reordering the roles therefore means renumbering the boxes.
    static const std::vector<ProductionTemplate> templates = {
        {.name = "Podcast \u2014 2 Hosts",
         .description = "Two host cameras and a wide shot, a two-shot split screen and a lower third. Pair it with "
                        "Auto Director for hands-free switching.",
         .roles = {"Host 1", "Host 2", "Wide"},
         .layouts = {{"Two Shot", "Side by Side", {0, 1}}, {"Two Shot Split", "Split 2", {0, 1}}},
         .lowerThird = true},
        {.name = "Podcast \u2014 Host + 2 Guests",
         .description = "Host, two guests and a wide shot with a three-way split and a feature layout.",
         .roles = {"Host", "Guest 1", "Guest 2", "Wide"},
         .layouts = {{"Three Way", "Split 3", {0, 1, 2}}, {"Host + Guests", "1 + 2", {0, 1, 2}}},
         .lowerThird = true},
        {.name = "Interview",
         .description = "Interviewer and guest (local or remote), a wide shot and the classic offset two-shot.",
         .roles = {"Interviewer", "Guest", "Wide"},
         .layouts = {{"Interview Two Shot", "Interview", {0, 1}}, {"Guest + Interviewer PiP", "PiP Bottom Right", {1, 0}}},
         .lowerThird = true},
        {.name = "Webinar / Presentation",
         .description = "Slides or screen share with the presenter camera beside it or as picture-in-picture.",
         .roles = {"Slides", "Presenter"},
         .layouts = {{"Presentation", "Presentation", {0, 1}}, {"Slides + PiP", "PiP Bottom Right", {0, 1}}},
         .lowerThird = true},
        {.name = "Gaming Stream",
         .description = "Game capture with the webcam as picture-in-picture, a split for reactions and a countdown "
                        "for the starting screen.",
         .roles = {"Game", "Webcam"},
         .layouts = {{"Game + Cam", "PiP Bottom Right", {0, 1}}, {"Game + Cam Split", "1 + 2", {0, 1}}},
         .countdown = true},
        {.name = "Panel Discussion",
         .description = "Moderator, three panellists and a wide shot with a 2x2 grid and a feature layout.",
         .roles = {"Moderator", "Panellist 1", "Panellist 2", "Panellist 3", "Wide"},
         .layouts = {{"Panel Grid", "Grid 2x2", {0, 1, 2, 3}}, {"Moderator + Panel", "1 + 3 Bottom", {0, 1, 2, 3}}},
         .lowerThird = true},
        {.name = "Sports",
         .description = "Three cameras with a picture-in-picture for a close-up and a scoreboard when the "
                        "Scoreboard input type is available.",
         .roles = {"Main Camera", "Close-up", "Reverse"},
         .layouts = {{"Main + Close-up", "PiP Top Right", {0, 1}}},
         .scoreboard = true},
        {.name = "Worship",
         .description = "Wide, pulpit and stage cameras with a lyrics / scripture title and a feature layout.",
         .roles = {"Wide", "Pulpit", "Stage"},
         .layouts = {{"Pulpit + Stage", "1 + 2", {1, 0, 2}}},
         .lowerThird = true},
        {.name = "News",
         .description = "Anchor desk, field reporter and wide shot with the two-box live hit.",
         .roles = {"Anchor", "Field Reporter", "Wide"},
         .layouts = {{"Live Hit", "Side by Side", {0, 1}}, {"Field + Anchor PiP", "PiP Bottom Left", {1, 0}}},
         .lowerThird = true},
    };
    return templates;
}

// Matches the beginning of a name without regard to case: "web" finds "Webinar / Presentation",
// and "p" finds the two-host podcast because it stands before the panel. Null when nothing
// matches.
const ProductionTemplate* findTemplate(const std::string& value)
{
    // An empty text is the beginning of every name and would pick the first template.
    if (value.empty())
        return nullptr;
    const std::string wanted = lower(value);
    for (const ProductionTemplate& production : productionTemplates())
        if (lower(production.name).rfind(wanted, 0) == 0)
            return &production;
    return nullptr;
}

// Picks the first title whose name or category contains "lower" or "name", else the first title of
// all. Empty when no titles hook is set or it lists nothing.
std::string lowerThirdTemplateId()
{
    const Catalog::ListHook& titles = Catalog::instance().titlesHook;
    if (!titles)
        return {};
    std::string fallback;
    for (const Catalog::TitleInfo& title : titles()) {
        if (fallback.empty())
            fallback = title.id;
        // Joined so that one search covers both fields.
        const std::string words = lower(title.name + " " + title.category);
        if (words.find("lower") != std::string::npos || words.find("name") != std::string::npos)
            return title.id;
    }
    return fallback;
}

// Adds to the show and removes nothing, so building a template twice adds its layouts twice.
// `bindings` holds keys of existing inputs by role, and `sources` may be null.
void buildTemplate(Engine& engine, const SourceRegistry* sources, const ProductionTemplate& production,
                   const std::vector<std::string>& bindings, bool makeLayouts, bool addTitles)
{
    InputList& inputs = engine.inputList();
    std::vector<std::string> roleKeys;
    // A missing or empty binding gets a placeholder. With three roles and bindings {"", "k"}, role
    // 0 and role 2 become placeholders and role 1 uses "k"; bindings beyond the roles are ignored.
    for (std::size_t i = 0; i < production.roles.size(); ++i)
        roleKeys.push_back(i < bindings.size() && !bindings[i].empty()
                               ? bindings[i]
                               : addPlaceholder(engine, production.roles[i], int(i)));

    if (makeLayouts) {
        // One style serves both the catalogue and applyLayout(), so the boxes are computed and
        // applied with the same settings.
        const workspace::LayoutStyle style = workspace::loadLayoutStyle(engine.store());
        const std::vector<workspace::Layout> catalogue = workspace::layoutCatalogue(style);
        for (const TemplateLayout& entry : production.layouts) {
            // Looked up before the input is added, so an unknown layout name leaves no empty
            // colour input behind.
            const std::optional<workspace::Layout> layout = workspace::findLayout(catalogue, entry.layout);
            if (!layout)
                continue;
            std::vector<std::string> boxKeys;
            // An index outside the roles gives an empty key instead of being skipped, which keeps
            // the later boxes in their places.
            for (const int role : entry.boxes)
                boxKeys.push_back(role >= 0 && std::size_t(role) < roleKeys.size() ? roleKeys[std::size_t(role)] : "");
            InputSource background;
            background.colour = kLayoutBackground;
            background.colourMode = "Colour";
            // The colour input carries the layout, so it has to exist before applyLayout() can be
            // given its key.
            const std::string key = inputs.addInput("Colour", background, entry.name).key;
            workspace::applyLayout(engine, key, *layout, boxKeys, style, 0);
        }
    }

    if (addTitles) {
        if (production.lowerThird) {
            // Without any title template the lower third is left out and the rest is still built.
            if (const std::string id = lowerThirdTemplateId(); !id.empty()) {
                InputSource title;
                title.path = id;
                inputs.addInput("Title", title, "Lower Third");
            }
        }
        // Without a registry neither the countdown nor the scoreboard is added.
        if (production.countdown && sources && sources->find(kClockType))
            inputs.addInput(kClockType, InputSource{}, "Starting Soon");
        if (production.scoreboard && sources && sources->find(kScoreboardType))
            inputs.addInput(kScoreboardType, InputSource{}, "Scoreboard");
    }
    // Only the main mix's preview is set here; nothing is switched to output by this call.
    if (!roleKeys.empty())
        engine.switcher().setPreview(kMainMix, roleKeys.front());
}

// The value is a template name, optionally followed by "|" and a list of inputs in the order of
// the roles. Throws ApiError for an unknown template or input.
void handleQuickSetup(Engine& engine, const SourceRegistry* sources, const FunctionCall& call)
{
    const std::string value = call.value();
    const std::size_t bar = value.find('|');
    // Without a bar the position is npos, and substr(0, npos) takes the whole value as the name.
    const ProductionTemplate* production = findTemplate(value.substr(0, bar));
    if (!production)
        throw ApiError("Unknown template: " + value);
    std::vector<std::string> bindings;
    if (bar != std::string::npos) {
        for (const std::string& text : workspace::splitList(value.substr(bar + 1))) {
            const std::string reference(trimmed(text));
            // A blank entry still takes its place in the list. Skipping it would move the
            // following inputs one role forward.
            if (reference.empty()) {
                bindings.emplace_back();
                continue;
            }
            const InputState* input = engine.resolveInput(reference, false);
            if (!input)
                throw ApiError("Input not found: " + reference);
            // The key is kept instead of the typed reference, because the layout boxes are filled
            // by key.
            bindings.push_back(input->key);
        }
    }
    buildTemplate(engine, sources, *production, bindings, true, true);
}

}  // namespace kvn
