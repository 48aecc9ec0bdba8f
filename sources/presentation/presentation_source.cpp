/*
 * Turns a prepared deck, either slide images or a PDF, into the input's pictures, with tick as the
 * driver. start hands the preparation to a job; tick polls for the result, loads it once, and from
 * then on advances the index by timer or reacts to dirty_. A changed slide passes through
 * stopVideos, composeSlide, the transition, startVideos and compositeVideos, in that order. Calls
 * such as selectIndex only change state under mutex_, and the next tick acts on it. Since mutex_
 * is not recursive, tick must release it before calling composeSlide, which locks it again.
 */
#include "sources/presentation/presentation_source.h"

#include "audio/audio_ring.h"
#include "model/input_source_fields.h"
#include "sources/frame_feed.h"
#include "sources/media_source.h"
#include "sources/picture_reader.h"
#include "sources/presentation/deck_conversion.h"
#include "sources/presentation/deck_jobs.h"
#include "sources/slide_transition.h"

#include <QDebug>
#include <QFileInfo>
#include <QPainter>
#include <QtPdf/QPdfDocument>
#include <cmath>
#include <cstring>

namespace kvn {

namespace {

constexpr std::size_t kSlideVideoRingFrames = 96000;  // 2 s at 48 kHz
constexpr std::size_t kMaxThumbnails = 6;

// C++ keeps the sign of a remainder, hence the added count: with 5 slides, -1 gives 4 and 7 gives
// 2. The count must be above zero.
int wrapped(int index, int count) { return (count + index % count) % count; }

// Largest size of the same proportions inside the box: a 595x842 page in 1920x1080 becomes
// 763x1080. A page without a usable size takes the whole box.
QSize fitInside(QSizeF size, QSize box)
{
    if (size.isEmpty())
        return box;
    return size.scaled(QSizeF(box), Qt::KeepAspectRatio).toSize();
}

// Rounds first, then clears the lowest bit: 101.6 gives 102, but 101.2 gives 101 and so 100.
int evenRound(double v) { return int(std::lround(v)) & ~1; }

}  // namespace

// Defined here because the header only declares MediaSource, and destroying or moving its
// unique_ptr needs the complete type.
PlayingSlideVideo::PlayingSlideVideo() = default;
PlayingSlideVideo::~PlayingSlideVideo() = default;
PlayingSlideVideo::PlayingSlideVideo(PlayingSlideVideo&&) noexcept = default;
PlayingSlideVideo& PlayingSlideVideo::operator=(PlayingSlideVideo&&) noexcept = default;

QImage presentationCard(const QString& title, const QString& detail)
{
    QImage card(1280, 720, QImage::Format_RGBA8888_Premultiplied);
    card.fill(QColor("#14181D"));
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 712, 1280, 8), QColor("#0087FF"));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(48);
    font.setWeight(QFont::Bold);
    p.setFont(font);
    p.setPen(Qt::white);
    // With a detail text the title is centred in the upper 620 pixels, around y 310, which leaves
    // a one-line title clear of the detail starting at 380. Alone, it is centred on the whole
    // card.
    p.drawText(QRect(0, 0, 1280, detail.isEmpty() ? 720 : 620), Qt::AlignCenter, title);
    if (!detail.isEmpty()) {
        font.setPixelSize(20);
        font.setWeight(QFont::Normal);
        p.setFont(font);
        p.setPen(QColor("#AEB4BA"));
        p.drawText(QRect(80, 380, 1120, 300), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, detail);
    }
    return card;
}

PresentationSource::PresentationSource(const InputState& input)
    : Source(input), path_(QString::fromStdString(inputAddress(input.source).value_or(std::string()))),
      job_(std::make_shared<Job>()), index_(input.selectedIndex)
{
    // An audio ring is made only for an Open XML deck, and only if none is set. startVideos later
    // gives it to the first video's source.
    if (isOpenXmlDeck(path_) && !std::atomic_load(&audio))
        ensureAudioRing(2, kSlideVideoRingFrames);
}

// The job thread is never waited for: it finishes its conversion into the
// cache and frees the Job it co-owns (deck_jobs.h joins it at quit).
PresentationSource::~PresentationSource()
{
    // Videos go while the rest of the object is still alive, because their onEnd handlers capture
    // this.
    videos_.clear();
}

void PresentationSource::showMessage(const QString& title, const QString& detail)
{
    deliverImage(presentationCard(title, detail));
}

