/*
 * Keeps one open take from begin to end, then moves it to the last-take slot and, when asked to
 * check, polls its files on a timer until they count as ready or the checks run out, and then
 * emits takeDone.
 */
#include "outputs/take_recorder.h"
#include "outputs/encoder/encoder_params.h"

#include <QFileInfo>
#include <algorithm>

namespace kvn {

bool takeReady(const Take& take, const std::function<bool()>& predicate)
{
    if (predicate)
        return predicate();
    return std::all_of(take.files.begin(), take.files.end(), [](const TakeFile& file) {
        return !file.hasVideo || QFileInfo(QString::fromStdString(file.path)).size() >= 1;
    });
}

TakeRecorder::TakeRecorder(QObject* parent) : QObject(parent)
{
    timer_.setInterval(500);
    connect(&timer_, &QTimer::timeout, this, [this] { check(); });
}

void TakeRecorder::begin(double fps, int width, int height, const std::string& folder, const std::string& stamp)
{
    current_ = Take{fps, width, height, folder, stamp, enc::epochMs(), 0, {}};
}

void TakeRecorder::add(TakeFile file)
{
    if (current_)
        current_->files.push_back(std::move(file));
}

void TakeRecorder::cancel() { current_.reset(); }

void TakeRecorder::end(bool check, std::function<bool()> predicate)
{
    if (!current_)
        return;
    current_->durationMs = enc::epochMs() - current_->startMs;
    last_ = std::move(current_);
    // Moving from an optional leaves it engaged, so without this reset current() would still
    // report an open take.
    current_.reset();
    lastReady_ = false;
    timer_.stop();
    if (!check || last_->files.empty())
        return;
    predicate_ = std::move(predicate);
    // At the default 500 ms that is 240 x 0.5 = 120 s with a predicate and 20 x 0.5 = 10 s
    // without.
    checksLeft_ = predicate_ ? 240 : 20;
    timer_.start();
}

void TakeRecorder::check()
{
    if (!last_) {
        timer_.stop();
        return;
    }
    const bool ready = takeReady(*last_, predicate_);
    if (!ready && --checksLeft_ > 0)
        return;
    timer_.stop();
    lastReady_ = ready;
    Q_EMIT takeDone(ready);
}

}  // namespace kvn
