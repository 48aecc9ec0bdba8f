/*
 * Keeps a user count for each view that is rendered on demand and hands the watched ones to the
 * frame's plan. useView and releaseView must be called in pairs with an equal view, since its kind
 * with its name or number picks the counter.
 */
#include "engine/view_demand.h"

#include "render/render_plan.h"
#include "render/view_kind.h"

#include <algorithm>

namespace kvn {

void ViewDemand::useView(const ViewKind& view)
{
    switch (view.kind) {
    case ViewKind::Input:
        ++inputViewUsers_[view.name];
        break;
    case ViewKind::Multiview:
        // Number 1 is the second multiview; every other number counts for the first.
        ++(view.number == 1 ? multiview2Users_ : multiview1Users_);
        break;
    case ViewKind::OverlaySubset:
        ++maskedOutputUsers_[view.number];
        break;
    default:
        break;
    }
}

void ViewDemand::releaseView(const ViewKind& view)
{
    // An entry goes when its last user leaves, and releasing a view that has no entry changes
    // nothing.
    const auto releaseIn = [](auto& users, const auto& key) {
        const auto it = users.find(key);
        if (it != users.end() && --it->second <= 0)
            users.erase(it);
    };
    switch (view.kind) {
    case ViewKind::Input:
        releaseIn(inputViewUsers_, view.name);
        break;
    case ViewKind::Multiview: {
        int& users = view.number == 1 ? multiview2Users_ : multiview1Users_;
        // Held at 0, as a negative count would swallow the next useView.
        users = std::max(users - 1, 0);
        break;
    }
    case ViewKind::OverlaySubset:
        releaseIn(maskedOutputUsers_, view.number);
        break;
    default:
        break;
    }
}

void ViewDemand::addExternalMultiviewUser() { ++externalMultiviewUsers_; }

void ViewDemand::removeExternalMultiviewUser() { externalMultiviewUsers_ = std::max(externalMultiviewUsers_ - 1, 0); }

bool ViewDemand::multiviewWanted() const
{
    return multiview1Users_ > 0 || multiview2Users_ > 0 || externalMultiviewUsers_ > 0;
}

void ViewDemand::addWatchedViews(RenderPlan& plan) const
{
    // Appends to the plan's lists without clearing them.
    for (const auto& [key, users] : inputViewUsers_)
        if (users > 0)
            plan.inputViews.push_back(key);
    for (const auto& [mask, users] : maskedOutputUsers_)
        if (users > 0)
            plan.maskedOutputs.push_back(mask);
}

}  // namespace kvn
