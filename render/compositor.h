#pragma once
// The compositor renders every frame of the production on the GPU device:
// the engine hands it one render plan per tick, a render thread (or, without
// one, the submitting thread) draws the plan, records the captures that
// consumers poll, runs the frame hooks of the outputs and keeps per-frame
// statistics. Other threads reach the GPU only through runSync.
#include "render/blit_params.h"
#include "render/capture_buffer.h"
#include "render/capture_format.h"
#include "render/delay_rings.h"
#include "render/frame_stats.h"
#include "render/gpu.h"
#include "render/placement.h"
#include "render/render_plan.h"
#include "render/target.h"
#include "render/transform.h"
#include "render/view_kind.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

class QImage;
class QThread;

namespace kvn {

class RenderClock;

class Compositor {
public:
    using Target = CompositorTarget;
    using PictureEntry = FeedSnapshot;
    using FrameRecord = kvn::FrameRecord;
    using Capture = kvn::Capture;
    using CaptureBuf = kvn::CaptureBuf;
    // Which engine view an input shows beneath its own picture.
    using InputViewHook = std::function<std::optional<ViewKind>(const InputState&)>;
    // Render thread, after every frame: the frame number and the frame rate.
    using FrameHook = std::function<void(std::int64_t frame, double frameRate)>;
    using PixelSink = std::function<void(std::vector<std::uint8_t>& pixels, int age)>;
    using SurfaceSink = std::function<void(std::shared_ptr<void> surface, int age)>;

    // The GPU side of one input's pictures.
    struct UploadSlot {
        GpuTex* planes[3] = {nullptr, nullptr, nullptr};
        Target converted;
        std::uint64_t counter = 0;
        int format = -1;
        bool premultiplied = false;
        bool convertRange = true;
        bool hardware = false; // the planes are views of a hardware picture

        UploadSlot() = default;
        UploadSlot(const UploadSlot&) = delete;
        UploadSlot& operator=(const UploadSlot&) = delete;
        ~UploadSlot();
    };

    // Pictures of one input that arrived but were never shown.
    struct InputDrops {
        std::weak_ptr<FrameFeed> feed;  // the feed seen last
        bool counted = false;           // a feed was seen at all
        std::uint64_t lastCounter = 0;  // counter of the picture used last; 0 none
        std::uint64_t skipped = 0;
        std::int64_t backlog = 0;       // 0..1
        std::uint64_t excess = 0;       // part of skipped explained by a source running ahead
    };

    Compositor();
    explicit Compositor(RenderClock& clock);
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;
    ~Compositor();

    // --- Life cycle and hand-over (GUI thread unless said otherwise) ---

    // Prepares the fixed targets on the process's GPU device; false with "No GPU device" without one.
    bool init(std::string* error = nullptr);
    // Whether the engine runs a render thread: when the device asks for one
    // or KVN_RENDER_THREAD is not exactly "0".
    static bool renderThreadWanted(const Gpu& gpu);
    void startRenderThread();
    // Ends and joins the render thread; tasks still queued run here afterwards.
    void stopRenderThread();
    bool renderThreadRunning() const;
    // Takes the plan over: with a render thread it replaces any plan still
    // waiting; without one it is rendered here, hooks and statistics included.
    void submit(RenderPlan plan);
    void setGenlock(bool on);
    bool genlockMode() const { return genlockMode_.load(); }
    // Any thread: a picture of the genlock input arrived.
    void genlockPicture();
    // Milliseconds since the last frame paced by a genlock picture; 1e9 when none.
    double msSinceGenlockPicture();
    // Changes the production size (waits for the render thread); sizes of 0 or below are refused.
    void setOutputSize(int width, int height);
    int requestedWidth() const { return requestedWidth_.load(); }
    int requestedHeight() const { return requestedHeight_.load(); }
    // Releases every GPU resource of an input (waits for the render thread).
    void disposeInput(const std::string& key);
    // Any thread: runs fn on the render thread and returns once it ran; runs
    // it at once without a render thread or on the render thread itself.
    void runSync(const std::function<void()>& fn);
    // Test harness: the next frame takes this much longer.
    void stallRender(int ms) { testStall_.store(ms); }

    // Installed once by the module that needs it; the engine asks it for every input.
    InputViewHook inputViewHook;

    // --- Captures, read-backs and frame hooks (any thread unless said otherwise) ---

