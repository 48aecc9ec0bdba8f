#pragma once
// The input views' state: the view targets with what each was drawn from,
// the inputs shown as their converted picture, the clean and source views,
// the delay rings and the inputs being drawn. Only input_views.cpp,
// input_draw.cpp and video_delay.cpp include this.
#include "render/delay_rings.h"
#include "render/input_pictures.h"
#include "render/input_views.h"
#include "render/render_plan.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace kvn {

struct InputViews::Impl {
    using Target = CompositorTarget;

    // What an input's view was drawn from: its settings, its picture and the
    // views it shows of other inputs. A view drawn from the same is kept.
    struct Signature {
        bool valid = false;  // false: the view is drawn every frame
        InputState input;
        const void* picture = nullptr;
        std::uint64_t counter = 0;
        bool stale = false;
        std::uint64_t settings = 0;
        std::vector<std::uint64_t> shown;  // stamps of the views of other inputs it shows
        std::uint64_t effectFiles = 0;     // InputEffects::filesGeneration: a file read since draws anew
        bool operator==(const Signature&) const = default;
    };
    struct Slot {
        Target target;
        GpuTex* delayed = nullptr;      // the frame-delayed picture of this frame, when delayed
        Signature kept;                 // what the target holds
        std::uint64_t generation = 0;   // raised whenever the target is drawn
    };
    struct ChangeStamp {
        std::uint64_t counter = 0;  // the feed counter seen last
        std::int64_t frame = 0;     // the frame in which it changed
    };
    // What an input's view is drawn from.
    struct Parts {
        GpuTex* base = nullptr;  // its picture, converted
        int pw = 0;              // the picture's own size (its conversion may be smaller)
        int ph = 0;
        bool stale = false;
        bool productionSized = true;
        GpuTex* underlay = nullptr;
        GpuTex* keyFill = nullptr;
        bool flatten = false;
        std::array<int, 2> size{};  // the picture fitted to the canvas
    };

    Impl(const FrameContext& frame, Canvas& canvas, InputPictures& pictures, InputEffects& effects,
         FrameTargets& targets);

    // input_views.cpp
    // The view of an input shown as its converted picture is that picture converted for `drawn`.
    GpuTex* view(const std::string& key, int depth, DrawnSize drawn = kPictureSize);
    // The input's converted picture (for drawing at `drawn`) when its view
    // would be that picture stretched over the canvas and nothing more; none otherwise.
    GpuTex* pictureAsView(const InputState& input, const std::string& key, DrawnSize drawn = kPictureSize);
    // The input's picture when its view would be that picture stretched over
    // the canvas and nothing more; none otherwise. Uploads nothing.
    const FeedSnapshot* plainPicture(const InputState& input, const std::string& key);
    Signature signatureOf(const InputState& input, const std::string& key, int depth);
    // Changes whenever what view(key) gives changes; 0 when it changes every frame.
    std::uint64_t viewStamp(const std::string& key);
    // The input drawn once a frame as the copy makes it (clean and source views).
    GpuTex* drawnCopy(const std::string& key, std::map<std::string, Target>& views,
                      InputState (*copyOf)(const InputState&));
    GpuTex* viewExcluding(const std::string& key, const std::set<std::string>& excluded);
    // The view `frames` frames back; none (shown undelayed) for an input
    // without pictures or past the show's budget for delays.
    GpuTex* frameDelay(const InputState& input, GpuTex* view, int frames);
    // The size the input's delayed pictures are kept at; {0, 0}: it has none.
    DelaySize delaySize(const InputState& input) const;
    // Whether the input's picture was shown in an earlier frame already.
    bool pictureStale(const std::string& key, std::uint64_t counter);
    // The size an input's picture of w x h takes on the production canvas.
    std::array<int, 2> fitSize(int width, int height, PictureAspect aspect) const;

    // input_draw.cpp
    // What the input's view is drawn from, its picture converted for a drawing into the target.
    Parts partsOf(const InputState& input, const std::string& key, int depth, const Target& target);
    // The size the input's picture (of parts' pw x ph, fitted to parts' size)
    // is drawn at into the target by its main position.
    DrawnSize drawnSize(const InputState& input, const Parts& parts, const Target& target) const;
    void drawInput(Target& target, const InputState& input, const std::string& key, int depth,
                   const std::set<std::string>* excluded);
    bool drawInPlace(Target& target, const std::string& key);
    bool drawOverInPlace(Target& target, const std::string& key, float opacity);
    bool drawInto(Target& target, const std::string& key);
    // Whether the input is its picture and layers and nothing drawn over its whole view.
    bool drawableInPlace(const InputState& input);
    // The input's layers over the target's content.
    void drawLayers(Target& target, const InputState& input, int depth, const std::set<std::string>* excluded);

    // video_delay.cpp: the ring's picture of this frame.
    GpuTex* videoDelay(const InputState& input, const std::string& key);

    const FrameContext& frame;
    Canvas& canvas;
    InputPictures& pictures;
    InputEffects& effects;
    FrameTargets& targets;

    std::map<std::string, Slot> views;
    std::set<std::string> direct;  // inputs shown as their converted picture
    std::map<std::string, Target> cleanViews;
    std::map<std::string, Target> sourceViews;
    std::map<std::string, FrameDelayRing> frameDelays;
    std::map<std::string, VideoDelayRing> videoDelays;
    std::set<std::string> drawing;  // inputs being drawn: a view of one of them is a cycle
    std::map<std::string, ChangeStamp> changeStamps;
    // What each input's view showed when a monitor last asked, and its number.
    struct Shown {
        Signature signature;
        std::uint64_t stamp = 0;
    };
    std::map<std::string, Shown> shown;
    std::uint64_t nextShown = 0;
};

}  // namespace kvn
