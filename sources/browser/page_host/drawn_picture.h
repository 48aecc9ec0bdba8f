#pragma once
// A page's picture out of the widget that draws it, and into its slot of
// the picture block off the GUI thread. The engine's view draws each frame
// into an image of its own (a Qt Quick widget's, drawn on the processor)
// and paints that image whole onto whatever it is rendered to: rendered
// to a device that only keeps the image it is given, the picture is that
// image, shared, not painted. Its copy into the slot is a worker's, one at
// a time a page; a newer picture while one is copied waits for it, in
// place of any older one waiting. GUI thread, but for the copy.
#include <QImage>
#include <QPointer>
#include <QObject>
#include <cstdint>
#include <memory>

class QWidget;

namespace kvn {

class SharedBlock;

// The image `widget`'s paint drew over all of it, shared with the widget;
// null when its paint did anything else (the caller then renders it).
QImage drawnPicture(QWidget* widget);

class SlotWriter final : public QObject {
public:
    // `written` runs on the GUI thread after each picture is in its slot.
    explicit SlotWriter(std::function<void(std::uint64_t sequence)> written);

    // `picture` (of the block's size) into the slot of `sequence`.
    void write(std::shared_ptr<SharedBlock> block, int width, int height, QImage picture, std::uint64_t sequence);

private:
    struct Picture {
        std::shared_ptr<SharedBlock> block;
        int width = 0;
        int height = 0;
        QImage image;
        std::uint64_t sequence = 0;
    };
    void start(Picture picture);
    void copied(std::uint64_t sequence);

    std::function<void(std::uint64_t)> written_;
    bool copying_ = false;
    std::unique_ptr<Picture> waiting_;
};

}  // namespace kvn
