#pragma once
// The compositor's drawing: one render plan a frame drawn into the mix,
// preview and view targets of the production, with every target, upload
// slot, delay ring, temporary and file texture that takes. Only render/,
// its tests and its benchmarks use it; everything else goes through
// kvn::Compositor.
//
// The renderer runs on the thread that owns the GPU device (the render
// thread, or the GUI thread while there is none). Only the operations said
// to be for any thread may be called elsewhere.
#include "render/blit_params.h"
#include "render/delay_rings.h"
#include "render/gpu.h"
#include "render/picture_drops.h"
#include "render/placement.h"
#include "render/render_plan.h"
#include "render/target.h"
#include "render/transform.h"
#include "render/view_kind.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QImage;

namespace kvn {

class CaptureSet;
class RenderClock;

// What the yuv program writes into a plane of a capture.
enum class YuvPlane : int {
    Luma = 0,          // NV12 luma (R8)
    Chroma = 1,        // NV12 interleaved Cb, Cr at half size (RG8)
    Uyvy = 2,          // packed 4:2:2, one texel for two pixels
    Bgrx = 3,          // B, G, R, 255
    Bgra = 4,          // B, G, R, A, premultiplied
    BgraStraight = 5,  // B, G, R, A, straight alpha
};

// How the frame being drawn is paced: by the frame clock, or by a picture
// of the genlock input (every input then shows the picture that came with it).
enum class FramePacing { Clock, Genlock };

class FrameRenderer {
public:
    using Target = CompositorTarget;

    // The GPU side of one input's pictures.
    struct UploadSlot {
        GpuTex* planes[3] = {nullptr, nullptr, nullptr};
        Target converted;
        std::uint64_t counter = 0;
        int format = -1;
        bool premultiplied = false;
        bool convertRange = true;
        bool hardware = false; // the planes are views of a hardware picture
        std::uint64_t conversions = 0; // pictures converted into `converted` so far

        UploadSlot() = default;
        UploadSlot(const UploadSlot&) = delete;
        UploadSlot& operator=(const UploadSlot&) = delete;
        ~UploadSlot();
    };

    FrameRenderer();
    explicit FrameRenderer(RenderClock& clock);
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;
    ~FrameRenderer();

    // --- Life cycle ---

    // The fixed targets at the production size.
    void createTargets();
    // A new production size: every target, ring and cache sized by it is made
    // again, then the device finishes its work. The same size changes nothing.
    void applyOutputSize(int width, int height);
    // Forgets an input's targets, rings, pictures and upload slot.
    void disposeInput(const std::string& key);
    bool holdsUpload(const std::string& key) const { return uploads_.count(key) != 0; }

    // --- One frame ---

    // Adopts the plan's frame settings, takes the feeds' newest pictures,
    // draws the mixes, the preview and the views the plan watches, records
    // the captures due, refreshes the output and preview copies and submits
    // the frame to the device.
    void renderPlan(const RenderPlan& plan, FramePacing pacing, CaptureSet& captures);
    std::int64_t currentFrame() const { return currentFrame_; }
    // The frame just rendered drew nothing: plan, settings and pictures were
    // those of the last drawn frame, whose pictures stand.
    bool frameUnchanged() const { return unchanged_; }
    // Changes whenever a drawn frame may have changed a picture; unchanged frames keep it.
    std::uint64_t contentGeneration() const { return contentGeneration_; }
    // Drops everything kept from earlier frames: the next frame draws every picture anew.
    void forgetDrawn();
    double frameRate() const { return frameRate_; }
    // Pictures the inputs delivered but the last frame never showed.
    std::int64_t frameDrops() const { return frameDrops_; }

    // Any thread.
    double lastRenderMs() const { return lastRenderMs_.load(); }
    void stallNextFrame(int ms) { testStall_.store(ms); }
    // The target is released once frame `after` is rendered (a frame in flight may still draw it).
    void retire(Target&& target, std::int64_t after);
    PictureDrops& drops() { return drops_; }

    // --- Views (drawn at most once a frame) ---

    GpuTex* inputView(const std::string& key, int depth = 0);
    GpuTex* inputCleanView(const std::string& key);
    GpuTex* inputSourceView(const std::string& key);
    GpuTex* inputViewExcluding(const std::string& key, const std::set<std::string>& excluded);
    GpuTex* renderView(const ViewKind& view);
    // What the view holds now, drawing nothing.
    GpuTex* renderedView(const ViewKind& view);
    // The transparent 4 x 4 texture drawn where there is no picture.
    GpuTex* emptyTexture() const { return empty_.texture; }
    Target& tempTarget();
    // The size an input's picture of w x h takes on the production canvas.
    std::array<int, 2> fitSize(int width, int height, PictureAspect aspect) const;

    // --- Mixes and transitions ---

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

    // --- Multiview ---