    void addFrameHook(FrameHook hook);
    // The newest read-back of the capture, at most 6 frames old.
    bool pollCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     std::vector<std::uint8_t>& pixels, int* age = nullptr);
    // Every read-back at most 6 frames old (relative to `frame`, or the current frame when negative), oldest first.
    int drainCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     const PixelSink& sink, std::int64_t frame = -1);
    // A picture of the current frame when one comes within 40 ms.
    bool grabCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     std::vector<std::uint8_t>& pixels);
    // GPU frames for hardware encoders; -1 when the device makes no capture surfaces.
    int takeCaptures(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     const SurfaceSink& sink, std::int64_t frame = -1);
    void dropCapture(const std::string& name);
    static std::uint32_t captureFourcc(CaptureFormat format);
    // The view at the production size or at width x height (stretched),
    // premultiplied RGBA; waits for the render thread. Opaque black where
    // nothing could be read.
    QImage readImage(const ViewKind& view);
    QImage readSmall(const ViewKind& view, int width, int height);
    // The n-th newest picture of a VideoDelay input's ring; null when there is none.
    QImage delayFrame(const std::string& key, int n);
    int delayFrameCount(const std::string& key);

    // --- Statistics (any thread) ---

    const FrameStats& frameStats() const { return stats_; }
    std::int64_t frameCounter() const { return frameCounter_.load(); }  // the last frame number handed out
    std::int64_t flywheelFrames() const { return flywheelFrames_.load(); }
    double lastRenderMs() const { return lastRenderMs_.load(); }
    std::int64_t droppedFrames(const std::string& key);
    std::int64_t timingDrops(const std::string& key);
    void resetInputStats();

    // --- Frame rendering (render thread) ---

    void renderPlan(const RenderPlan& plan);
    GpuTex* inputView(const std::string& key, int depth = 0);
    GpuTex* inputCleanView(const std::string& key);
    GpuTex* inputSourceView(const std::string& key);
    GpuTex* inputViewExcluding(const std::string& key, const std::set<std::string>& excluded);
    GpuTex* renderView(const ViewKind& view);
    // What the view holds now, drawing nothing.
    GpuTex* renderedView(const ViewKind& view);
    Target& tempTarget();
    // The size an input's picture of w x h takes on the production canvas.
    std::array<int, 2> fitSize(int width, int height, const std::string& aspect) const;
    // Flywheel frames: running transitions moved on by the time that passed
    // (those moved by hand, rate 0, stay).
    static void advanceTransitions(RenderPlan& plan, double elapsedMs);
    // The mix into the target: the programme picture or the running
    // transition over opaque black, the overlays (only the channels set in
    // `channels`, 0..15, when given), a stinger above them and the fade to black.
    void drawMix(Target& target, const MixPlan& mix, std::optional<std::uint32_t> channels = std::nullopt);
    // Clears the target and draws the transition program from a to b over the whole canvas.
    void shaderTransition(Target& target, GpuTex* a, GpuTex* b, int effect, double t);
    // The Merge morph: the parts (an input and its layers) the two inputs
    // share move from their place in a to their place in b.
    void mergeTransition(Target& target, const std::string& a, const std::string& b, double t, bool mergeOnTop);
    // A quad of one premultiplied-over colour (alpha in colour[3]) into the current pass.
    void drawFill(const Transform& transform, const std::array<float, 4>& colour);

    // --- Layers, picture processing and effects (render thread) ---

    // A picture of pw x ph placed on the production canvas by a position
    // (its crop edges only when `crop` is set).
    Placement placement(const Position& position, double pw, double ph, bool crop) const;
    // The picture through the input's processing, over the current pass at
    // the placement (whose uv rectangle is the crop). `keyFill` may be none;
    // `stale`: the picture was shown in an earlier frame already.
    void drawProcessed(GpuTex* picture, const InputState& input, const Placement& placement, GpuTex* keyFill, int pw,
                       int ph, bool stale);
    // Rewrites the target with one effect ("GaussianBlur", "LUT",
    // "AlphaMask"), limited to the area when it is a part of the picture.
    void applyEffect(Target& target, const std::string& type, double strength, const std::string& file,
                     const EffectCrop* area);
    // The 3D table of a ".cube" file as an n*n x n texture (size = n); none
    // when it cannot be used. Each path is read once; failures are remembered.
    GpuTex* lutTexture(const std::string& path, std::int32_t& size);
    // An image file as an RGBA texture, bottom line first; read once a path.
    GpuTex* maskTexture(const std::string& path);

    // --- Drawing primitives (render thread) ---

    // Draw into the current pass: replacing its pixels, or over them when params.blend is set.
    void blit(GpuTex* texture, const Transform& transform, const BlitParams& params,
              const std::optional<GpuRect>& scissor = std::nullopt);
    // Blit with the default parameters, premultiplied over the pass content.
    void blitOver(GpuTex* texture, const Transform& transform);
    // The pixel rectangle (x, y, w, h) of a cw x ch canvas, origin bottom-left,
    // y up, as a transform of the unit square to clip space. A canvas size
    // of 0 or below means the production size.
    Transform pixelTransform(double x, double y, double w, double h, double cw, double ch) const;
    // The input's picture as premultiplied RGBA with its bottom line at v = 0,
    // uploaded and converted only when it changed; none without a usable
    // picture.
    GpuTex* uploadPicture(const std::string& key, const PictureEntry& entry, bool premultiplied);

    int productionWidth = 1920;
    int productionHeight = 1080;
    bool convertYuvRange = true; // the performance setting, from the frame state
    std::map<std::string, UploadSlot> uploads;

