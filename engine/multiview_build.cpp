/*
 * Turns one multiview entry of the settings into a list of tiles, each with a view name, label and
 * tally. The entry's mix number is first resolved to a mix name, which the tile helpers share
 * through a context. Layouts that show the programme get their preview and output tiles first, and
 * those receive the meter levels. The remaining places are then filled from the configured slots
 * or from the input list until the layout's tile count is reached.
 */
#include "engine/multiview_build.h"

#include "engine/audio_mix.h"
#include "engine/main_mix.h"
#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/text.h"
#include "render/multiview_layouts.h"


namespace kvn {

namespace {

// Holds references to the caller's sources and settings, so it must not outlive the build call
// that makes it.
struct TileContext {
    const MultiviewSources& sources;
    const MultiViewConfig& config;
    std::string mix;  // "main" or a Mix input's key
};

// Mix 1 or less is the main mix and mix k the (k - 1)th Mix input in list order: 3 counts to the
// second one. A number beyond the last Mix input falls back to the main mix.
std::string mixIdentity(const MultiviewSources& sources, int mix)
{
    if (mix <= 1)
        return kMainMix;
    int count = 0;
    for (const InputState& input : sources.show.inputs)
        if (input.isMix() && ++count == mix - 1)
            return input.key;
    return kMainMix;
}

std::string titleOf(const MultiviewSources& sources, const std::optional<std::string>& key)
{
    if (!key)
        return {};
    for (const InputState& input : sources.show.inputs)
        if (input.key == *key)
            return input.title;
    return {};
}

// The pointer leads into the show's input list and is null for no key or for a key no input has.
const InputState* inputByKey(const MultiviewSources& sources, const std::optional<std::string>& key)
{
    if (!key)
        return nullptr;
    for (const InputState& input : sources.show.inputs)
        if (input.key == *key)
            return &input;
    return nullptr;
}

// The preview (programme false) or programme tile of the multiview's mix.
MultiviewTile mixTile(const TileContext& c, bool programme)
{
    const std::string heading = programme ? "Output" : "Preview";
    MultiviewTile tile;
    tile.tally = programme ? TileTally::Programme : TileTally::Preview;
    if (c.mix == kMainMix) {
        tile.view = programme ? "output" : "preview";
        const std::optional<std::string>& key = programme ? c.sources.show.active : c.sources.show.preview;
        const InputState* shown = inputByKey(c.sources, key);
        // The "Input" heading style labels the tile as an input, such as "3 Camera", and leaves
        // the label empty when nothing is shown. This style applies to the main mix only.
        if (c.config.headings == "Input")
            tile.label = shown ? std::to_string(shown->number) + " " + shown->title : std::string();
        else
            tile.label = shown ? heading + " - " + shown->title : heading;
        return tile;
    }
    const auto [preview, active] = c.sources.mixPA(c.mix);
    // The programme tile shows the Mix input itself, named by its key; the preview tile shows the
    // input waiting there, or an empty view when there is none.
    tile.view = programme ? c.mix : preview.value_or(std::string());
    tile.label = heading + " (Mix " + std::to_string(c.config.mix) + ")";
    const std::string title = titleOf(c.sources, programme ? active : preview);
    if (!title.empty())
        tile.label += " - " + title;
    return tile;
}

// Either the slot's type or its value can ask for Preview or Output, and both are tested before
// "None", so a "None" slot whose value is "Output" still shows the output.
MultiviewTile tileFor(const TileContext& c, const std::string& kind, const std::string& value)
{
    if (kind == "Preview" || value == "Preview")
        return mixTile(c, false);
    if (kind == "Output" || value == "Output")
        return mixTile(c, true);
    if (kind == "None" || value.empty())
        return {};
    // "Input3" is resolved as "3"; text without the prefix is passed on whole.
    const std::string reference = value.starts_with("Input") ? value.substr(5) : value;
    const InputState* input = c.sources.resolve(reference);
    if (!input)
        return {};
    MultiviewTile tile;
    tile.view = input->key;
    tile.label = std::to_string(input->number) + " " + input->title;
    // An input that is both on programme and on preview is marked as programme.
    if (c.sources.programme.count(input->key))
        tile.tally = TileTally::Programme;
    else if (c.sources.preview.count(input->key))
        tile.tally = TileTally::Preview;
    return tile;
}

// A bus's display name ("Bus C") meters that bus; anything else the master.
char meteredBus(const std::string& meters)
{
    const std::optional<AudioBusId> bus = AudioBusId::fromDisplayName(meters);
    return bus && !bus->isMaster() ? bus->letter() : 0;
}

// The setting, or `fallback` while it is empty or the built-in colour in any letter case.
std::string colourOr(const std::string& setting, const char* fallback, const char* builtIn)
{
    return setting.empty() || equalsIgnoreCase(setting, builtIn) ? fallback : setting;
}

}  // namespace

std::optional<MultiviewOverlay> buildMultiviewOverlay(const MultiviewSources& sources, int index)
{
    const auto& entries = sources.settings.outputs.multiView;
    if (index < 0 || std::size_t(index) >= entries.size())
        return std::nullopt;
    const MultiViewConfig& config = entries[std::size_t(index)];
    const TileContext c{sources, config, mixIdentity(sources, config.mix)};

    MultiviewOverlay overlay;
    overlay.layout = config.preset;
    overlay.titleTop = config.titleLocation != "Bottom";
    overlay.alert = sources.alert;
    overlay.previewColour = colourOr(sources.settings.display.previewColour, "#E08000", "#FF8C00");
    overlay.programColour = colourOr(sources.settings.display.outputColour, "#C00000", "#006400");

    // These two tiles take the first places of the layout; preset 7 swaps them so that the output
    // leads.
    if (layoutShowsProgram(config.preset)) {
        const bool outputFirst = config.preset == 7;
        overlay.tiles.push_back(tileFor(c, outputFirst ? "Output" : "Preview", outputFirst ? "Output" : "Preview"));
        overlay.tiles.push_back(tileFor(c, outputFirst ? "Preview" : "Output", outputFirst ? "Preview" : "Output"));
    }
    // Runs before the slots are added, so only the leading tiles receive levels here. The main
    // mix's programme view is "output"; a Mix input's is its key.
    const StereoLevel levels = sources.levels(meteredBus(config.meters));
    for (MultiviewTile& tile : overlay.tiles)
        if (tile.view == "output" || tile.view == c.mix) {
            tile.levelLeft = levels.left;
            tile.levelRight = levels.right;
        }

    // The preset is clamped for the table lookup, while overlay.layout keeps the value as
    // configured.
    const std::size_t count = multiviewLayouts()[std::size_t(clampedLayout(config.preset))].tiles.size();
    // `i` counts slots, not tiles: with two leading tiles, slot 0 fills the third place. Once the
    // slots run out, the input at the same list position is used, so after 4 slots the next tile
    // shows the fifth input. Places beyond both lists get empty tiles, which keeps the tile count
    // equal to the layout's.
    for (std::size_t i = 0; overlay.tiles.size() < count; ++i) {
        if (!config.showInputsOnly && i < config.slots.size())
            overlay.tiles.push_back(tileFor(c, config.slots[i].type, config.slots[i].source));
        else if (i < sources.show.inputs.size())
            overlay.tiles.push_back(tileFor(c, "Input", std::to_string(sources.show.inputs[i].number)));
        else
            overlay.tiles.push_back(tileFor(c, "None", ""));
    }
    return overlay;
}

}  // namespace kvn
