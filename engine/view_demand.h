#pragma once
// Counted requests of the views that are rendered only while someone watches
// them: an input's own view, a multiview and the output with only some
// overlay channels. Other views are always rendered. GUI thread.
#include <map>
#include <string>

namespace kvn {

struct RenderPlan;
struct ViewKind;

class ViewDemand {
public:
    // One more or one fewer user of the view; other kinds are not counted.
    void useView(const ViewKind& view);
    void releaseView(const ViewKind& view);
    // Multiview users that do not go through useView (outputs showing it).
    void addExternalMultiviewUser();
    void removeExternalMultiviewUser();
    // Someone watches a multiview.
    bool multiviewWanted() const;
    // The watched inputs and overlay masks, in key order, into the frame's plan.
    void addWatchedViews(RenderPlan& plan) const;

private:
    std::map<std::string, int> inputViewUsers_;
    std::map<int, int> maskedOutputUsers_;
    int multiview1Users_ = 0;
    int multiview2Users_ = 0;
    int externalMultiviewUsers_ = 0;
};

}  // namespace kvn
