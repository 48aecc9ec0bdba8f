#pragma once
// The presentation input ("PowerPoint" and "PDF"): a deck prepared on a job
// thread of its own (deck_conversion.h), then shown slide by slide as a
// 1920x1080 picture: slides advance on the input's slide timer, change with
// its slide effect, and the videos placed on a slide play inside the picture
// (the first one's sound is the input's sound).
//
// Threads: the GUI thread starts, ticks and drives the transport; the job
// thread touches only the Job, under its mutex. `mutex` guards the deck,
// the slide list, the PDF, the count, the index and the thumbnails, so that
// a presenter view may call itemCount, items, selectIndex, slidePicture and
// notesFor from its own context; tick releases it before composing,
// delivering and ticking videos.
#include "model/input_state.h"
#include "sources/presentation/deck.h"
#include "sources/source.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>
#include <mutex>
#include <vector>

class QPdfDocument;

namespace kvn {

class MediaSource;

// One running video of the current slide.
struct PlayingSlideVideo {
    std::unique_ptr<MediaSource> source;
    InputState state;  // made for the video alone, never in the production
    QRect pixelRect;   // in the 1920x1080 picture; even sides
    std::int64_t lastFrameCount = 0;
    bool completed = false;
    double trimEnd = 0;

    PlayingSlideVideo();
    ~PlayingSlideVideo();
    PlayingSlideVideo(PlayingSlideVideo&&) noexcept;
    PlayingSlideVideo& operator=(PlayingSlideVideo&&) noexcept;
};

class PresentationSource : public Source {
public:
    using Deck = PresentationDeck;
    struct Job {
        std::mutex mutex;
        Deck result;
        bool done = false;
    };

    explicit PresentationSource(const InputState& input);
    ~PresentationSource() override;

    void resetStats() override {}
    void play() override;
    void pause() override;
    void restart() override;
    void seek(double ms) override;
    void setLoop(bool) override {}
    void setRate(double) override {}
    double position() override;
    double duration() override;
    bool isPlaying() override { return playing_; }
    bool isLive() override { return false; }
    void selectIndex(int index) override;
    int itemCount() override;
    ItemList items() override;
    void start() override;
    void tick(double nowMs, const InputState& input) override;
    void apply(const InputState&) override {}

    // The slide scaled to fit `size`; null before loading and out of range. Any thread.
    QImage slidePicture(int slide, QSize size);
    // The notes of a shown slide. Any thread.
    QString notesFor(int slide);
    // The shown slide, wrapped into the deck; -1 until a deck of slides is
    // loaded. Any thread.
    int currentSlide();
    // Delivers a message card.
    void showMessage(const QString& title, const QString& detail);
    // Ticks the slide videos and pastes their new pictures (GUI thread).
    void compositeVideos(double nowMs);
    // Starts the videos of shown slide `n` (GUI thread).
    void startVideos(int n);

    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1080;

private:
    bool takeResult();
    bool loadDeck();  // first use of the result; false when it failed
    QImage composeSlide(int slide);
    void stopVideos();

    QString path_;
    std::shared_ptr<Job> job_;
    std::mutex mutex_;
    Deck deck_;
    bool deckTaken_ = false;
    bool loaded_ = false;
    bool dirty_ = true;
    QStringList slidePaths_;
    std::unique_ptr<QPdfDocument> pdf_;
    int count_ = 0;
    int index_ = 0;
    QImage previousPicture_, currentPicture_, basePicture_;
    double transitionStart_ = 0;
    bool transitionActive_ = false;
    double lastAdvance_ = 0;
    bool playing_ = true;
    QRect slideRect_{0, 0, kWidth, kHeight};
    int pendingVideoSlide_ = -1;
    std::vector<PlayingSlideVideo> videos_;
    struct Thumbnail {
        QString key;
        QImage picture;
    };
    std::vector<Thumbnail> thumbnails_;
};

// The 1280x720 loading and message card of a presentation.
QImage presentationCard(const QString& title, const QString& detail);

}  // namespace kvn