void PresentationSource::start()
{
    showMessage(QStringLiteral("Loading presentation…"), {});
    // The job captures copies of the shared Job and the path, not this, so it can outlive the
    // source. The slow preparation runs outside the lock, which is held only to hand over the
    // result.
    startDeckJob([job = job_, path = path_] {
        Deck deck = preparePresentation(path);
        std::lock_guard lock(job->mutex);
        job->result = std::move(deck);
        job->done = true;
    });
}

void PresentationSource::play()
{
    playing_ = true;
    {
        std::lock_guard lock(mutex_);
        // Zero means "not started": the next tick sets it to its own time, so resuming gives the
        // slide a full interval however long the pause was.
        lastAdvance_ = 0;
    }
    for (PlayingSlideVideo& v : videos_) {
        // A finished video counts as running again, so a non-looping one holds back the slide
        // timer once more.
        v.completed = false;
        v.source->play();
    }
}

void PresentationSource::pause()
{
    playing_ = false;
    for (PlayingSlideVideo& v : videos_)
        v.source->pause();
}

// Restarts only the videos of the current slide; the index and the slide timer stay as they are.
// Videos resume only if the presentation is playing.
void PresentationSource::restart()
{
    for (PlayingSlideVideo& v : videos_) {
        v.completed = false;
        v.source->restart();
        if (playing_)
            v.source->play();
    }
}

// Moves all videos of the slide to the same time, not to another slide. Negative times become 0.
void PresentationSource::seek(double ms)
{
    for (PlayingSlideVideo& v : videos_) {
        v.completed = false;
        v.source->seek(std::max(0.0, ms));
        if (playing_)
            v.source->play();
    }
}

// The first video stands for the whole slide; a slide without videos reports 0 for position and
// duration.
double PresentationSource::position() { return videos_.empty() ? 0 : videos_.front().source->position(); }

double PresentationSource::duration() { return videos_.empty() ? 0 : videos_.front().source->duration(); }

void PresentationSource::selectIndex(int index)
{
    std::lock_guard lock(mutex_);
    // Stored as given, even before the count is known, and wrapped when used. Choosing the slide
    // already shown still marks it dirty, so it is composed again and its videos start over.
    index_ = index;
    dirty_ = true;
    lastAdvance_ = 0;
}

int PresentationSource::itemCount()
{
    std::lock_guard lock(mutex_);
    return count_;
}

ItemList PresentationSource::items()
{
    std::lock_guard lock(mutex_);
    // The PDF path is given only when the slides really come from an opened PDF; slide images take
    // precedence.
    return {slidePaths_, slidePaths_.isEmpty() && pdf_ ? deck_.pdfPath : QString()};
}

// Copies the result out of the Job once and answers from deckTaken_ afterwards. The caller holds
// mutex_, and the Job's mutex is taken inside it; the job thread locks only its own, so the two
// cannot deadlock.
bool PresentationSource::takeResult()
{
    if (!deckTaken_) {
        std::lock_guard lock(job_->mutex);
        if (job_->done) {
            deck_ = job_->result;
            deckTaken_ = true;
        }
    }
    return deckTaken_;
}

// Under mutex_. False when the deck failed (the caller shows its card).
bool PresentationSource::loadDeck()
{
    // Set before anything can fail, so a bad deck is reported once. Its count stays below 1, which
    // makes later ticks return early.
    loaded_ = true;
    qInfo().noquote() << QStringLiteral("Presentation %1: slides by %2%3")
                             .arg(QFileInfo(path_).fileName(), deck_.method.isEmpty() ? "nothing" : deck_.method,
                                  deck_.info.hasVideos ? ", with videos" : "");
    if (!deck_.error.isEmpty())
        return false;
    // A folder of slide images is preferred; the PDF is opened only when there is none.
    if (deck_.slidesFolder.isEmpty()) {
        if (deck_.pdfPath.isEmpty())
            return true;  // the renderer stopped for quitting: the loading card stays
        pdf_ = std::make_unique<QPdfDocument>();
        pdf_->load(deck_.pdfPath);
        count_ = pdf_->status() == QPdfDocument::Status::Ready ? pdf_->pageCount() : 0;
        // A PDF that does not open, or has no pages, fails like any preparation.
        if (count_ < 1) {
            pdf_.reset();
            deck_.error = QStringLiteral("This PDF cannot be read or has no pages: ") + QFileInfo(deck_.pdfPath).fileName();
            return false;
        }
    } else {
        slidePaths_ = listSlideImages(deck_.slidesFolder);
        count_ = int(slidePaths_.size());
    }
    // Makes the tick that loads the deck also compose its first slide.
    dirty_ = true;
    return true;
}

