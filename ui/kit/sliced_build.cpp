/*
 * Builds missing items and deletes dropped widgets from one zero-interval, single-shot timer,
 * which turn starts again while either kind of work remains. start and finish can also build every
 * missing item on the spot, and both then call sliced_ so the owner can lay out.
 */
#include "ui/kit/sliced_build.h"

#include <QElapsedTimer>

namespace kvn {

SlicedBuild::SlicedBuild(QObject* parent, std::function<bool()> buildNext, std::function<void()> sliced)
    : QObject(parent), buildNext_(std::move(buildNext)), sliced_(std::move(sliced))
{
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &SlicedBuild::turn);
}

bool SlicedBuild::slice(bool& built)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    for (int count = 0; count < limits_.most; ++count) {
        // The last item's time stands as the guess for the next. With a 6 ms budget and 2 ms
        // items, builds begin at 0, 2 and 4 ms; at 6 ms the guess is 8, so the slice ends.
        const qint64 spent = clock.nsecsElapsed();
        if (count > 0 && spent + (spent - last) > qint64(limits_.budgetMs) * 1000000)
            return true;
        last = spent;
        if (!buildNext_())
            return false;
        built = true;
    }
    return true;
}

void SlicedBuild::start(std::size_t missing)
{
    if (missing > kAtOnce) {
        sliced_();
        timer_.start();
        return;
    }
    while (buildNext_()) {
    }
    sliced_();
    if (!retired_.empty())
        timer_.start();
}

void SlicedBuild::finish()
{
    while (buildNext_()) {
    }
    sliced_();
    if (retired_.empty())
        timer_.stop();
}

void SlicedBuild::retire(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    retired_.emplace_back(widget);
    timer_.start();
}

void SlicedBuild::turn()
{
    for (int n = 0; n < kRetiredPerTurn && !retired_.empty(); ++n) {
        // The QPointer is null if something else deleted the widget while it waited.
        if (QWidget* widget = retired_.front())
            widget->deleteLater();
        retired_.pop_front();
    }
    bool built = false;
    const bool more = slice(built);
    if (built)
        sliced_();
    if (more || !retired_.empty())
        timer_.start();
}

}  // namespace kvn
