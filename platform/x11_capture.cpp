/*
 * Runs a capture thread that reads a window or an area of the root window and hands each picture
 * to a callback. WindowReader::start opens the Grabber on the caller's thread, so that a failure
 * is returned at once; from then on the capture thread alone uses it, until the destructor has
 * joined that thread. Each grab picks a drawable and then a route, shared memory or plain
 * requests, and leaves shared memory for good once the server refuses a segment. A failed grab
 * ends the loop only when the connection is broken or the window is gone.
 */
#include "platform/x11_capture.h"
#include "platform/xcb_reply.h"

#include <xcb/composite.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <vector>

namespace kvn::x11 {

namespace {

// One connection's reading of a drawable into 32-bit rows.
class Grabber {
public:
    ~Grabber()
    {
        releaseShm();
        if (pixmap_)
            xcb_free_pixmap(conn_, pixmap_);
        if (conn_)
            xcb_disconnect(conn_);
    }

    bool open(const CaptureArea& area, std::string* error)
    {
        area_ = area;
        int screenNumber = 0;
        conn_ = xcb_connect(nullptr, &screenNumber);
        if (!conn_ || xcb_connection_has_error(conn_)) {
            *error = "No X display";
            return false;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn_));
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        root_ = it.data->root;
        if (!fourBytesPerPixel()) {
            *error = "The X display's pixel format is not supported (32 bits a pixel needed)";
            return false;
        }
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(conn_, &xcb_shm_id);
        useShm_ = shm && shm->present;
        if (area_.window) {
            Reply<xcb_get_window_attributes_reply_t> attrs(
                xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, area_.window), nullptr));
            if (!attrs) {
                *error = kWindowGone;
                return false;
            }
            const xcb_query_extension_reply_t* composite = xcb_get_extension_data(conn_, &xcb_composite_id);
            if (composite && composite->present) {
                // Automatic redirection keeps the screen as it was and gives
                // the window an off-screen copy that covering windows do not touch.
                xcb_composite_redirect_window(conn_, area_.window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
                // The new pixmap starts empty: ask the window's program to draw again.
                xcb_clear_area(conn_, 1, area_.window, 0, 0, 0, 0);
                // Nothing here waits for a reply, so without the flush the redraw could be held
                // back until the first grab.
                xcb_flush(conn_);
                useComposite_ = true;
            }
        }
        return true;
    }

    // Reads one picture; false when there is none now (an unmapped window).
    bool grab(const std::uint8_t** pixels, int* width, int* height)
    {
        xcb_drawable_t drawable = root_;
        int x = area_.x, y = area_.y, w = area_.width, h = area_.height;
        if (area_.window) {
            Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, area_.window), nullptr));
            if (!g)
                return false;
            // A window is read whole at its present size, which may change from one picture to the
            // next; the area's position and size count for the root window alone.
            x = y = 0;
            w = g->width;
            h = g->height;
            drawable = windowDrawable(w, h);
        }
        if (w <= 0 || h <= 0)
            return false;
        const bool ok = useShm_ ? grabShm(drawable, x, y, w, h) : grabPlain(drawable, x, y, w, h);
        // Only a pixmap gets a second try, on the window itself. useShm_ is read again there, as
        // the first try may have cleared it.
        if (!ok && drawable != area_.window && area_.window) {
            dropPixmap();  // an unmapped window has no pixmap: read the window itself
            if (!(useShm_ ? grabShm(area_.window, 0, 0, w, h) : grabPlain(area_.window, 0, 0, w, h)))
                return false;
        } else if (!ok) {
            return false;
        }
        *pixels = useShm_ ? static_cast<const std::uint8_t*>(shmAddr_) : plain_.data();
        *width = w;
        *height = h;
        return true;
    }

    bool windowExists()
    {
        Reply<xcb_get_window_attributes_reply_t> attrs(
            xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, area_.window), nullptr));
        return attrs != nullptr;
    }

    bool broken() const { return xcb_connection_has_error(conn_) != 0; }
    bool isWindow() const { return area_.window != 0; }