private:
    struct ViewSlot {
        Target target;
        GpuTex* delayed = nullptr;  // the frame-delayed picture of this frame, when delayed
    };
    struct Retired {
        std::int64_t frame = 0;  // released once this frame is rendered
        Target target;
    };
    struct DropNote {
        const FrameFeed* feed = nullptr;
        std::int64_t dropped = 0;
    };
    struct Sized {
        GpuTex* texture = nullptr;
        int width = 0;
        int height = 0;
    };

    // Render thread.
    void renderThreadMain(QThread* caller, std::promise<QThread*>* threadOut, std::future<int> go);
    void renderLoop();
    void advancePlan(RenderPlan& plan, double elapsedMs);
    std::shared_ptr<const FrameState> refreshedState(const FrameState& state);
    void finishFrame(const RenderPlan& plan, std::int64_t start, std::uint8_t flags, float pictureWait);
    void recordFrameStats(std::int64_t t, std::int64_t renderEnd, std::int64_t hooksEnd, std::int64_t submitTime,
                          std::uint8_t flags, float pictureWait);
    void runFrameHooks();
    void applyOutputSize(int width, int height);
    void createTargets();
    void releaseRetired();
    void refreshFeeds();
    std::int64_t countRendererDrops();
    const PictureEntry* pictureFor(const std::string& key) const;
    void drawInput(Target& target, const InputState& input, const std::string& key, int depth,
                   const std::set<std::string>* excluded);
    // The input's layers over the target's content.
    void drawLayers(Target& target, const InputState& input, int depth, const std::set<std::string>* excluded);
    void applyEffects(Target& target, const InputState& input);
    // Whether the input's picture was shown in an earlier frame already.
    bool pictureStale(const std::string& key, std::uint64_t counter);
    // The deinterlacing the process program applies to the input's picture.
    int deinterlaceMode(const InputState& input, int pictureHeight, bool stale) const;
    // Reveals b through the matte into the destination's content.
    void matteReveal(Target& destination, GpuTex* b, GpuTex* matte, MatteMode mode);
    void drawOverlay(Target& target, const OverlayLayer& overlay);
    // The input drawn once a frame as the copy makes it (clean and source views).
    GpuTex* drawnCopy(const std::string& key, std::map<std::string, Target>& views,
                      InputState (*copyOf)(const InputState&));
    // A replace-blit of the whole texture over a width x height pass, top row at the bottom
    // (so that bytes read back start with the picture's top row).
    void blitFlipped(GpuTex* texture, int width, int height, bool swapRB);
    GpuTex* frameDelay(const std::string& key, GpuTex* view, int frames);
    Sized videoDelay(const InputState& input, const std::string& key);
    // Clears the target to opaque black and blits the picture (when there is one) over it.
    void drawOnBlack(Target& target, GpuTex* picture);
    void recordCaptures();
    void recordCapture(Capture& capture);
    void drawPlane(const Target& plane, GpuTex* source, int mode, int width, int height);
    Capture& updateCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                           bool gpuMode);
    bool pollLocked(Capture& capture, std::int64_t reference, std::vector<std::uint8_t>& pixels, int* age);
    QImage readNow(const ViewKind& view, int width, int height);
    // Fills the image's rows with the texture's bytes when enough arrive (waits for the GPU).
    static void readBackInto(GpuTex* texture, QImage& image);
    void trace(const char* label, std::int64_t start);

    RenderClock& clock_;

    // Frame settings adopted from every rendered plan.
    double frameRate_ = 29.97;
    std::string aspect_ = "Widescreen";
    std::string deintCamera_ = "Motion Adaptive";
    std::string deintVideo_ = "Motion Adaptive";

    std::atomic<int> requestedWidth_{1920};
    std::atomic<int> requestedHeight_{1080};
    std::atomic<std::int64_t> frameCounter_{0};
    std::int64_t currentFrame_ = 0;
    std::atomic<double> lastRenderMs_{0};
    std::atomic<int> testStall_{0};

    // The hand-over, guarded by planMutex_.
    mutable std::mutex planMutex_;
    std::condition_variable wake_;
    bool running_ = false;
    bool stop_ = false;
    std::optional<RenderPlan> pendingPlan_;
    std::vector<std::function<void()>> tasks_;
    bool genlockPicturePending_ = false;
    std::array<std::int64_t, 8> genlockTimes_{};
    std::int64_t genlockCount_ = 0;
    std::thread thread_;
    std::atomic<std::thread::id> renderThreadId_{};

    // Pacing, render thread only.
    std::optional<RenderPlan> lastPlan_;
    std::int64_t nextDue_ = 0;
    std::int64_t lastFrameTime_ = 0;
    double tokens_ = 0;
    std::int64_t tokenTime_ = 0;
    bool previousGenlockActive_ = false;
    bool genlockFrame_ = false;  // renderPlan draws a new plan under active genlock
    std::size_t lastTaskCount_ = 0;
    double lastTaskMs_ = 0;
    double lastHooksMs_ = 0;
    std::atomic<bool> genlockMode_{false};
    std::atomic<std::int64_t> lastGenlockFrame_{0};
    std::atomic<std::int64_t> flywheelFrames_{0};

    // Statistics.
    FrameStats stats_;
    std::mutex statsMutex_;
    std::map<std::string, InputDrops> inputDrops_;
    std::int64_t frameDrops_ = 0;

    // Hooks and captures.
    std::mutex hookMutex_;
    std::vector<FrameHook> hooks_;
    std::mutex captureMutex_;
    std::map<std::string, Capture> captures_;

    // Targets released once no frame in flight can use them.
    std::mutex monitorMutex_;
    std::vector<Retired> retired_;

    // Frame rendering, render thread only.
    std::shared_ptr<const FrameState> frameState_;
    MixPlan mainMix_;
    Target output_, preview_, outputCopy_, previewCopy_, multiview1_, multiview2_, empty_;
    std::map<std::string, Target> mixOutputs_;
    std::map<std::string, Target> mixPreviews_;
    std::map<std::string, ViewSlot> inputViews_;
    std::map<std::string, Target> cleanViews_;
    std::map<std::string, Target> sourceViews_;
    std::map<std::string, FrameDelayRing> frameDelays_;
    std::map<std::string, VideoDelayRing> videoDelays_;
    std::map<std::string, Target> levelsViews_;
    std::map<std::uint32_t, Target> subsetViews_;
    std::deque<Target> temps_;  // a deque: a temporary in use keeps its place while more are added
    std::size_t tempCursor_ = 0;
    std::set<std::string> drawing_;  // inputs being drawn: a view of one of them is a cycle
    std::map<std::string, PictureEntry> renderTimePictures_;
    std::vector<DropNote> dropNotes_;
    std::int64_t renderStart_ = 0;

    struct ChangeStamp {
        std::uint64_t counter = 0;  // the feed counter seen last
        std::int64_t frame = 0;     // the frame in which it changed
    };
    std::map<std::string, ChangeStamp> changeStamps_;
    struct LutEntry {
        GpuTex* texture = nullptr;  // none: the file cannot be used
        std::int32_t size = 0;
    };
    std::map<std::string, LutEntry> lutCache_;
    std::map<std::string, GpuTex*> maskCache_;  // none: the file cannot be used
};

// The parameters of a blit over the pass at a placement: its uv rectangle and drawn size.
BlitParams blitAt(const Placement& at);

// The quad of a transform with a uv rectangle and a tilt.
GpuQuad quadOf(const Transform& transform, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, float rotX = 0,
               float rotY = 0);

}  // namespace kvn
