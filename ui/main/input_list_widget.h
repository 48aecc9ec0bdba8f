#pragma once
// The input list: the scrolling list of input cards, in show order, wrapped into rows. After
// every store change it rebuilds the card set only when its signature (card
// width, mode, filter, search and each shown input's key and form) changed,
// reusing the cards whose form stayed, then refreshes every card. A module
// may place one extra widget after an input's card through companionHook.
// GUI thread only.
#include <QScrollArea>

#include <functional>
#include <string>
#include <vector>

namespace kvn {

class Engine;
class FlowLayout;
class InputCard;

class InputListWidget : public QScrollArea {
    Q_OBJECT
public:
    // `engine` null: the program's.
    explicit InputListWidget(QWidget* parent, Engine* engine = nullptr);
    ~InputListWidget() override;

    void rebuild();

    using CompanionHook = std::function<QWidget*(const std::string& inputId, QWidget* parent)>;
    static CompanionHook& companionHook();

    QWidget* container;
    FlowLayout* flow;
    std::string signature;
    std::string layoutKey;
    std::vector<InputCard*> cards;
    std::vector<std::string> cardTokens;
    std::vector<QWidget*> companions;

private:
    Engine& engine_;
};

}  // namespace kvn
