// The play list on its own: which item plays after an end, a selection or
// an edit of the list. No media thread runs; an item's end is made by
// marking the media ended, as the media thread would.
#include "sources/list_media_source.h"
#include "sources/media_state.h"
#include "source_test_support.h"

#include <gtest/gtest.h>

namespace kvn::test {
namespace {

InputState listInput(std::vector<std::pair<std::string, bool>> items, int selected = 0)
{
    InputState input = makeInput("List");
    input.list.emplace();
    for (auto& [path, enabled] : items)
        input.list->items.push_back({path, enabled, std::nullopt});
    input.selectedIndex = selected;
    return input;
}

struct PlayedList {
    InputState input;
    std::unique_ptr<ListMediaSource> source;
    int completed = 0;
    std::vector<int> indexReports;

    explicit PlayedList(InputState in) : input(std::move(in))
    {
        MediaOptions options;
        options.loop = input.loop;
        source = std::make_unique<ListMediaSource>(input, options);
        source->onCompleted = [this] { ++completed; };
        source->onIndex = [this](int i) { indexReports.push_back(i); };
    }
    MediaSource::State& s() { return source->state(); }
    std::string loaded()
    {
        std::lock_guard lock(s().mutex);
        return s().currentPath;
    }
    // The media thread reached the end of the item and everything was shown.
    void endItem()
    {
        s().playing = true;
        s().clockHeld = false;
        s().ended = true;
        source->tick(0, input);
    }
};

TEST(PlayList, PlaysTheEnabledItemsInOrderAndCompletesPausedOnTheLast)
{
    PlayedList list(listInput({{"a.mp4", true}, {"b.mp4", false}, {"c.mp4", true}}));
    EXPECT_EQ(list.loaded(), "a.mp4");
    list.endItem();
    EXPECT_EQ(list.loaded(), "c.mp4") << "the disabled item is passed over";
    EXPECT_EQ(list.source->currentIndex(), 2);
    EXPECT_TRUE(list.source->isPlaying());
    EXPECT_EQ(list.completed, 0);
    list.endItem();
    EXPECT_EQ(list.loaded(), "c.mp4");
    EXPECT_FALSE(list.source->isPlaying());
    EXPECT_EQ(list.completed, 1);
}

TEST(PlayList, SelectingSkipsDisabledItemsInTheDirectionOfTheStep)
{
    PlayedList list(listInput({{"a.mp4", true}, {"b.mp4", false}, {"c.mp4", true}}));
    list.source->selectIndex(1);
    EXPECT_EQ(list.source->currentIndex(), 2) << "forwards past b";
    list.source->selectIndex(1);
    EXPECT_EQ(list.source->currentIndex(), 0) << "the item before c: backwards past b";
    EXPECT_EQ(list.loaded(), "a.mp4");
    EXPECT_EQ(list.indexReports, (std::vector<int>{2, 0}));

    PlayedList three(listInput({{"a.mp4", true}, {"b.mp4", true}, {"c.mp4", true}}));
    three.source->selectIndex(-1);
    EXPECT_EQ(three.source->currentIndex(), 2);
}

TEST(PlayList, ASelectionKeepsThePlayState)
{
    PlayedList list(listInput({{"a.mp4", true}, {"b.mp4", true}}));
    list.source->play();
    list.source->selectIndex(1);
    EXPECT_TRUE(list.source->isPlaying());
    list.source->pause();
    list.source->selectIndex(0);
    EXPECT_FALSE(list.source->isPlaying());
}

TEST(PlayList, AnInsertBeforeThePlayingItemKeepsItPlaying)
{
    PlayedList list(listInput({{"a.mp4", true}, {"c.mp4", true}}, 1));
    EXPECT_EQ(list.loaded(), "c.mp4");
    list.source->play();
    list.s().reopenRequested = false;
    list.input.list->items.insert(list.input.list->items.begin(), ListItem{"new.mp4", true, std::nullopt});
    list.source->apply(list.input);  // as the store announces the edit
    EXPECT_EQ(list.source->currentIndex(), 2);
    EXPECT_EQ(list.indexReports.back(), 2);
    EXPECT_FALSE(list.s().reopenRequested.load()) << "c goes on playing without a reload";
    EXPECT_TRUE(list.source->isPlaying());
}

TEST(PlayList, RemovingThePlayingItemLoadsTheFirstEnabledFromTheSelectedIndex)
{
    PlayedList list(listInput({{"a.mp4", true}, {"b.mp4", false}, {"c.mp4", true}}));
    list.source->play();
    list.input.list->items.erase(list.input.list->items.begin());
    list.source->apply(list.input);
    EXPECT_EQ(list.loaded(), "c.mp4");
    EXPECT_EQ(list.source->currentIndex(), 1);
    EXPECT_TRUE(list.source->isPlaying());
}

TEST(PlayList, WithoutEnabledItemsNothingIsSelected)
{
    PlayedList none(listInput({{"a.mp4", false}, {"b.mp4", false}}));
    EXPECT_EQ(none.loaded(), "");
    none.source->selectIndex(1);
    EXPECT_EQ(none.loaded(), "");
    none.endItem();
    EXPECT_EQ(none.completed, 0);

    PlayedList empty(makeInput("List"));
    EXPECT_EQ(empty.loaded(), "");
    EXPECT_EQ(empty.source->itemCount(), 0);
}

TEST(PlayList, ASelectedIndexBeyondTheListStartsAtTheLastItem)
{
    PlayedList list(listInput({{"a.mp4", true}, {"b.mp4", true}, {"c.mp4", true}}, 7));
    EXPECT_EQ(list.loaded(), "c.mp4");
    PlayedList wrapping(listInput({{"a.mp4", true}, {"b.mp4", true}, {"c.mp4", false}}, 7));
    EXPECT_EQ(wrapping.loaded(), "a.mp4") << "the next enabled item after the last, wrapping";
}

TEST(PlayList, WithoutAutoPlayNextTheNextItemWaitsPaused)
{
    InputState input = listInput({{"a.mp4", true}, {"b.mp4", true}});
    input.list->autoPlayNext = false;
    PlayedList list(input);
    list.endItem();
    EXPECT_EQ(list.loaded(), "b.mp4");
    EXPECT_FALSE(list.source->isPlaying());
    EXPECT_EQ(list.completed, 1);
}

TEST(PlayList, AShuffledListNeverCompletes)
{
    InputState input = listInput({{"a.mp4", true}, {"b.mp4", false}, {"c.mp4", true}});
    input.list->shuffle = true;
    PlayedList list(input);
    for (int i = 0; i < 40; ++i) {
        list.endItem();
        EXPECT_NE(list.loaded(), "b.mp4");
        EXPECT_TRUE(list.source->isPlaying());
    }
    EXPECT_EQ(list.completed, 0);
}

TEST(PlayList, ALoopingListRepeatsItsItem)
{
    InputState input = listInput({{"a.mp4", true}, {"b.mp4", true}});
    input.loop = true;
    PlayedList list(input);
    list.endItem();
    EXPECT_EQ(list.loaded(), "a.mp4");
    EXPECT_TRUE(list.source->isPlaying());
    EXPECT_TRUE(list.s().seekRequested.load()) << "back to the start of the same item";
    EXPECT_EQ(list.completed, 0);
}

}  // namespace
}  // namespace kvn::test