// Draws one slide centred on black. It locks mutex_ itself, because the PDF and the path list are
// shared with slidePicture, so the caller must not hold it. A slide that yields no image gives a
// plain black picture.
QImage PresentationSource::composeSlide(int slide)
{
    QImage picture(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::black);
    QImage page;
    bool isPdf = false;
    {
        std::lock_guard lock(mutex_);
        if (!slidePaths_.isEmpty() && slide < slidePaths_.size()) {
            page = readPicture(slidePaths_[slide]).image;
        } else if (pdf_) {
            page = pdf_->render(slide, fitInside(pdf_->pagePointSize(slide), QSize(kWidth, kHeight)));
            isPdf = true;
        }
    }
    if (page.isNull())
        return picture;
    // A 1600x1200 slide becomes 1440x1080 and starts at x 240, leaving equal black bars left and
    // right.
    const QSize size = page.size().scaled(kWidth, kHeight, Qt::KeepAspectRatio);
    const QRect target((kWidth - size.width()) / 2, (kHeight - size.height()) / 2, size.width(), size.height());
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Unpainted parts of a rendered PDF page are transparent, so white paper goes underneath;
    // otherwise the black would show through.
    if (isPdf)
        p.fillRect(target, Qt::white);
    p.drawImage(target, page);
    // Kept for startVideos, which places videos relative to the slide and not to the whole
    // picture.
    slideRect_ = target;
    return picture;
}

void PresentationSource::stopVideos()
{
    if (videos_.empty())
        return;
    // The sources are destroyed before the ring is cleared, so they cannot add sound afterwards,
    // and leftovers of the old slide are not heard on the next one.
    videos_.clear();
    if (const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio))
        ring->clear();
    SourceInfo info;
    info.duration = 0;
    report(info);
}

void PresentationSource::tick(double nowMs, const InputState& input)
{
    std::unique_lock lock(mutex_);
    // Until the job is done there is nothing to show, and the loading card remains.
    if (!takeResult() && !loaded_)
        return;
    if (!loaded_) {
        if (!loadDeck()) {
            // Copied while still locked, since deck_ is guarded and the card is drawn after the
            // release.
            const QString error = deck_.error;
            lock.unlock();
            showMessage(QStringLiteral("PowerPoint"), error);
            SourceInfo info;
            info.error = error.toStdString();
            report(info);
            return;
        }
        SourceInfo info;
        info.width = kWidth;
        info.height = kHeight;
        info.hasAudio = deck_.info.hasVideos;
        info.clearError = true;
        report(info);
    }
    if (count_ < 1)
        return;
    const SlideSettings settings = slideDefaults(input);
    // Looping videos are left out: they have no end to wait for and would hold the slide forever.
    const bool videoRunning = std::any_of(videos_.begin(), videos_.end(), [](const PlayingSlideVideo& v) {
        return !v.completed && !v.state.loop;
    });
    // While one of these holds, the interval keeps starting anew, so the full time runs after the
    // last non-looping video ends. With 5 seconds set and a 12-second video, the slide changes
    // about 17 seconds after the video began.
    if (lastAdvance_ == 0 || settings.seconds <= 0 || videoRunning)
        lastAdvance_ = nowMs;
    bool advanced = false;
    if (playing_ && settings.seconds > 0 && nowMs - lastAdvance_ >= settings.seconds * 1000) {
        lastAdvance_ = nowMs;
        // Works on an unwrapped index too: 7 in a deck of 5 shows slide 2, and the next value is
        // 3.
        index_ = (index_ + 1) % count_;
        dirty_ = true;
        advanced = true;
    }
    const int slide = wrapped(index_, count_);
    // Read and cleared under the lock, so a selectIndex arriving after the release marks the slide
    // dirty for the next tick instead of being lost.
    const bool dirty = std::exchange(dirty_, false);
    const int reportedIndex = index_;
    // Released before onIndex, whose handler may call back into methods that lock mutex_.
    lock.unlock();
    if (advanced && onIndex)
        onIndex(reportedIndex);

    if (dirty) {
        stopVideos();
        const QImage picture = composeSlide(slide);
        // basePicture_ holds the slide with its last video frames pasted in, so the transition
        // starts from what was on screen. Without videos the plain slide serves. On the first
        // slide both are null and no transition runs.
        previousPicture_ = basePicture_.isNull() ? currentPicture_ : basePicture_;
        basePicture_ = QImage();
        currentPicture_ = picture;
        transitionStart_ = nowMs;
        pendingVideoSlide_ = slide;
        transitionActive_ = !(previousPicture_.isNull() || settings.effect == "Cut" || settings.effectMs <= 0);
        if (!transitionActive_)
            deliverImage(currentPicture_);
    }
    if (transitionActive_) {
        // With a 500 ms effect, 125 ms after the change gives 0.25. Settings are read anew each
        // tick, so the minimum of 1 guards the division if the effect time drops to zero midway.
        const double progress = (nowMs - transitionStart_) / std::max(settings.effectMs, 1.0);
        if (progress < 1) {
            deliverImage(slideTransition(previousPicture_, currentPicture_, settings.effect, progress));
            // Leaving here keeps the videos waiting until the transition is over.
            return;
        }
        transitionActive_ = false;
        deliverImage(currentPicture_);
    }
    if (pendingVideoSlide_ >= 0) {
        // The exchange makes this happen once per composed slide. Without a transition it runs in
        // the same tick that delivered the slide.
        startVideos(std::exchange(pendingVideoSlide_, -1));
    }
    compositeVideos(nowMs);
}

