/*
 * Converts the deck between JSON and its records, keeps it within the limits of grid and size, and
 * builds the default deck. Reading is lenient: a missing or mistyped member leaves the record's
 * default. deckFromJson checks no grid sizes or page numbers, so normaliseDeck has to follow
 * before buttons are reached by position. The Deck class compares the text of deckToJson to tell
 * whether a deck changed, so a field has to be both written and read here to survive a restart.
 */
#include "remote/deck/deck_records.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace kvn {
namespace {

// Leaves `field` as it is when the member is missing or no text, so the record's own default
// stands.
void readText(const Json& object, const char* key, std::string& field)
{
    const auto it = object.find(key);
    if (it != object.end() && it->is_string())
        field = it->get<std::string>();
}

// Integers only: a text or a fraction keeps the default.
void readInt(const Json& object, const char* key, int& field)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return;
    // Large unsigned values are tested in their own type: 18446744073709551615 read as a signed
    // number would turn into -1 and pass the range check below.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value <= std::uint64_t(INT32_MAX))
            field = int(value);
        return;
    }
    const auto value = it->get<std::int64_t>();
    if (value >= INT32_MIN && value <= INT32_MAX)
        field = int(value);
}

// Non-objects in a list give records with every default.
template <class Record, class Read>
std::vector<Record> readList(const Json& object, const char* key, Read read)
{
    std::vector<Record> list;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return list;
    // An element that is no object still takes a place, since a button's position in the list is
    // its position on the page.
    for (const Json& element : *it)
        list.push_back(element.is_object() ? read(element) : Record{});
    return list;
}

DeckAction readAction(const Json& j)
{
    DeckAction action;
    readText(j, "function", action.function);
    readText(j, "input", action.input);
    readText(j, "value", action.value);
    readInt(j, "delay", action.delay);
    return action;
}

DeckButton readButton(const Json& j)
{
    DeckButton button;
    readText(j, "label", button.label);
    readText(j, "bg", button.bg);
    readText(j, "fg", button.fg);
    readText(j, "lit", button.lit);
    button.actions = readList<DeckAction>(j, "actions", readAction);
    readText(j, "tally", button.tally);
    readText(j, "state", button.state);
    readText(j, "stateInput", button.stateInput);
    readInt(j, "fontSize", button.fontSize);
    return button;
}

DeckPage readPage(const Json& j)
{
    DeckPage page;
    readText(j, "name", page.name);
    readInt(j, "rows", page.rows);
    readInt(j, "cols", page.cols);
    page.buttons = readList<DeckButton>(j, "buttons", readButton);
    return page;
}

// The keys have to match those readAction reads; an unknown key would be dropped silently on the
// next load.
Json actionJson(const DeckAction& action)
{
    return {{"function", action.function}, {"input", action.input}, {"value", action.value}, {"delay", action.delay}};
}

Json buttonJson(const DeckButton& button)
{
    Json actions = Json::array();
    for (const DeckAction& action : button.actions)
        actions.push_back(actionJson(action));
    return {{"label", button.label}, {"bg", button.bg},       {"fg", button.fg},
            {"lit", button.lit},     {"actions", actions},    {"tally", button.tally},
            {"state", button.state}, {"stateInput", button.stateInput}, {"fontSize", button.fontSize}};
}

}  // namespace

// The form kept in the settings: labels and steps as written, and the page counted from 0.
// Deck::configJson makes the different form that views get.
Json deckToJson(const DeckConfig& config)
{
    Json pages = Json::array();
    for (const DeckPage& page : config.pages) {
        Json buttons = Json::array();
        for (const DeckButton& button : page.buttons)
            buttons.push_back(buttonJson(button));
        pages.push_back({{"name", page.name}, {"rows", page.rows}, {"cols", page.cols}, {"buttons", buttons}});
    }
    return {{"pages", pages}, {"page", config.page}, {"onTop", config.onTop}};
}

// A value that is no object gives a default DeckConfig, which Deck::load recognises by its missing
// pages.
DeckConfig deckFromJson(const Json& value)
{
    DeckConfig config;
    if (!value.is_object())
        return config;
    config.pages = readList<DeckPage>(value, "pages", readPage);
    readInt(value, "page", config.page);
    const auto onTop = value.find("onTop");
    if (onTop != value.end() && onTop->is_boolean())
        config.onTop = onTop->get<bool>();
    return config;
}

// Returns the message for a deck past a limit, or an empty text for one that may be kept.
// `compactJson` has to be the text of this same `config`.
std::string pastKeptDeck(const DeckConfig& config, const std::string& compactJson)
{
    if (config.pages.size() > kDeckMostPages)
        return "The Button Deck would have " + std::to_string(config.pages.size()) + " pages: settings.json keeps at most " +
               std::to_string(kDeckMostPages);
    // The size is rounded up, so that a deck just past the limit does not read as exactly at it:
    // one byte over 3 MB is shown as 4 MB.
    if (compactJson.size() > kDeckMostBytes)
        return "The Button Deck would take " + std::to_string((compactJson.size() + (std::size_t(1) << 20) - 1) >> 20) +
               " MB of settings.json: it may take at most " + std::to_string(kDeckMostBytes >> 20) + " MB";
    return {};
}