    // The tiles of the request into the target (cleared first): pictures,
    // meters, then the label picture, drawn again on the CPU only when its
    // signature changed. `number` 0 or 1 keeps a label picture each.
    void drawMultiview(const MultiviewOverlay& request, Target& target, int number);
    // Label pictures drawn so far.
    // Any thread.
    std::uint64_t multiviewLabelDraws() const { return labelDraws_.load(); }

    // --- Layers, picture processing and effects ---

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

    // --- Drawing primitives ---

    // Draw into the current pass: replacing its pixels, or over them when params.blend is set.
    void blit(GpuTex* texture, const Transform& transform, const BlitParams& params,
              const std::optional<GpuRect>& scissor = std::nullopt);
    // Blit with the default parameters, premultiplied over the pass content.
    void blitOver(GpuTex* texture, const Transform& transform);
    // A replace-blit of the whole texture over a width x height pass, top row at the bottom
    // (so that bytes read back start with the picture's top row).
    void blitFlipped(GpuTex* texture, int width, int height, bool swapRB);
    // The view drawn into one plane of a capture of width x height by the yuv
    // program, flipped so that bytes read back start with the top row.
    void drawPlane(const Target& plane, GpuTex* source, YuvPlane mode, int width, int height);
    // The pixel rectangle (x, y, w, h) of a cw x ch canvas, origin bottom-left,
    // y up, as a transform of the unit square to clip space. A canvas size
    // of 0 or below means the production size.
    Transform pixelTransform(double x, double y, double w, double h, double cw, double ch) const;
    // The input's picture as premultiplied RGBA with its bottom line at v = 0,
    // uploaded and converted only when it changed; none without a usable
    // picture.
    GpuTex* uploadPicture(const std::string& key, const FeedSnapshot& entry, bool premultiplied);

    // --- Read-backs (they wait for the device) ---

    // The view stretched to width x height, premultiplied RGBA, top row first;
    // opaque black where nothing could be read.
    void readView(const ViewKind& view, QImage& image);
    // The n-th newest picture of a VideoDelay input's ring; null when there is none.
    QImage delayFrame(const std::string& key, int n);
    int delayFrameCount(const std::string& key) const;

    int productionWidth = 1920;
    int productionHeight = 1080;
    bool convertYuvRange = true; // the performance setting, from the frame state

private:
    // What an input's view was drawn from: its settings, its picture and the
    // views it shows of other inputs. A view drawn from the same is kept.
    struct ViewSignature {
        bool valid = false;  // false: the view is drawn every frame
        InputState input;
        const void* picture = nullptr;
        std::uint64_t counter = 0;
        bool stale = false;
        std::uint64_t settings = 0;
        std::vector<std::uint64_t> shown;  // stamps of the views of other inputs it shows
        bool operator==(const ViewSignature&) const = default;
    };
    struct ViewSlot {
        Target target;
        GpuTex* delayed = nullptr;  // the frame-delayed picture of this frame, when delayed
        ViewSignature kept;         // what the target holds
        std::uint64_t generation = 0; // raised whenever the target is drawn
    };
    // The picture a frame shows of an input with a running source.
    struct PictureId {
        std::string key;
        const void* feed = nullptr;
        const void* picture = nullptr;
        std::uint64_t counter = 0;
        bool paused = false;
        bool operator==(const PictureId&) const = default;
    };
    struct DrawnFrame {
        bool valid = false;
        bool redrawNext = false;  // the next frame differs even from the same plan (a field shown again)
        RenderPlan plan;          // with the frame state it was drawn from
        std::vector<PictureId> pictures;
        int width = 0;
        int height = 0;
    };
    struct Retired {
        std::int64_t frame = 0;  // released once this frame is rendered
        Target target;
    };
    struct Sized {
        GpuTex* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    struct ChangeStamp {
        std::uint64_t counter = 0;  // the feed counter seen last
        std::int64_t frame = 0;     // the frame in which it changed
    };
    struct MultiviewLabels {
        std::string signature;
        GpuTex* texture = nullptr;
        int width = 0, height = 0;
    };
    struct LutEntry {
        GpuTex* texture = nullptr;  // none: the file cannot be used
        std::int32_t size = 0;
    };