QImage PresentationSource::slidePicture(int slide, QSize size)
{
    std::lock_guard lock(mutex_);
    if (!loaded_ || slide < 0 || slide >= count_ || size.isEmpty())
        return {};
    // The size is part of the key, so one slide may be cached at several sizes, for example
    // "3|320x180".
    const QString key = QStringLiteral("%1|%2x%3").arg(slide).arg(size.width()).arg(size.height());
    for (const Thumbnail& t : thumbnails_)
        if (t.key == key)
            return t.picture;
    QImage picture;
    if (!slidePaths_.isEmpty()) {
        picture = readPicture(slidePaths_[slide]).image;
    } else if (pdf_) {
        const QSize at = fitInside(pdf_->pagePointSize(slide), size);
        const QImage page = pdf_->render(slide, at);
        if (!page.isNull()) {
            picture = QImage(at, QImage::Format_RGB32);
            picture.fill(Qt::white);
            // The temporary painter ends with this statement, so the picture is no longer being
            // painted on when it is scaled below.
            QPainter(&picture).drawImage(0, 0, page);
        }
    }
    if (picture.isNull())
        return {};
    picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    thumbnails_.push_back({key, picture});
    // The oldest entry leaves first; being found again does not renew an entry's place.
    if (thumbnails_.size() > kMaxThumbnails)
        thumbnails_.erase(thumbnails_.begin());
    return picture;
}

int PresentationSource::currentSlide()
{
    std::lock_guard lock(mutex_);
    if (!loaded_ || count_ <= 0)
        return -1;
    // Reads the index, not the picture, so after selectIndex it can be ahead of the screen until
    // the next tick.
    return (count_ + index_ % count_) % count_;
}

QString PresentationSource::notesFor(int slide)
{
    std::lock_guard lock(mutex_);
    if (!loaded_ || slide < 0)
        return {};
    // Notes delivered with the deck itself are indexed by shown slide and win whenever the list is
    // not empty, even if this slide's entry is blank. Otherwise the shown slide is first mapped to
    // its deck slide.
    if (!deck_.notes.isEmpty())
        return slide < deck_.notes.size() ? deck_.notes[slide].trimmed() : QString();
    const int deckSlide = deck_.info.deckSlideOf(slide, count_);
    return deckSlide >= 0 && deckSlide < deck_.info.notes.size() ? deck_.info.notes[deckSlide] : QString();
}

