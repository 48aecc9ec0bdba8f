#pragma once
// The Button Deck's stored records ("ext"."deck" of the settings) and the
// rules every stored deck passes through before use.
#include "model/json.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvn {

// One step of a button: a call, or a pure wait when `function` is empty.
struct DeckAction {
    std::string function;
    std::string input;
    std::string value;
    int delay = 0;  // ms before this step; 0 or less: none

    bool operator==(const DeckAction&) const = default;
};

inline constexpr std::string_view kDeckButtonBg = "#293038";
inline constexpr std::string_view kDeckButtonFg = "#FFFFFF";

struct DeckButton {
    std::string label;  // may hold line breaks, "{title}" and "{number}"
    std::string bg{kDeckButtonBg};
    std::string fg{kDeckButtonFg};
    std::string lit;  // empty: derived from bg
    std::vector<DeckAction> actions;
    std::string tally;       // input reference: tally colour, {title}, {number}
    std::string state;       // a deckStates value; empty: never lit
    std::string stateInput;  // input reference of the input and overlay states
    int fontSize = 0;        // below 1: fitted to the button

    // Empty buttons are skipped by label searches and greyed on the web.
    bool empty() const { return label.empty() && actions.empty(); }
    bool operator==(const DeckButton&) const = default;
};

inline constexpr int kDeckMaxRows = 12;
inline constexpr int kDeckMaxCols = 16;
// What the deck may take of settings.json, which keeps it (docs/limits.md):
// pages, and bytes of its compact JSON (the file's indentation at most
// doubles them). A change or a stored deck past them is not taken.
inline constexpr std::size_t kDeckMostPages = 100;
inline constexpr std::size_t kDeckMostBytes = std::size_t(2) << 20;

struct DeckPage {
    std::string name = "Page 1";
    int rows = 3;
    int cols = 6;
    std::vector<DeckButton> buttons;  // rows × cols after normalising, row by row

    bool operator==(const DeckPage&) const = default;
};

struct DeckConfig {
    std::vector<DeckPage> pages;
    int page = 0;  // current page, 0-based
    bool onTop = false;

    bool operator==(const DeckConfig&) const = default;
};

// Every key written. Reading never rejects: a missing key or one of the
// wrong type keeps its default, a non-array list is empty.
Json deckToJson(const DeckConfig& config);
DeckConfig deckFromJson(const Json& value);

// Why settings.json cannot keep this deck (its compact JSON given); empty when it can.
std::string pastKeptDeck(const DeckConfig& config, const std::string& compactJson);

// No pages: the default deck. Rows 1..12, cols 1..16, exactly rows × cols
// buttons, an empty name "Page", the current page within the pages.
void normaliseDeck(DeckConfig& config);
// "Main": 3 × 6 with the inputs 1-6, the transitions, overlays and outputs.
DeckConfig defaultDeck();
// Defaults, then `label`, `bg`, `state` and one step of `function` on `input`
// when `function` is not empty.
DeckButton makeDeckButton(const std::string& label, const std::string& function, const std::string& input,
                          const std::string& bg, const std::string& state);

// The state kinds a button lights for: {value, text shown}, "" first.
const std::vector<std::pair<std::string, std::string>>& deckStates();
// "Input…" state values name an input.
bool isInputState(std::string_view state);

// The decimal number at the start of `text` (white space and a sign before
// it allowed, anything after it ignored: "3abc" is 3); none without digits
// or beyond 32 bits.
std::optional<int> leadingInt(std::string_view text);

}  // namespace kvn
