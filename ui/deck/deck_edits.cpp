/*
 * Changes a deck's configuration in place and commits once the change is complete; a refused edit
 * returns before the commit. Page edits bring a stray page index onto an existing page, while
 * button edits look their button up with Deck::button and give up when that yields null. Adding,
 * duplicating, moving and deleting a page also set the current page, so the view follows the edit.
 * Copied buttons go through one clipboard shared by the whole process.
 */
#include "ui/deck/deck_edits.h"

#include "model/text.h"
#include "remote/deck/deck.h"

#include <algorithm>
#include <utility>

namespace kvn {
namespace {

// The index Deck::page would use for `page`.
int clampedPage(Deck& deck, int page)
{
    deck.page(page);  // normalises an empty deck
    // The call above leaves at least one page, so the upper bound is not below 0, as std::clamp
    // requires; with 3 pages, 7 becomes 2 and -1 becomes 0.
    return std::clamp(page, 0, int(deck.config.pages.size()) - 1);
}

// Lays the page out again as rows × cols, each button at its old row and
// column while it fits.
void resizePage(Deck& deck, int page, int rows, int cols)
{
    DeckPage& target = deck.page(page);
    rows = std::clamp(rows, 1, kDeckMaxRows);
    cols = std::clamp(cols, 1, kDeckMaxCols);
    std::vector<DeckButton> buttons(std::size_t(rows * cols));
    for (int r = 0; r < std::min(rows, target.rows); ++r)
        for (int c = 0; c < std::min(cols, target.cols); ++c) {
            // Old and new indices differ once the column count changes: from 6 columns to 4, row
            // 1, column 2 moves from index 8 to 6, and columns 4 and 5 are dropped. The check
            // below covers a page that holds fewer buttons than rows × cols.
            const std::size_t from = std::size_t(r * target.cols + c);
            if (from < target.buttons.size())
                buttons[std::size_t(r * cols + c)] = std::move(target.buttons[from]);
        }
    // Not earlier, since the loop still reads the old dimensions.
    target.rows = rows;
    target.cols = cols;
    target.buttons = std::move(buttons);
    deck.commit();
}

}  // namespace

DeckClipboard& deckClipboard()
{
    static DeckClipboard clipboard;
    return clipboard;
}

void addDeckPage(Deck& deck)
{
    DeckPage page;
    // Counted before the push, so a deck of two pages gets "Page 3".
    page.name = "Page " + std::to_string(deck.config.pages.size() + 1);
    deck.config.pages.push_back(std::move(page));
    deck.config.page = int(deck.config.pages.size()) - 1;
    deck.commit();
}

void duplicateDeckPage(Deck& deck, int page)
{
    const int p = clampedPage(deck, page);
    DeckPage copy = deck.config.pages[std::size_t(p)];
    copy.name += " Copy";
    deck.config.pages.insert(deck.config.pages.begin() + p + 1, std::move(copy));
    deck.config.page = p + 1;
    deck.commit();
}

bool renameDeckPage(Deck& deck, int page, const std::string& name)
{
    const std::string trimmedName(trimmed(name));
    if (trimmedName.empty())
        return false;
    deck.page(page).name = trimmedName;
    deck.commit();
    return true;
}

void setDeckRows(Deck& deck, int page, int rows) { resizePage(deck, page, rows, deck.page(page).cols); }

void setDeckColumns(Deck& deck, int page, int cols) { resizePage(deck, page, deck.page(page).rows, cols); }

bool moveDeckPage(Deck& deck, int page, int by)
{
    const int p = clampedPage(deck, page);
    const int q = p + by;
    // The last test refuses a move by 0, which would otherwise commit without a change.
    if (q < 0 || q >= int(deck.config.pages.size()) || q == p)
        return false;
    std::swap(deck.config.pages[std::size_t(p)], deck.config.pages[std::size_t(q)]);
    deck.config.page = q;
    deck.commit();
    return true;
}

bool deleteDeckPage(Deck& deck, int page)
{
    const int p = clampedPage(deck, page);
    if (deck.config.pages.size() < 2)
        return false;
    deck.config.pages.erase(deck.config.pages.begin() + p);
    deck.config.page = std::max(p - 1, 0);
    deck.commit();
    return true;
}

void clearDeckButton(Deck& deck, int page, int index)
{
    if (DeckButton* button = deck.button(page, index)) {
        *button = DeckButton{};
        deck.commit();
    }
}

bool duplicateDeckButton(Deck& deck, int page, int index)
{
    const DeckButton* source = deck.button(page, index);
    if (!source)
        return false;
    const int count = int(deck.config.pages[std::size_t(page)].buttons.size());
    // Starting at 1 and stopping before count leaves the source out: with 18 buttons, index 16
    // tries 17, 0, 1 and so on up to 15.
    for (int step = 1; step < count; ++step) {
        DeckButton* target = deck.button(page, (index + step) % count);
        if (target->empty()) {
            *target = *source;
            deck.commit();
            return true;
        }
    }
    return false;
}

bool pasteDeckButton(Deck& deck, int page, int index)
{
    DeckButton* target = deck.button(page, index);
    if (!target || !deckClipboard().full)
        return false;
    *target = deckClipboard().button;
    deck.commit();
    return true;
}

void swapDeckButtons(Deck& deck, int page, int a, int b)
{
    DeckButton* first = deck.button(page, a);
    DeckButton* second = deck.button(page, b);
    if (!first || !second || a == b)
        return;
    std::swap(*first, *second);
    deck.commit();
}

}  // namespace kvn
