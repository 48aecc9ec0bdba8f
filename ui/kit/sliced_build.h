#pragma once
// Builds a panel's widgets a slice at a time, so that a change that needs
// many of them (a show opened with a hundred inputs) never holds the GUI
// thread in one pass: a slice builds at least one item and stops before
// the next one would take it past its time budget; the next slice runs on
// a later event-loop turn, after the frame clock's ticks and the API's
// requests that waited. A change that needs only a few items builds them
// at once; a larger one starts on the next turn, since the turn of the
// change already runs every listener of the store's change. Widgets
// the panel drops are hidden at once and deleted a few a turn, by
// deleteLater, so that a menu of theirs still open stays safe. GUI thread.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <deque>
#include <functional>

namespace kvn {

struct SliceLimits {
    int budgetMs = 6;   // a slice stops once it has run this long
    int most = 1 << 30; // or has built this many items
};

class SlicedBuild : public QObject {
public:
    // `buildNext` builds the panel's next missing item and says whether it
    // built one (false: none is missing); `sliced` then lays out what the
    // slice built.
    SlicedBuild(QObject* parent, std::function<bool()> buildNext, std::function<void()> sliced);

    // With `missing` items to build: at most kAtOnce of them now and then
    // `sliced`, or all of them a slice per later turn.
    void start(std::size_t missing);
    // Every missing item now, then `sliced`.
    void finish();
    // Hides `widget` now and deletes it on a later turn; null is ignored.
    void retire(QWidget* widget);
    // Whether items may still be missing or widgets wait to be deleted.
    bool busy() const { return timer_.isActive(); }
    void setLimits(SliceLimits limits) { limits_ = limits; }

    static constexpr std::size_t kAtOnce = 2;
    static constexpr int kRetiredPerTurn = 8;

private:
    // Builds while the budget has room for one more item like the last;
    // whether items may remain.
    bool slice(bool& built);
    void turn();

    std::function<bool()> buildNext_;
    std::function<void()> sliced_;
    SliceLimits limits_;
    QTimer timer_;
    std::deque<QPointer<QWidget>> retired_;
};

}  // namespace kvn
