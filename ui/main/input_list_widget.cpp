/*
 * Keeps one slot per shown input and turns the slots into laid out cards. A store change runs
 * rebuild, which compares a signature, carries over cards whose token is unchanged, retires the
 * rest and starts the builder. The builder calls back into buildNext, which fills one empty slot
 * at a time, and into place, which refills the flow and the public vectors from the slots. The
 * slots are therefore the source, and cards, cardTokens and companions are derived from them.
 */
#include "ui/main/input_list_widget.h"

#include "app/main_window_hooks.h"
#include "app/module_context.h"
#include "engine/engine.h"
#include "model/store.h"
#include "model/text.h"
#include "ui/kit/flow_layout.h"
#include "ui/kit/sliced_build.h"
#include "ui/main/card_rules.h"
#include "ui/main/input_card.h"

#include <QTimer>

#include <algorithm>
#include <map>
#include <utility>

namespace kvn {

InputListWidget::InputListWidget(QWidget* parent, Engine& engine, const ModuleContext& context)
    : QScrollArea(parent), engine_(engine), context_(context),
      builder_(new SlicedBuild(this, [this] { return buildNext(); }, [this] { place(); }))
{
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    container = new QWidget;
    flow = new FlowLayout(container, 4);
    flow->setContentsMargins(4, 4, 4, 4);
    setWidget(container);
    // Rebuild comes first, so that the refresh reaches the set of cards that fits the changed
    // store.
    connect(&engine_.store(), &Store::changed, this, [this] {
        rebuild();
        for (InputCard* card : cards)
            card->refresh();
    });
    rebuild();
    // Builds every card of the first set here instead of in slices.
    builder_->finish();
}

InputListWidget::~InputListWidget() = default;

bool InputListWidget::building() const { return builder_->busy(); }

void InputListWidget::setSliceLimits(const SliceLimits& limits) { builder_->setLimits(limits); }

void InputListWidget::rebuild()
{
    const Store& store = engine_.store();
    const ProductionState& show = store.state;
    // The newest of the inputs added since the last rebuild (none at the
    // first, or when a show replaced this one: every input is new then).
    std::vector<std::string> keys;
    for (const InputState& input : show.inputs)
        keys.push_back(input.key);
    std::size_t added = 0;
    std::string newest;
    for (const std::string& key : keys)
        if (std::find(inputKeys_.begin(), inputKeys_.end(), key) == inputKeys_.end()) {
            ++added;
            newest = key;
        }
    // With inputs a and b known, a list of a, b, c adds 1 of 3 and reveals c; a list of d, e adds
    // 2 of 2 and counts as a new show, so nothing scrolls.
    if (rebuiltOnce_ && added > 0 && added < keys.size())
        reveal_ = newest;
    rebuiltOnce_ = true;
    inputKeys_ = std::move(keys);
    // Size and mode affect every card, so a change in this part rules out reuse altogether.
    const std::string candidate = store.settings.display.inputSize + "|" + (show.ui.basic ? "B" : "A");
    std::string next = candidate + std::to_string(show.ui.categoryFilter) + show.ui.search;
    const std::string needle = kvn::lower(show.ui.search);

    std::vector<Slot> shown;
    for (const InputState& input : show.inputs) {
        if (show.ui.categoryFilter != 0 && show.ui.categoryFilter != input.category)
            continue;
        if (!needle.empty() && kvn::lower(input.title).find(needle) == std::string::npos)
            continue;
        // The suffixes carry the form: key k1 gives "k1", collapsed "k1c", a Mix "k1m". A changed
        // form thus fails to match its old card and gets a new one.
        std::string token = input.key + (input.collapsed ? "c" : "") + (input.isMix() ? "m" : "");
        next += "|" + token;
        shown.push_back({.key = input.key, .token = std::move(token)});
    }
    if (next == signature)
        return;
    signature = next;
    const bool reuse = candidate == layoutKey;
    layoutKey = candidate;

    // Slots still waiting for their card are left out: they have nothing to reuse or retire.
    std::multimap<std::string, Slot> old;
    for (Slot& slot : slots_)
        if (slot.card)
            old.emplace(slot.token, slot);
    if (reuse) {
        for (Slot& slot : shown) {
            if (auto found = old.find(slot.token); found != old.end()) {
                slot = found->second;
                // Taken out once matched, so what remains in the map is exactly what has to be
                // retired.
                old.erase(found);
            }
        }
    }
    for (auto& [token, slot] : old) {
        builder_->retire(slot.card);
        builder_->retire(slot.companion);
    }
    slots_ = std::move(shown);
    // Reused cards can stand anywhere among the new slots, so the search for empty ones starts
    // over.
    unbuilt_ = 0;
    builder_->start(std::size_t(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.card; })));
}

bool InputListWidget::buildNext()
{
    while (unbuilt_ < slots_.size() && slots_[unbuilt_].card)
        ++unbuilt_;
    if (unbuilt_ == slots_.size())
        return false;
    Slot& slot = slots_[unbuilt_];
    slot.card = new InputCard(slot.key, cardWidthFor(engine_.store().settings.display.inputSize), container, engine_,
                              context_);
    // Shown once in the flow (place): shown before, it would lay the flow
    // out without it. Polished now, within its slice's time.
    slot.card->ensurePolished();
    if (const auto& makeCompanion = hookOf(context_.mainWindowHooks, kCardCompanion))
        if ((slot.companion = makeCompanion(slot.key, container)))
            slot.companion->ensurePolished();
    return true;
}

void InputListWidget::place()
{
    // Deleting a layout item leaves its widget alive; the cards stay children of the container and
    // are added again below.
    while (QLayoutItem* item = flow->takeAt(0))
        delete item;
    cards.clear();
    cardTokens.clear();
    companions.clear();
    for (const Slot& slot : slots_) {
        if (!slot.card)
            continue;
        flow->addWidget(slot.card);
        cards.push_back(slot.card);
        cardTokens.push_back(slot.token);
        // Pushed even when null, so that one index fits cards, cardTokens and companions alike.
        companions.push_back(slot.companion);
        if (slot.companion)
            flow->addWidget(slot.companion);
    }
    for (int i = 0; i < flow->count(); ++i)
        flow->itemAt(i)->widget()->show();
    container->updateGeometry();
    if (reveal_.empty())
        return;
    const auto shown = std::find_if(slots_.begin(), slots_.end(), [this](const Slot& s) { return s.key == reveal_; });
    if (shown != slots_.end() && !shown->card)
        return;  // a later slice builds it
    const bool filtered = shown == slots_.end();
    reveal_.clear();
    if (filtered)
        return;
    // Once the flow has laid the card out: its place is known then.
    QTimer::singleShot(0, shown->card, [this, card = shown->card] { ensureWidgetVisible(card, 0, 4); });
}

}  // namespace kvn
