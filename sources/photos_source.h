#pragma once
// Picture files shown one at a time: as a slide show ("Photos": each
// picture letterboxed into 1920x1080, advanced on a timer and changed with a
// slide effect) or as a picture sequence (the files are the frames of a clip
// at a fixed rate). The clock of the slides and frames runs on the GUI
// thread; the pictures are listed (with no files, those of the input's
// folder), decoded, letterboxed and blended beside it
// (sources/photo_pictures.h), each delivered once made.
#include "sources/photo_pictures.h"
#include "sources/source.h"

#include <QStringList>
#include <atomic>
#include <memory>

namespace kvn {

class PhotosSource : public Source {
public:
    PhotosSource(const InputState& input, QStringList files, bool sequence, double fps);

    void play() override;
    void pause() override;
    void seek(double ms) override;
    void setLoop(bool loop) override;
    double position() override;
    double duration() override;
    bool isPlaying() override;
    void selectIndex(int index) override;
    int itemCount() override;
    void start() override;
    void tick(double nowMs, const InputState& input) override;
    // It owns no Qt object: its end, which waits for the picture in hand, runs aside.
    bool endsOffGuiThread() const override { return true; }

    int currentIndex() const { return index_; }
    // Returns once the pictures asked for so far are handed on.
    void settle() { pictures_->settle(); }

private:
    void tickSequence(double nowMs);
    void tickSlides(double nowMs, const InputState& input);

    std::atomic<int> count_;  // 0 until a folder is listed
    bool sequence_;
    double fps_;
    int index_ = 0;
    int previous_ = -1;
    double changeStartMs_ = 0;  // slides: start of the change; sequence: time of frame 0; 0 = next tick
    double slideStartMs_ = 0;   // slides: start of the current slide's time; 0 = next tick
    bool playing_ = false;
    bool loop_ = false;
    bool dirty_ = true;
    std::unique_ptr<PhotoPictures> pictures_;  // last: its thread ends first
};

}  // namespace kvn
