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
    for (int count = 0; count < limits_.most; ++count) {
        if (count > 0 && clock.elapsed() >= limits_.budgetMs)
            return true;
        if (!buildNext_())
            return false;
        built = true;
    }
    return true;
}

void SlicedBuild::start()
{
    bool built = false;
    const bool more = slice(built);
    sliced_();
    if (more || !retired_.empty())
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
