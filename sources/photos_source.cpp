/*
 * Each tick turns the GUI clock into an item index and, when the picture has to change, sends a
 * wish to the pictures' thread, which delivers the image by itself. Playing, seeking and selecting
 * just change the state that the next tick reads; a start time of 0 tells it to anchor that clock
 * anew. Ticks do nothing until the measurement asked for in start has set a count above 0, where
 * the source is built without files.
 */
#include "sources/photos_source.h"

#include "model/input_source_fields.h"
#include "model/input_state.h"
#include "sources/slide_transition.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kvn {

namespace {
// The second remainder brings negative indexes into range: -1 of 5 gives -1, then 4. `count` must
// not be 0.
int wrappedSlide(int i, int count) { return ((i % count) + count) % count; }

QString folderOf(const InputState& input, const QStringList& files)
{
    const std::optional<std::string> address = inputAddress(input.source);
    return files.isEmpty() && address ? QString::fromStdString(*address) : QString();
}
}  // namespace

// A rate that is not above 0 becomes 30, so the divisions by `fps_` stay valid.
PhotosSource::PhotosSource(const InputState& input, QStringList files, bool sequence, double fps)
    : Source(input),
      count_(int(files.size())),
      sequence_(sequence),
      fps_(fps > 0 ? fps : 30.0),
      pictures_(std::make_unique<PhotoPictures>(files, folderOf(input, files), sequence_,
                                                [this](const QImage& image) { deliverImage(image); }))
{
}

void PhotosSource::play()
{
    playing_ = true;
    // The current slide gets its full time again after a pause.
    slideStartMs_ = 0;
    // A sequence resumes from the frame shown, not from where its clock would be.
    if (sequence_)
        changeStartMs_ = 0;
}

void PhotosSource::pause() { playing_ = false; }

void PhotosSource::seek(double ms)
{
    // Before a folder is listed the frame is kept and clamped at the first tick.
    const int count = count_;
    // At 30 fps, 1500 ms is frame 45. Clamping happens before the conversion to int, which a huge
    // or infinite time would overflow.
    const double frame = std::floor((std::isnan(ms) ? 0 : ms) / 1000 * fps_);
    index_ = int(std::clamp(frame, 0.0, double(count > 0 ? count - 1 : INT_MAX)));
    changeStartMs_ = 0;
    dirty_ = true;
}

void PhotosSource::setLoop(bool loop) { loop_ = loop; }
double PhotosSource::position() { return sequence_ ? index_ / fps_ * 1000 : 0; }
double PhotosSource::duration() { return sequence_ ? count_ / fps_ * 1000 : 0; }
bool PhotosSource::isPlaying() { return playing_; }
int PhotosSource::itemCount() { return count_; }

void PhotosSource::selectIndex(int i)
{
    // Before a folder is listed the index is kept and wrapped at the first tick.
    const int count = count_;
    // Kept so that tickSlides can blend from the slide being left.
    previous_ = index_;
    dirty_ = true;
    index_ = count > 0 ? wrappedSlide(i, count) : i;
    changeStartMs_ = 0;
    slideStartMs_ = 0;
}

void PhotosSource::start()
{
    // Reported from the pictures' thread, before the first picture.
    pictures_->measureFirst([this](int count, QSize first) {
        // Runs on the pictures' thread, hence the atomic; it is set before duration() below reads
        // it.
        count_ = count;
        SourceInfo info;
        if (count == 0) {
            info.error = "No images found";
            report(info);
            return;
        }
        info.width = first.width();
        info.height = first.height();
        info.clearError = true;
        if (sequence_)
            info.duration = duration();
        report(info);
    });
}

void PhotosSource::tick(double nowMs, const InputState& input)
{
    const int count = count_;
    if (count == 0)
        return;
    if (sequence_)
        index_ = std::clamp(index_, 0, count - 1);
    else {
        index_ = wrappedSlide(index_, count);
        // A negative value means no earlier slide and must not be wrapped into a real one.
        previous_ = previous_ < 0 ? previous_ : wrappedSlide(previous_, count);
    }
    loop_ = input.loop;
    if (sequence_)
        tickSequence(nowMs);
    else
        tickSlides(nowMs, input);
}

void PhotosSource::tickSequence(double nowMs)
{
    const int count = count_;
    if (playing_) {
        // Places frame 0 in the past so that play goes on from `index_`: frame 45 at 30 fps and
        // time 10000 gives 8500, and at 10110 the frame is 48.
        if (changeStartMs_ == 0)
            changeStartMs_ = nowMs - index_ / fps_ * 1000;
        int frame = int(std::floor((nowMs - changeStartMs_) / 1000 * fps_));
        if (frame >= count) {
            if (loop_) {
                changeStartMs_ = nowMs;
                frame = 0;
            } else {
                playing_ = false;
                frame = count - 1;
                if (onCompleted)
                    onCompleted();
            }
        }
        if (frame != index_) {
            index_ = std::max(frame, 0);
            dirty_ = true;
        }
    }
    // Outside the playing branch, so a seek while paused is shown too.
    if (dirty_) {
        dirty_ = false;
        pictures_->want(PhotoPictures::Wish::alone(index_));
    }
}

void PhotosSource::tickSlides(double nowMs, const InputState& input)
{
    const SlideSettings settings = slideDefaults(input);
    const int count = count_;
    if (changeStartMs_ == 0)
        changeStartMs_ = nowMs;
    // With no slide time set the start follows the clock, so a time set later counts from then.
    if (slideStartMs_ == 0 || !(settings.seconds > 0))
        slideStartMs_ = nowMs;
    if (playing_ && settings.seconds > 0 && nowMs - slideStartMs_ >= settings.seconds * 1000) {
        previous_ = index_;
        index_ = (index_ + 1) % count;
        changeStartMs_ = slideStartMs_ = nowMs;
        dirty_ = true;
        if (onIndex)
            onIndex(index_);
    }
    // 200 ms into a 500 ms effect gives 0.4.
    const double progress = settings.effect == "Cut" || settings.effectMs <= 0
                                ? 1.0
                                : std::min((nowMs - changeStartMs_) / settings.effectMs, 1.0);
    if (!dirty_ && progress >= 1)
        return;
    // Staying dirty during a change lets one more wish through once progress reaches 1, which
    // replaces the last blend with the plain slide; after that the ticks return early.
    dirty_ = progress < 1;
    if (previous_ >= 0 && previous_ != index_ && progress < 1)
        pictures_->want({index_, previous_, settings.effect, progress});
    else
        pictures_->want(PhotoPictures::Wish::alone(index_));
}

}  // namespace kvn
