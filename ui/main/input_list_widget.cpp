#include "ui/main/input_list_widget.h"

#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "engine/engine.h"
#include "model/store.h"
#include "model/text.h"
#include "ui/kit/flow_layout.h"
#include "ui/main/card_rules.h"
#include "ui/main/input_card.h"

#include <map>
#include <utility>

namespace kvn {

InputListWidget::InputListWidget(QWidget* parent, Engine& engine, const ModuleContext& context)
    : QScrollArea(parent), engine_(engine), context_(context)
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    container = new QWidget;
    flow = new FlowLayout(container, 4);
    flow->setContentsMargins(4, 4, 4, 4);
    setWidget(container);
    connect(&engine_.store(), &Store::changed, this, [this] {
        rebuild();
        for (InputCard* card : cards)
            card->refresh();
    });
    rebuild();
}

InputListWidget::~InputListWidget() = default;

void InputListWidget::rebuild()
{
    const Store& store = engine_.store();
    const ProductionState& show = store.state;
    const std::string candidate = store.settings.display.inputSize + "|" + (show.ui.basic ? "B" : "A");
    std::string next = candidate + std::to_string(show.ui.categoryFilter) + show.ui.search;
    const std::string needle = kvn::lower(show.ui.search);

    std::vector<std::pair<std::string, std::string>> shown;  // key, token
    for (const InputState& input : show.inputs) {
        if (show.ui.categoryFilter != 0 && show.ui.categoryFilter != input.category)
            continue;
        if (!needle.empty() && kvn::lower(input.title).find(needle) == std::string::npos)
            continue;
        std::string token = input.key + (input.collapsed ? "c" : "") + (input.isMix() ? "m" : "");
        next += "|" + token;
        shown.emplace_back(input.key, std::move(token));
    }
    if (next == signature)
        return;
    signature = next;
    const bool reuse = candidate == layoutKey;
    layoutKey = candidate;

    std::multimap<std::string, std::pair<InputCard*, QWidget*>> old;
    for (size_t i = 0; i < cards.size(); ++i)
        old.emplace(cardTokens[i], std::make_pair(cards[i], companions[i]));
    while (QLayoutItem* item = flow->takeAt(0))
        delete item;
    cards.clear();
    cardTokens.clear();
    companions.clear();

    const int width = cardWidthFor(store.settings.display.inputSize);
    for (auto& [key, token] : shown) {
        InputCard* card = nullptr;
        QWidget* companion = nullptr;
        if (reuse) {
            if (auto found = old.find(token); found != old.end()) {
                std::tie(card, companion) = found->second;
                old.erase(found);
            }
        }
        if (!card) {
            card = new InputCard(key, width, container, engine_, context_);
            if (const auto& makeCompanion = hookOf(context_.mainWindowHooks, kCardCompanion))
                companion = makeCompanion(key, container);
        }
        flow->addWidget(card);
        card->show();
        cards.push_back(card);
        cardTokens.push_back(token);
        companions.push_back(companion);
        if (companion) {
            flow->addWidget(companion);
            companion->show();
        }
    }
    for (auto& [token, entry] : old) {
        for (QWidget* widget : {static_cast<QWidget*>(entry.first), entry.second}) {
            if (!widget)
                continue;
            widget->hide();
            widget->deleteLater();
        }
    }
    container->updateGeometry();
}

}  // namespace kvn
