#pragma once
// The media files of a List input, played one after the other: follows
// edits of the list while it runs, as the store announces them (apply: an
// edit that keeps the playing item does not interrupt it; no tick walks the
// items), moves on at the end of an item to the next enabled one
// (or a random one when the list shuffles) and completes after the last.
// A looping list repeats its current item. GUI thread only, as the Source
// operations are; item changes reach the media thread through switchTo.
#include "sources/media_source.h"

#include <string>
#include <vector>

namespace kvn {

class ListMediaSource : public MediaSource {
public:
    ListMediaSource(const InputState& input, MediaOptions options, std::function<std::int64_t()> steadyUs = {});

    void selectIndex(int index) override;
    int itemCount() override;
    void tick(double nowMs, const InputState& input) override;
    void apply(const InputState& input) override;

    struct Item {
        std::string path;
        bool enabled = true;
        bool operator==(const Item&) const = default;
    };

    int currentIndex() const { return index_; }
    // The first enabled item from `start` in direction `step` (+1 or -1),
    // wrapping; -1 when none is enabled.
    static int nextEnabled(const std::vector<Item>& items, int start, int step);

private:
    // Whether the input's items are the ones playing, compared in place.
    bool sameItems(const InputState& input) const;
    void followEdits(const InputState& input);
    void advanceAfterEnd(const InputState& input);
    void reportIndex();

    std::vector<Item> items_;
    int index_ = 0;
    bool shuffle_ = false;
    bool advance_ = false;
};

}  // namespace kvn