    void releaseRetired();
    void refreshFeeds(FramePacing pacing);
    // Frames that need not be drawn (frame_reuse.cpp).
    std::vector<PictureId> shownPictures() const;
    bool sameAsDrawn(const RenderPlan& plan) const;
    void rememberDrawn(const RenderPlan& plan);
    void drawFrame(const RenderPlan& plan);
    // The input's converted picture when its view would be that picture
    // stretched over the canvas and nothing more; none otherwise.
    GpuTex* pictureAsView(const InputState& input, const std::string& key);
    ViewSignature signatureOf(const InputState& input, const std::string& key, int depth);
    // Changes whenever what inputView(key) gives changes; 0 when it changes every frame.
    std::uint64_t viewStamp(const std::string& key);
    // Refreshes the output and preview copies from the previous frame's pictures when an input shows them.
    void refreshCopies();
    bool plainPicture(const InputState& input, int pictureHeight, bool stale) const;
    const FeedSnapshot* pictureFor(const std::string& key) const;
    // What an input's view is drawn from.
    struct InputParts {
        GpuTex* base = nullptr;  // its picture, converted
        int pw = 0;              // the picture's size
        int ph = 0;
        bool stale = false;
        bool productionSized = true;
        GpuTex* underlay = nullptr;
        GpuTex* keyFill = nullptr;
        bool flatten = false;
        std::array<int, 2> size{};  // the picture fitted to the canvas
    };
    InputParts partsOf(const InputState& input, const std::string& key, int depth);
    void drawInput(Target& target, const InputState& input, const std::string& key, int depth,
                   const std::set<std::string>* excluded);
    // The mix's programme drawn straight over opaque black into the target
    // when its view would be drawn for it alone; false when the mix takes its view.
    bool drawnInPlace(Target& target, const std::string& key);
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
    GpuTex* frameDelay(const std::string& key, GpuTex* view, int frames);
    Sized videoDelay(const InputState& input, const std::string& key);
    // Clears the target to opaque black and blits the picture (when there is one) over it.
    void drawOnBlack(Target& target, GpuTex* picture);
    // Fills the image's rows with the texture's bytes when enough arrive (waits for the GPU).
    static void readBackInto(GpuTex* texture, QImage& image);
    void trace(const char* label, std::int64_t start);

    RenderClock& clock_;

    // Frame settings adopted from every rendered plan.
    double frameRate_ = 29.97;
    PictureAspect aspect_ = PictureAspect::Widescreen;
    DeinterlaceMode deintCamera_ = DeinterlaceMode::MotionAdaptive;
    DeinterlaceMode deintVideo_ = DeinterlaceMode::MotionAdaptive;
    std::int64_t currentFrame_ = 0;
    std::int64_t drawFrame_ = 0;  // the frame whose drawing the targets hold: stamps compare with it
    bool unchanged_ = false;
    bool drawFailing_ = false;
    bool programmeInPlace_ = false;  // while the main mix draws: its programme's view is wanted by nothing else  // the device reported a failed frame and none has drawn well since
    mutable bool settling_ = false; // this frame showed a field that the next frame shows the other of
    std::uint64_t contentGeneration_ = 0;
    std::uint64_t settingsGeneration_ = 1;  // raised when the frame settings change
    DrawnFrame drawn_;
    std::int64_t frameDrops_ = 0;
    std::int64_t renderStart_ = 0;
    std::atomic<double> lastRenderMs_{0};
    std::atomic<int> testStall_{0};

    PictureDrops drops_;
    std::map<std::string, UploadSlot> uploads_;

    // Targets released once no frame in flight can use them (any thread adds).
    std::mutex retiredMutex_;
    std::vector<Retired> retired_;

    std::shared_ptr<const FrameState> frameState_;
    MixPlan mainMix_;
    Target output_, preview_, outputCopy_, previewCopy_, multiview1_, multiview2_, empty_;
    std::map<std::string, Target> mixOutputs_;
    std::map<std::string, Target> mixPreviews_;
    std::map<std::string, ViewSlot> inputViews_;
    std::map<std::string, GpuTex*> directViews_;  // inputs shown as their converted picture
    std::map<std::string, Target> cleanViews_;
    std::map<std::string, Target> sourceViews_;
    std::map<std::string, FrameDelayRing> frameDelays_;
    std::map<std::string, VideoDelayRing> videoDelays_;
    std::map<std::string, Target> levelsViews_;
    std::map<std::uint32_t, Target> subsetViews_;
    std::deque<Target> temps_;  // a deque: a temporary in use keeps its place while more are added
    std::size_t tempCursor_ = 0;
    std::set<std::string> drawing_;  // inputs being drawn: a view of one of them is a cycle
    std::map<std::string, FeedSnapshot> renderTimePictures_;
    std::vector<PictureDrops::Note> dropNotes_;
    std::map<std::string, ChangeStamp> changeStamps_;
    std::map<std::string, LutEntry> lutCache_;
    std::map<std::string, GpuTex*> maskCache_;  // none: the file cannot be used
    std::array<MultiviewLabels, 2> multiviewLabels_;
    std::atomic<std::uint64_t> labelDraws_{0};
};

// The parameters of a blit over the pass at a placement: its uv rectangle and drawn size.
BlitParams blitAt(const Placement& at);

// The quad of a transform with a uv rectangle and a tilt.
GpuQuad quadOf(const Transform& transform, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, float rotX = 0,
               float rotY = 0);

}  // namespace kvn
