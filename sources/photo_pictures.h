#pragma once
// The pictures of a Photos or ImageSequence input, made beside the GUI
// thread: a thread of its own decodes the files, letterboxes slides and
// blends slide changes, and hands each picture on once made. The newest
// wish wins: when it falls behind it skips to what is wanted now. A folder
// is listed there too. Files that are no plain file (a pipe, a device) are
// not opened (readStill), so the thread never waits on one. Caches: decoded
// pictures by index (91 for a sequence, 7 for slides, and no more than
// kAnimationHeldBytes of them beside the newest), letterboxed slides (5),
// lowest index evicted.
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

namespace kvn {

class PhotoPictures {
public:
    struct Wish {
        int index = 0;
        int previous = -1;   // slides: the item a change comes from, -1 for none
        std::string effect;  // slides: the change's effect
        double progress = 1; // slides: below 1 while the change runs
        bool operator==(const Wish&) const = default;
        // The item alone: a frame, or a slide with no change running.
        static Wish alone(int index) { return {index, -1, {}, 1}; }
    };

    // `deliver` and `sized` run on the pictures' thread. With no files, the
    // pictures are those of `folder` (listImages).
    PhotoPictures(QStringList files, QString folder, bool sequence, std::function<void(const QImage&)> deliver);
    // Stops the thread after the picture in hand.
    ~PhotoPictures();
    PhotoPictures(const PhotoPictures&) = delete;
    PhotoPictures& operator=(const PhotoPictures&) = delete;

    // How many pictures there are and the first one's size (empty when it
    // cannot be read), before any picture.
    void measureFirst(std::function<void(int count, QSize first)> sized);
    // The picture wanted now: a sequence's frame at the file's own size, or
    // a slide letterboxed into 1920x1080 (a change blended at `progress`).
    void want(const Wish& wish);
    // Returns once everything asked for so far is made and handed on.
    void settle();

    static constexpr int kSlideWidth = 1920;
    static constexpr int kSlideHeight = 1080;

private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
};

}  // namespace kvn