// Makes any deck usable: at least one page, each with a name and exactly rows * cols buttons, and
// a current page that exists. Running it again changes nothing.
void normaliseDeck(DeckConfig& config)
{
    if (config.pages.empty())
        config = defaultDeck();
    for (DeckPage& page : config.pages) {
        page.rows = std::clamp(page.rows, 1, kDeckMaxRows);
        page.cols = std::clamp(page.cols, 1, kDeckMaxCols);
        // The sizes are clamped first, so the product is at least 1 and bounded. Shrinking 4 x 4
        // to 2 x 4 drops the buttons from index 8 on for good; growing adds empty ones at the end.
        page.buttons.resize(std::size_t(page.rows * page.cols));
        if (page.name.empty())
            page.name = "Page";
    }
    // Relies on there being a page, as the upper bound would otherwise be -1, below the lower one.
    config.page = std::clamp(config.page, 0, int(config.pages.size()) - 1);
}

// Without a function the button gets no steps; a step's value and delay keep their defaults.
DeckButton makeDeckButton(const std::string& label, const std::string& function, const std::string& input,
                          const std::string& bg, const std::string& state)
{
    DeckButton button;
    button.label = label;
    button.bg = bg;
    button.state = state;
    if (!function.empty())
        button.actions.push_back({.function = function, .input = input});
    return button;
}

DeckConfig defaultDeck()
{
    DeckPage page;
    page.name = "Main";
    for (int n = 1; n <= 6; ++n) {
        // For n = 3 the button calls PreviewInput with input "3" and follows the tally of input 3.
        // Deck::labelText fills the placeholders when the label is shown.
        DeckButton button = makeDeckButton("{number}\n{title}", "PreviewInput", std::to_string(n), "#1A3C75", "");
        button.tally = std::to_string(n);
        page.buttons.push_back(button);
    }
    // label, function, bg, state: the buttons after the inputs, as a table.
    static const struct {
        const char* label;
        const char* function;
        const char* bg;
        const char* state;
    } rows[] = {
        {"CUT", "Cut", "#404B56", ""},
        {"FADE", "Fade", "#404B56", ""},
        {"FTB", "FadeToBlack", "#404B56", "FadeToBlack"},
        {"OVERLAY 1", "OverlayInput1", "#3B2F5C", "Overlay1"},
        {"OVERLAY 2", "OverlayInput2", "#3B2F5C", "Overlay2"},
        {"ALL\nOVERLAYS OFF", "OverlayInputAllOff", "#3B2F5C", ""},
        {"REC", "StartStopRecording", "#4A1C1C", "Recording"},
        {"STREAM", "StartStopStreaming", "#4A1C1C", "Streaming"},
        {"EXTERNAL", "StartStopExternal", "#4A1C1C", "External"},
        {"MULTI\nCORDER", "StartStopMultiCorder", "#4A1C1C", "MultiCorder"},
    };
    for (const auto& row : rows)
        page.buttons.push_back(makeDeckButton(row.label, row.function, "", row.bg, row.state));
    DeckConfig config;
    config.pages.push_back(page);
    // The page pushed above keeps this call from coming back to defaultDeck, which normaliseDeck
    // calls for a deck without pages.
    normaliseDeck(config);  // the last two buttons
    return config;
}

// Pairs of the name stored in a button and the text to show for it, in display order. Deck::isLit
// compares the first of each pair, so a name changed here has to change there too.
const std::vector<std::pair<std::string, std::string>>& deckStates()
{
    static const std::vector<std::pair<std::string, std::string>> states = [] {
        std::vector<std::pair<std::string, std::string>> list = {
            {"", "None"},
            {"Recording", "Recording"},
            {"Streaming", "Streaming"},
            {"External", "External"},
            {"MultiCorder", "MultiCorder"},
            {"FadeToBlack", "Fade To Black"},
            {"Fullscreen", "Fullscreen"},
            {"PlayList", "PlayList"},
        };
        for (int n = 1; n <= 8; ++n)
            list.emplace_back("Overlay" + std::to_string(n), "Overlay " + std::to_string(n));
        list.insert(list.end(), {{"InputAudio", "Input Audio On"},
                                 {"InputPlaying", "Input Playing"},
                                 {"InputSolo", "Input Solo"},
                                 {"InputProgram", "Input On Program"},
                                 {"InputPreview", "Input In Preview"}});
        return list;
    }();
    return states;
}

// Tests the prefix alone, so unknown names pass as well; Deck::isLit answers false for those.
bool isInputState(std::string_view state) { return state.size() >= 5 && state.starts_with("Input"); }

// Reads a number at the start and ignores what follows: " 12abc" gives 12 and "-3" gives -3.
std::optional<int> leadingInt(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    // The plus is skipped only when no minus follows; otherwise "+-5" would be read as -5 instead
    // of being refused.
    if (at < text.size() && text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-')
        ++at;  // from_chars takes "-" only
    int value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // Covers both text without digits and a number that does not fit an int.
    if (error != std::errc{})
        return std::nullopt;
    return value;
}

}  // namespace kvn
