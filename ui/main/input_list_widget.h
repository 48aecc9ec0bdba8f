#pragma once
// The input list: the scrolling list of input cards, in show order, wrapped into rows. After
// every store change it rebuilds the card set only when its signature (card
// width, mode, filter, search and each shown input's key and form) changed,
// reusing the cards whose form stayed, then refreshes every card. A module
// may place one extra widget after an input's card through the main-window
// hook kCardCompanion. GUI thread only.
#include <QScrollArea>

#include <string>
#include <vector>

namespace kvn {

class Engine;
class FlowLayout;
class InputCard;
struct ModuleContext;

class InputListWidget : public QScrollArea {
    Q_OBJECT
public:
    // The inputs of `engine`; `context` (which must outlive the list) holds
    // what other modules plug into the cards.
    InputListWidget(QWidget* parent, Engine& engine, const ModuleContext& context);
    ~InputListWidget() override;

    void rebuild();

    QWidget* container;
    FlowLayout* flow;
    std::string signature;
    std::string layoutKey;
    std::vector<InputCard*> cards;
    std::vector<std::string> cardTokens;
    std::vector<QWidget*> companions;

private:
    Engine& engine_;
    const ModuleContext& context_;
};

}  // namespace kvn
