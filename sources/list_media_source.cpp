/*
 * Plays the enabled items of a list through one MediaSource by switching its path. items_ is a
 * copy of the input's list and index_ the current place in it; apply compares the two and follows
 * edits. The end of an item only raises advance_, and the next step of tick after
 * MediaSource::tick picks what follows. Selecting, editing and advancing all set index_ before
 * they call switchTo and then report the index.
 */
#include "sources/list_media_source.h"

#include "model/input_state.h"
#include "sources/media_state.h"

#include <algorithm>
#include <random>

namespace kvn {

namespace {

std::vector<ListMediaSource::Item> itemsOf(const InputState& input)
{
    std::vector<ListMediaSource::Item> items;
    if (input.list)
        for (const ListItem& item : input.list->items)
            items.push_back({item.path, item.enabled});
    return items;
}

// The second modulo brings negative numbers into range: for n = 4, -1 becomes 3 and 4 becomes 0.
int wrappedItem(long long i, int n) { return int(((i % n) + n) % n); }

// One process-wide generator; the lists use it on the GUI thread only.
std::mt19937& shuffleGenerator()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

}  // namespace

// Looks at n places at most, so a list with every item disabled ends in -1 instead of looping
// forever. With items 1 and 3 enabled out of four, start 2 gives 3 for step 1 and 1 for step -1.
int ListMediaSource::nextEnabled(const std::vector<Item>& items, int start, int step)
{
    const int n = int(items.size());
    long long s = start;
    for (int tries = 0; tries < n; ++tries, s += step) {
        const int i = wrappedItem(s, n);
        if (items[std::size_t(i)].enabled)
            return i;
    }
    return -1;
}

ListMediaSource::ListMediaSource(const InputState& input, MediaOptions options, std::function<std::int64_t()> steadyUs)
    : MediaSource(input, [&] {
          // The base is built before items_ exists, so it starts without a path; the body fills in
          // the chosen item's path afterwards.
          options.path.clear();
          return std::move(options);
      }(), std::move(steadyUs))
{
    items_ = itemsOf(input);
    shuffle_ = input.list && input.list->shuffle;
    const int n = int(items_.size());
    if (n > 0) {
        const int start = std::clamp(input.selectedIndex, 0, n - 1);
        // With nothing enabled the index is 0, and the check of enabled below then leaves the path
        // empty.
        index_ = std::max(nextEnabled(items_, start, 1), 0);
    }
    const std::string path =
        index_ < n && items_[std::size_t(index_)].enabled ? items_[std::size_t(index_)].path : std::string();
    state().options.path = path;
    state().currentPath = path;
    onEnd = [this] { advance_ = true; };
}

int ListMediaSource::itemCount() { return int(items_.size()); }

void ListMediaSource::reportIndex()
{
    if (onIndex)
        onIndex(index_);
}

void ListMediaSource::selectIndex(int i)
{
    const int n = int(items_.size());
    if (n == 0)
        return;
    const int b = wrappedItem(i, n);
    // A step back must skip disabled items backwards. From item 0 of four, -1 wraps to 3; if 3 is
    // disabled, going on to 2 is right, while searching forwards would land on 0 again.
    const int step = n > 1 && b == (index_ + n - 1) % n ? -1 : 1;
    const int found = nextEnabled(items_, b, step);
    if (found < 0)
        return;
    index_ = found;
    switchTo(items_[std::size_t(index_)].path, isPlaying());
    reportIndex();
}

void ListMediaSource::tick(double nowMs, const InputState& input)
{
    MediaSource::tick(nowMs, input);
    // Refreshed before the advance below, so a change of the shuffle setting already counts for
    // the next item.
    shuffle_ = input.list && input.list->shuffle;
    if (advance_) {
        advance_ = false;
        advanceAfterEnd(input);
    }
}

void ListMediaSource::apply(const InputState& input)
{
    MediaSource::apply(input);
    followEdits(input);
}

bool ListMediaSource::sameItems(const InputState& input) const
{
    const std::vector<ListItem> none;
    const std::vector<ListItem>& items = input.list ? input.list->items : none;
    return items.size() == items_.size() &&
           std::equal(items.begin(), items.end(), items_.begin(), [](const ListItem& item, const Item& mine) {
               return item.enabled == mine.enabled && item.path == mine.path;
           });
}

void ListMediaSource::followEdits(const InputState& input)
{
    if (sameItems(input))
        return;
    std::vector<Item> fresh = itemsOf(input);
    // Path and play state are read before items_ is replaced, as index_ refers to the old list.
    const std::string current = index_ < int(items_.size()) ? items_[std::size_t(index_)].path : std::string();
    const bool wasPlaying = isPlaying();
    items_ = std::move(fresh);
    const int n = int(items_.size());
    // The playing item keeps playing wherever the edit moved it.
    const auto same = std::find_if(items_.begin(), items_.end(),
                                   [&](const Item& item) { return item.enabled && item.path == current; });
    if (same != items_.end()) {
        index_ = int(same - items_.begin());
    } else if (n == 0) {
        index_ = 0;
    } else {
        // The playing item was removed or disabled, so the search starts at the input's selected
        // index, clamped because the list may have shrunk. When nothing is enabled, no switch is
        // made.
        const int b = nextEnabled(items_, std::clamp(input.selectedIndex, 0, n - 1), 1);
        if (b < 0) {
            index_ = 0;
        } else {
            index_ = b;
            switchTo(items_[std::size_t(index_)].path, wasPlaying || playState(input) == PlayState::Running);
        }
    }
    if (n > 0)
        reportIndex();
}

void ListMediaSource::advanceAfterEnd(const InputState& input)
{
    std::vector<int> enabled;
    for (int i = 0; i < int(items_.size()); ++i)
        if (items_[std::size_t(i)].enabled)
            enabled.push_back(i);
    if (enabled.empty())
        return;
    int next = -1;
    if (shuffle_) {
        // The draw includes the item that just ended, so it can come up again. Shuffling does not
        // reach the completion branch below, as it has no last item.
        next = enabled[shuffleGenerator()() % enabled.size()];
    } else {
        // enabled is in ascending order, so this finds the first enabled index past the current
        // one: with 0, 2 and 5 enabled, 2 leads to 5, and 5 leads to the end of the list.
        const auto after = std::upper_bound(enabled.begin(), enabled.end(), index_);
        if (after != enabled.end()) {
            next = *after;
        } else if (!input.loop) {
            if (onCompleted)
                onCompleted();
            return;  // the last item stays loaded and paused
        } else {
            // With loop set, the list starts over at its first enabled item.
            next = enabled.front();
        }
    }
    index_ = next;
    const bool autoPlayNext = !input.list || input.list->autoPlayNext;
    switchTo(items_[std::size_t(index_)].path, autoPlayNext);
    reportIndex();
    // Without autoPlayNext the next item is loaded but not started, and completion is reported
    // after each item, not just the last.
    if (!autoPlayNext && onCompleted)
        onCompleted();
}

}  // namespace kvn
