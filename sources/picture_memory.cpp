#include "sources/picture_memory.h"

#include "platform/memory_return.h"
#include "sources/buffer_pool.h"
#include "sources/release_thread.h"
#include "sources/video_frame.h"

#include <QTimer>

namespace kvn {

namespace {
// Long enough for sources to end aside and the render thread to release
// the inputs' textures; several removals in a row return memory once.
constexpr int kAfterMs = 2000;
}  // namespace

void returnPictureMemorySoon()
{
    static QTimer* timer = [] {
        auto* t = new QTimer;  // lives with the process, on the GUI thread
        t->setSingleShot(true);
        t->setInterval(kAfterMs);
        QObject::connect(t, &QTimer::timeout, [] {
            releaseLater([] {
                VideoFrame::bufferPool().releaseFree();
                returnFreeMemory();
            });
        });
        return t;
    }();
    timer->start();
}

}  // namespace kvn
