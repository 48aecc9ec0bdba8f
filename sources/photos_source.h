#pragma once
// Picture files shown one at a time: as a slide show ("Photos": each
// picture letterboxed into 1920x1080, advanced on a timer and changed with a
// slide effect) or as a picture sequence (the files are the frames of a clip
// at a fixed rate). Everything runs on the GUI thread, decoding included,
// one file at a time when it is first needed.
#include "sources/source.h"

#include <QImage>
#include <QStringList>
#include <map>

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

    static constexpr int kSlideWidth = 1920;
    static constexpr int kSlideHeight = 1080;

    int currentIndex() const { return index_; }

private:
    const QImage& decodedImage(int i);
    const QImage& composedImage(int i);
    void tickSequence(double nowMs);
    void tickSlides(double nowMs, const InputState& input);

    QStringList files_;
    bool sequence_;
    double fps_;
    std::map<int, QImage> decoded_;
    std::map<int, QImage> composed_;
    int index_ = 0;
    int previous_ = -1;
    double changeStartMs_ = 0;  // slides: start of the change; sequence: time of frame 0; 0 = next tick
    double slideStartMs_ = 0;   // slides: start of the current slide's time; 0 = next tick
    bool playing_ = false;
    bool loop_ = false;
    bool dirty_ = true;
};

}  // namespace kvn
