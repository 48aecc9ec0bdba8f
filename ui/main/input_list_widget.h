#pragma once
// The input list: the scrolling list of input cards, in show order, wrapped into rows. After
// every store change it rebuilds the card set only when its signature (card
// width, mode, filter, search and each shown input's key and form) changed,
// reusing the cards whose form stayed, then refreshes every card. Its first
// build is whole; later ones place the reused cards at once and build a few
// new ones at once, more a slice per event-loop turn (ui/kit/sliced_build.h),
// so that `cards` holds, in show order, only the cards built so far. A module may
// place one extra widget after an input's card through the main-window
// hook kCardCompanion. An input added to the show is scrolled into view once
// its card is placed, however little room the list has (the mixer or the
// replay panes open). GUI thread only.
#include <QScrollArea>

#include <string>
#include <vector>

namespace kvn {

class Engine;
class FlowLayout;
class InputCard;
class SlicedBuild;
struct ModuleContext;
struct SliceLimits;

class InputListWidget : public QScrollArea {
    Q_OBJECT
public:
    // The inputs of `engine`; `context` (which must outlive the list) holds
    // what other modules plug into the cards.
    InputListWidget(QWidget* parent, Engine& engine, const ModuleContext& context);
    ~InputListWidget() override;

    void rebuild();
    // Whether cards are still to be built or dropped ones to be deleted.
    bool building() const;
    void setSliceLimits(const SliceLimits& limits);

    QWidget* container;
    FlowLayout* flow;
    std::string signature;
    std::string layoutKey;
    std::vector<InputCard*> cards;
    std::vector<std::string> cardTokens;
    std::vector<QWidget*> companions;

private:
    // A shown input's place: its card and companion once built.
    struct Slot {
        std::string key;
        std::string token;
        InputCard* card = nullptr;
        QWidget* companion = nullptr;
    };
    bool buildNext();
    void place();

    Engine& engine_;
    const ModuleContext& context_;
    std::vector<Slot> slots_;
    std::size_t unbuilt_ = 0;  // no slot before it lacks its card
    SlicedBuild* builder_;
    std::vector<std::string> inputKeys_;  // the show's inputs at the last rebuild, shown or not
    bool rebuiltOnce_ = false;
    std::string reveal_;  // the newest input added, to scroll into view once placed
};

}  // namespace kvn