private:
    // Depth 24 pixels may be packed in 24 bits or padded to 32; the w * 4 row size used throughout
    // holds only for the padded form.
    bool fourBytesPerPixel() const
    {
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup);
        for (; f.rem; xcb_format_next(&f))
            if (f.data->depth == 24)
                return f.data->bits_per_pixel == 32;
        return false;
    }

    // Keeps one named pixmap while the window's size stays the same: at 800 x 600 it is reused,
    // and a change to 1024 x 768 drops it and names another.
    xcb_drawable_t windowDrawable(int w, int h)
    {
        if (!useComposite_)
            return area_.window;
        if (pixmap_ && (w != pixmapW_ || h != pixmapH_))
            dropPixmap();
        if (!pixmap_) {
            // The window's pixmap is replaced when it is resized: name it again then.
            pixmap_ = xcb_generate_id(conn_);
            // The check waits for the server's answer. Naming fails for an unmapped window, and
            // the zeroed id makes the next grab try again.
            if (xcb_request_check(conn_, xcb_composite_name_window_pixmap_checked(conn_, area_.window, pixmap_))) {
                pixmap_ = 0;
                return area_.window;
            }
            pixmapW_ = w;
            pixmapH_ = h;
        }
        return pixmap_;
    }

    void dropPixmap()
    {
        if (pixmap_)
            xcb_free_pixmap(conn_, pixmap_);
        pixmap_ = 0;
    }

    // The segment grows but is not shrunk: one made for 1920 x 1080 (8,294,400 bytes) also serves
    // 800 x 600 (1,920,000 bytes). On false, useShm_ tells whether the server refused (cleared) or
    // only this try failed.
    bool ensureShm(std::size_t bytes)
    {
        if (shmAddr_ && bytes <= shmBytes_)
            return true;
        releaseShm();
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0)
            return false;
        void* addr = shmat(id, nullptr, 0);
        if (addr == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return false;
        }
        const xcb_shm_seg_t seg = xcb_generate_id(conn_);
        // Checked, so that the server has attached before the id is marked for removal; marking it
        // this early leaves no segment behind after a later crash.
        xcb_generic_error_t* err = xcb_request_check(conn_, xcb_shm_attach_checked(conn_, seg, std::uint32_t(id), 0));
        shmctl(id, IPC_RMID, nullptr);  // gone once both sides detach
        if (err) {
            std::free(err);
            shmdt(addr);
            useShm_ = false;  // a server on another machine: plain requests from now on
            return false;
        }
        shmAddr_ = addr;
        shmBytes_ = bytes;
        seg_ = seg;
        return true;
    }

    void releaseShm()
    {
        if (!shmAddr_)
            return;
        xcb_shm_detach(conn_, seg_);
        xcb_flush(conn_);
        shmdt(shmAddr_);
        shmAddr_ = nullptr;
        shmBytes_ = 0;
    }

    bool grabShm(xcb_drawable_t d, int x, int y, int w, int h)
    {
        // A refusal by the server takes this same picture by the plain route; another failure
        // gives up this picture only.
        if (!ensureShm(std::size_t(w) * std::size_t(h) * 4))
            return useShm_ ? false : grabPlain(d, x, y, w, h);
        xcb_generic_error_t* err = nullptr;
        Reply<xcb_shm_get_image_reply_t> r(xcb_shm_get_image_reply(
            conn_,
            xcb_shm_get_image(conn_, d, std::int16_t(x), std::int16_t(y), std::uint16_t(w), std::uint16_t(h), ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, seg_, 0),
            &err));
        std::free(err);
        return r != nullptr;
    }

    bool grabPlain(xcb_drawable_t d, int x, int y, int w, int h)
    {
        xcb_generic_error_t* err = nullptr;
        Reply<xcb_get_image_reply_t> r(xcb_get_image_reply(
            conn_,
            xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, d, std::int16_t(x), std::int16_t(y), std::uint16_t(w),
                          std::uint16_t(h), ~0u),
            &err));
        std::free(err);
        // A shorter reply than the size asked for (800 x 600 needs 1,920,000 bytes) would make the
        // copy read past its end.
        const std::size_t bytes = std::size_t(w) * std::size_t(h) * 4;
        if (!r || std::size_t(xcb_get_image_data_length(r.get())) < bytes)
            return false;
        plain_.assign(xcb_get_image_data(r.get()), xcb_get_image_data(r.get()) + bytes);
        return true;
    }

    CaptureArea area_;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    bool useShm_ = false;
    bool useComposite_ = false;
    xcb_pixmap_t pixmap_ = 0;
    int pixmapW_ = 0, pixmapH_ = 0;
    void* shmAddr_ = nullptr;
    std::size_t shmBytes_ = 0;
    xcb_shm_seg_t seg_ = 0;
    std::vector<std::uint8_t> plain_;
};

}  // namespace

// The grabber, callbacks and period are set before the thread starts and then used by it alone;
// the mutex guards `stopping`.
struct WindowReader::Impl {
    Grabber grabber;
    PictureFn onPicture;
    FailureFn onFailure;
    std::chrono::nanoseconds period{};
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;

    // Capture thread.
    void run()
    {
        auto next = std::chrono::steady_clock::now();
        for (;;) {
            {
                std::unique_lock lock(mutex);
                if (wake.wait_until(lock, next, [&] { return stopping; }))
                    return;
            }
            // Counted from the last deadline, not from the end of the work, so a 10 ms grab at 25
            // pictures a second still leaves them 40 ms apart.
            next += period;
            const auto now = std::chrono::steady_clock::now();
            if (next < now)
                next = now;  // late: no burst to catch up
            const std::uint8_t* pixels = nullptr;
            int w = 0, h = 0;
            if (grabber.grab(&pixels, &w, &h)) {
                onPicture(pixels, w, h, w * 4);
                continue;
            }
            // Asked first: on a broken connection the window query fails too and would report the
            // window as gone.
            if (grabber.broken()) {
                onFailure("The X display closed the connection");
                return;
            }
            if (grabber.isWindow() && !grabber.windowExists()) {
                onFailure(kWindowGone);
                return;
            }
        }
    }
};

WindowReader::WindowReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<WindowReader> WindowReader::start(const CaptureArea& area, double fps, PictureFn onPicture,
                                                  FailureFn onFailure, std::string* error)
{
    auto impl = std::make_unique<Impl>();
    std::string reason;
    if (!impl->grabber.open(area, &reason)) {
        if (error)
            *error = reason;
        return nullptr;
    }
    impl->onPicture = std::move(onPicture);
    impl->onFailure = std::move(onFailure);
    // 25 gives 40,000,000 ns; zero, negative, above 240 or not a number falls back to 30.
    impl->period = std::chrono::nanoseconds(std::int64_t(1e9 / (fps > 0 && fps <= 240 ? fps : 30.0)));
    Impl* raw = impl.get();
    // The raw pointer stays good: moving the unique_ptr leaves Impl where it is, and the
    // destructor joins before Impl is freed.
    impl->thread = std::thread([raw] { raw->run(); });
    return std::unique_ptr<WindowReader>(new WindowReader(std::move(impl)));
}

// Must not run on the capture thread, so not from a callback: a thread cannot join itself.
WindowReader::~WindowReader()
{
    {
        // Set under the mutex so that the thread cannot check the flag, miss the notice and sleep
        // on to its next deadline.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    if (impl_->thread.joinable())
        impl_->thread.join();
}

}  // namespace kvn::x11
