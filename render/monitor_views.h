#pragma once
// Monitor views: each on-screen monitor's view drawn by the render thread
// into a ring of textures at the monitor's size and read back, once the GPU
// has finished a drawing, into a picture the monitor paints without OpenGL:
// the GUI thread does no GL at all. Only render/ includes this; the
// compositor's viewPicture is the way in.
#include "render/compositor.h"
#include "render/target.h"
#include "render/view_kind.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QImage>

namespace kvn {

class Gpu;

class MonitorViews {
public:
    // A view is dropped once monitors asked for views in this many frames
    // without it. Counting the frames the monitors took part in, not all
    // frames, keeps every view while the GUI thread is held up.
    static constexpr std::int64_t kKeepFrames = 31;
    // A view nobody asked for in this many frames is dropped all the same
    // (the last monitor closed).
    static constexpr std::int64_t kIdleFrames = 500;
    // Textures leaving a ring are released this many frames later.
    static constexpr std::int64_t kRetireFrames = 10;

    // The monitor size for a request of maxWidth x maxHeight on a
    // width x height production: never above the production, the
    // production's aspect, even, at least 16 a side.
    static std::pair<int, int> fitSize(int width, int height, int maxWidth, int maxHeight);
    // "kind|name|number|WxH".
    static std::string keyOf(const ViewKind& view, int width, int height);

    // What the render thread knows of one ring entry when it picks the next to draw into.
    struct SlotState {
        std::uint64_t serial = 0;  // of the drawing in it; 0 = none
        bool finished = true;      // the GPU finished that drawing (or there is none)
    };
    static constexpr std::size_t kRingSize = 5;
    // The entry to draw the next picture into, or -1 to skip this frame: never
    // one the GPU may still be drawing, the newest finished one (the next to
    // be read back) or the one last read back (its read-back may not have
    // run yet); of the others the oldest.
    static int slotToDraw(const std::array<SlotState, kRingSize>& ring, std::uint64_t lastRead);

    // GUI thread: records the request and answers the newest picture read
    // back (premultiplied ARGB32, top row first); null until one arrived.
    QImage requestPicture(const ViewKind& view, int width, int height, std::int64_t frame);
    // Render thread, after a frame: draws every view asked for since its
    // last drawing into the next ring entry (at the entry's size: straight
    // from the pictures when the frame has not drawn the view for others)
    // unless no frame drew anything new since that drawing,
    // drops the views not asked for lately and releases retired textures.
    // Rendering inline, it first waits for the GPU work it submitted in an
    // earlier frame: a request's picture is there three frames after it.
    void draw(Compositor& compositor, std::int64_t frame);
    // Render thread: the views of these inputs (theirs and their Mix
    // previews and outputs) go, their textures retired from `frame` on.
    void forgetInputs(const std::vector<std::string>& keys, std::int64_t frame);
    // Monitor views alive (tests).
    std::size_t size();

private:
    struct Slot {
        CompositorTarget target;
        std::uint64_t serial = 0;  // of the drawing in it; 0 = none
        // Set by the device once the GPU finished that drawing.
        std::shared_ptr<std::atomic<bool>> finished;
    };
    // The newest read-back of a view: written on the render thread when a
    // read-back arrives, read by the GUI thread; its own lock, so a read-back
    // never waits for the views' lock nor the GUI thread for a read-back.
    struct Picture {
        std::mutex mutex;
        QImage image;
        // A read-back came short: the view is drawn again though nothing changed.
        std::atomic<bool> lost{false};
    };
    // A monitor's request, as the GUI thread notes it: all the GUI thread
    // writes, under the requests' lock. The render thread takes a copy of
    // each at the start of its drawing and draws outside the lock, so that
    // a request never waits for a drawing (on a software GPU tens of ms).
    struct Request {
        ViewKind view;
        int width = 0, height = 0;
        std::int64_t lastRequested = 0;
        std::int64_t lastAskingFrame = 0;  // askingFrames_ at the last request
        std::shared_ptr<Picture> picture = std::make_shared<Picture>();
    };
    // What the render thread keeps of a view: render thread only.
    struct View {
        std::shared_ptr<Picture> picture;  // the request's, while it stands
        std::int64_t drawnFor = -1;        // the request the newest drawing answers
        std::uint64_t drawnContent = 0;    // the compositor's content generation it shows
        std::uint64_t drawnStamp = 0;      // the view's own content stamp it shows (0: none)
        std::array<Slot, kRingSize> ring;
        std::uint64_t readSerial = 0;  // of the drawing last read back
    };

    // Under the lock: the request of the view, noted.
    Request& note(const ViewKind& view, int width, int height, std::int64_t frame);
    void retire(CompositorTarget& target, std::int64_t frame);
    // Render thread: the view's textures retired, the view gone.
    void drop(std::map<std::string, View>::iterator view, std::int64_t frame);
    // Render thread: reads the newest finished drawing not read yet; false when there is none.
    bool readFinished(Gpu& gpu, View& entry, int width, int height);
    static void readBack(Gpu& gpu, const CompositorTarget& target, const std::shared_ptr<Picture>& picture);
    // Render thread: the passes of every view asked for lately; true when any was recorded.
    bool recordDrawings(Compositor& compositor, Gpu& gpu, std::int64_t frame);

    std::mutex mutex_;  // guards requests_, lastAskedIn_ and askingFrames_
    std::map<std::string, Request> requests_;
    std::int64_t lastAskedIn_ = -1;  // the frame of the newest request
    std::int64_t askingFrames_ = 0;  // frames in which monitors asked for any view
    // Render thread only.
    std::map<std::string, View> views_;
    std::deque<std::pair<std::int64_t, CompositorTarget>> retired_;
    std::uint64_t nextSerial_ = 1;
    // Render thread only, rendering inline: the device's number of the last
    // submit here still to wait for (0: none), and the frame it was made in.
    std::uint64_t waitFor_ = 0;
    std::int64_t submittedIn_ = -1;
};

}  // namespace kvn