void PresentationSource::startVideos(int n)
{
    if (!deck_.info.hasVideos)
        return;
    const int deckSlide = deck_.info.deckSlideOf(n, count_);
    if (deckSlide < 0 || size_t(deckSlide) >= deck_.info.videos.size() || deck_.info.videos[size_t(deckSlide)].empty())
        return;
    // Videos are pasted into a separate copy, so currentPicture_ stays the clean slide.
    basePicture_ = currentPicture_.copy();
    const QRect bounds = basePicture_.rect();
    const QRect s = slideRect_;
    for (const SlideVideo& video : deck_.info.videos[size_t(deckSlide)]) {
        // Video rectangles are fractions of the slide. On a 1440x1080 slide at x 240, x 0.25 and
        // width 0.5 give a left edge of 360 + 240 = 600 and a width of 720.
        QRect r(int(std::lround(video.rect.x() * s.width())) + s.x(), int(std::lround(video.rect.y() * s.height())) + s.y(),
                evenRound(video.rect.width() * s.width()), evenRound(video.rect.height() * s.height()));
        // A rectangle reaching outside the picture is cropped and made even again: 100 wide at x
        // -5 leaves 95, then 94. This keeps the row copies in compositeVideos inside the picture;
        // whatever shrinks to nothing is skipped below.
        if (!bounds.contains(r) || r.width() < 2 || r.height() < 2) {
            r = r.intersected(bounds);
            r.setSize(QSize(r.width() & ~1, r.height() & ~1));
        }
        if (r.width() <= 1 || r.height() <= 1)
            continue;
        PlayingSlideVideo playing;
        playing.state.key = id + "|slide-video";
        playing.state.type = "Video";
        playing.state.loop = video.loop;
        if (video.trimStart > 0)
            playing.state.markIn = video.trimStart * 1000;  // the record's marks are in ms
        playing.pixelRect = r;
        playing.trimEnd = video.trimEnd;
        MediaOptions options;
        options.path = video.path.toStdString();
        options.loop = video.loop;
        options.rate = 1.0;
        // Trims are in seconds and marks in milliseconds, so 2.5 becomes 2500; -1 stands for no
        // mark.
        options.markIn = video.trimStart > 0 ? video.trimStart * 1000 : -1;
        options.outWidth = r.width();
        options.outHeight = r.height();
        options.stallTimeoutMs = 2000;
        // videos_ is still empty only for the first video that was not skipped, so that one alone
        // keeps its sound.
        options.noAudio = !videos_.empty();
        playing.source = makeMediaSource(playing.state, options);
        // The first video's sound is the presentation's sound; the others play silently.
        if (videos_.empty())
            if (const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio))
                std::atomic_store(&playing.source->audio, ring);
        playing.source->start();
        if (video.trimStart > 0)
            playing.source->seek(video.trimStart * 1000);
        if (playing_)
            playing.source->play();
        videos_.push_back(std::move(playing));
    }
    for (PlayingSlideVideo& v : videos_) {
        // The handler finds its entry by source pointer, because growing the vector moves the
        // entries while each MediaSource stays at its address.
        v.source->onEnd = [this, source = v.source.get()] {
            for (PlayingSlideVideo& w : videos_)
                if (w.source.get() == source)
                    w.completed = true;
        };
    }
}

void PresentationSource::compositeVideos(double nowMs)
{
    bool copied = false;
    for (PlayingSlideVideo& v : videos_) {
        // Asked on each call, since the end mark can be set only once the length is known: 10000
        // ms with 2 seconds trimmed gives 8000. A trim as long as the video or longer sets no
        // mark.
        const double durationMs = v.source->duration();
        if (v.trimEnd > 0 && v.trimEnd * 1000 < durationMs)
            v.state.markOut = durationMs - v.trimEnd * 1000;
        v.source->tick(nowMs, v.state);
        const std::int64_t serial = v.source->feed->serial.load();
        if (serial == v.lastFrameCount)
            continue;
        // Noted before the frame is checked, so a rejected frame is not examined again on the next
        // tick.
        v.lastFrameCount = serial;
        const FramePtr frame = v.source->feed->latestFrame();
        // The copy below trusts these sizes: a frame of another format or size than the rectangle
        // would be read or written out of bounds.
        if (!frame || frame->format != Rgba || frame->width != v.pixelRect.width() ||
            frame->height != v.pixelRect.height() || basePicture_.isNull())
            continue;
        const int rowBytes = frame->width * 4;
        // Copied row by row because the frame's stride may differ from the picture's; both use 4
        // bytes per pixel.
        for (int y = 0; y < frame->height; ++y)
            std::memcpy(basePicture_.scanLine(v.pixelRect.y() + y) + v.pixelRect.x() * 4,
                        frame->planes[0] + std::ptrdiff_t(y) * frame->strides[0], size_t(rowBytes));
        copied = true;
    }
    // One delivery covers all videos that changed in this tick, and none is made when no new frame
    // was pasted.
    if (copied)
        deliverImage(basePicture_);
}

}  // namespace kvn
