/*
 * Holds a show to its caps on triggers, layers, List items and play lists, and words the refusal
 * when one is passed. showPastCaps counts a show already in memory and listItemsAddRefusal a
 * planned addition; for both an empty string means within the caps, and a count equal to its cap
 * passes. presetJsonLimits states the same caps as paths in a JSON document, and presetLimitText
 * turns a limit reached there into words. The text helpers are shared, so a cap reads alike on
 * either way.
 */
#include "model/show_caps.h"

#include "model/production_state.h"

#include <limits>

namespace kvn {

namespace {

// Stands for "no cap" in a limit row: no count can exceed the largest size_t.
constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();

// The order of presetJsonLimits' counts.
enum Count { Triggers, ListItems, Layers, PlayLists, PlayListItems };

std::string number(std::size_t n) { return std::to_string(n); }

std::string playListPlace(std::size_t number) { return "play list " + std::to_string(number); }

std::string playListsPastText(const std::string& count)
{
    return "the show holds " + count + " play lists; a show holds at most " + number(kMostPlayLists);
}

std::string playListItemsPastText(const std::string& place, const std::string& count)
{
    return place + " holds " + count + " items; a play list holds at most " + number(kMostPlayListItems);
}

std::string showPlayListItemsPastText(const std::string& count)
{
    return "the show's play lists hold " + count + " items; a show holds at most " +
           number(kMostShowPlayListItems);
}

}  // namespace

// `n` counts from 1, so callers add one to their index; an untitled input gives just "input 3".
std::string inputPlace(std::size_t n, const std::string& title)
{
    std::string place = "input " + number(n);
    if (!title.empty())
        place += " \"" + title.substr(0, 64) + "\"";
    return place;
}

std::string triggersPastText(const std::string& place, const std::string& count)
{
    return place + " holds " + count + " triggers; an input holds at most " + number(kMostInputTriggers);
}

std::string showTriggersPastText(const std::string& count, const std::string& reachedIn)
{
    return "the show holds " + count + " triggers; a show holds at most " + number(kMostShowTriggers) +
           (reachedIn.empty() ? "" : " (reached in " + reachedIn + ")");
}

std::string listItemsPastText(const std::string& place, const std::string& count)
{
    return place + " takes the show's List items to " + count + "; the Lists of a show hold at most " +
           number(kMostListItems);
}

std::string layersPastText(const std::string& place, const std::string& count)
{
    return place + " holds " + count + " layers; an input holds at most " + number(kMostInputLayers);
}

// Stops at the first cap passed, so a show over several is told of one: inputs in order, then the
// play lists.
std::string showPastCaps(const ProductionState& show)
{
    std::size_t triggers = 0, items = 0;
    for (std::size_t i = 0; i < show.inputs.size(); ++i) {
        const InputState& in = show.inputs[i];
        const std::string place = inputPlace(i + 1, in.title);
        if (in.triggers.size() > kMostInputTriggers)
            return triggersPastText(place, number(in.triggers.size()));
        // Added input by input, so the text names the input at which the show's total goes over,
        // with the total up to there.
        triggers += in.triggers.size();
        if (triggers > kMostShowTriggers)
            return showTriggersPastText(number(triggers), place);
        if (in.layers.size() > kMostInputLayers)
            return layersPastText(place, number(in.layers.size()));
        // The sum is taken inside the condition: inputs without a List add nothing, and the cap is
        // on all Lists together, not on each.
        if (in.list && (items += in.list->items.size()) > kMostListItems)
            return listItemsPastText(place, number(items));
    }
    if (show.playLists.size() > kMostPlayLists)
        return playListsPastText(number(show.playLists.size()));
    std::size_t listed = 0;
    for (std::size_t p = 0; p < show.playLists.size(); ++p) {
        const std::size_t size = show.playLists[p].items.size();
        if (size > kMostPlayListItems)
            return playListItemsPastText(playListPlace(p + 1), number(size));
        if ((listed += size) > kMostShowPlayListItems)
            return showPlayListItemsPastText(number(listed));
    }
    return {};
}

std::string listItemsAddRefusal(const ProductionState& show, const std::string& key, std::size_t adding)
{
    // Starts from the addition, then adds every List of the show, the target's own included. With
    // five places left under the cap, adding 5 gives an empty string and adding 6 the refusal.
    std::size_t items = adding;
    std::string place;
    for (std::size_t i = 0; i < show.inputs.size(); ++i) {
        const InputState& in = show.inputs[i];
        if (in.list)
            items += in.list->items.size();
        if (in.key == key)
            place = inputPlace(i + 1, in.title);
    }
    return items > kMostListItems ? listItemsPastText(place, number(items)) : std::string();
}

const JsonLimits& presetJsonLimits()
{
    // The rows must stay in the order of Count, since presetLimitText uses a row's index as the
    // enum value. List items have one cap for the whole show, so both of their limits are the
    // same; layers and play lists have no second total, hence kAny.
    static const JsonLimits limits{
        .mostValues = kMostPresetValues,
        .counts = {{.path = {"inputs", "triggers"}, .mostEach = kMostInputTriggers, .mostAll = kMostShowTriggers},
                   {.path = {"inputs", "items"}, .mostEach = kMostListItems, .mostAll = kMostListItems},
                   {.path = {"inputs", "layers"}, .mostEach = kMostInputLayers, .mostAll = kAny},
                   {.path = {"playLists"}, .mostEach = kMostPlayLists, .mostAll = kAny},
                   {.path = {"playLists", "items"}, .mostEach = kMostPlayListItems, .mostAll = kMostShowPlayListItems}}};
    return limits;
}

std::string presetLimitText(const JsonLimitReached& limit)
{
    // A negative count is no row of the table: the cap on the document's JSON values as a whole
    // was reached. This has to come before the index below.
    if (limit.count < 0)
        return "the file holds more than " + number(kMostPresetValues) + " JSON values";
    const JsonCount& count = presetJsonLimits().counts[std::size_t(limit.count)];
    // Worded as "more than" the cap, where showPastCaps gives the number it counted.
    const std::string past = "more than " + number(limit.all ? count.mostAll : count.mostEach);
    // The last place is an index from 0, shifted so that 0 can mean "no place known": an index of
    // 4 becomes "input 5", no places become "an input".
    const std::size_t at = limit.places.empty() ? 0 : limit.places.back() + 1;
    const std::string place = at ? inputPlace(at, std::string()) : std::string("an input");
    switch (Count(limit.count)) {
    case Triggers:
        return limit.all ? showTriggersPastText(past, place) : triggersPastText(place, past);
    case ListItems:
        return listItemsPastText(place, past);
    case Layers:
        return layersPastText(place, past);
    case PlayLists:
        return playListsPastText(past);
    case PlayListItems:
        // Here the same number is that of a play list, so `place`, worded for an input, is not
        // used.
        return limit.all ? showPlayListItemsPastText(past)
                         : playListItemsPastText(at ? playListPlace(at) : std::string("a play list"), past);
    }
    return "the file holds more than a show takes";
}

}  // namespace kvn
