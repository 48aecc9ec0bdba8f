#pragma once
// The frame being drawn, as every part of the renderer reads it: its number,
// the snapshot of the inputs with the pictures the render thread took from
// their feeds, the frame settings, and whether the frame draws anew or lets
// the previous pictures stand. The renderer begins every frame on it; the
// parts only read it. Render thread.
#include "render/picture_drops.h"
#include "render/render_plan.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

enum class PictureOrigin;

// How the frame being drawn is paced: by the frame clock, or by a picture
// of the genlock input (every input then shows the picture that came with it).
enum class FramePacing { Clock, Genlock };

// The frame settings a snapshot carries.
struct FrameSettings {
    double frameRate = 29.97;
    PictureAspect aspect = PictureAspect::Widescreen;  // the display's
    DeinterlaceMode deintCamera = DeinterlaceMode::MotionAdaptive;
    DeinterlaceMode deintVideo = DeinterlaceMode::MotionAdaptive;
    bool convertYuvRange = true;  // the performance setting

    bool operator==(const FrameSettings&) const = default;
};

class FrameContext {
public:
    FrameContext();
    FrameContext(const FrameContext&) = delete;
    FrameContext& operator=(const FrameContext&) = delete;
    ~FrameContext();

    // --- The renderer's steps ---

    // Frame `number` on the plan's snapshot, whose settings it adopts; a
    // plan without one keeps the settings.
    void begin(std::int64_t number, std::shared_ptr<const FrameState> state);
    void adopt(const FrameSettings& settings);
    // Takes the feeds' queued pictures, or with genlock pacing every feed's
    // newest; notes what each feed dropped (feed_refresh.cpp).
    void takePictures(FramePacing pacing);
    // Whether this frame draws: when it does, what the parts draw from now
    // on holds this frame and the content generation moves on; when not,
    // the previous pictures stand.
    void decide(bool draws);
    // Forgets the input's picture taken at render time.
    void forget(const std::string& key);

    // --- What the parts read ---

    std::int64_t number() const { return number_; }
    // The frame whose drawing the targets hold: per-frame stamps compare with it.
    std::int64_t drawing() const { return drawing_; }
    bool unchanged() const { return unchanged_; }
    // Changes whenever a drawn frame may have changed a picture; unchanged frames keep it.
    std::uint64_t contentGeneration() const { return contentGeneration_; }
    const FrameSettings& settings() const { return settings_; }
    // Raised whenever the settings change.
    std::uint64_t settingsGeneration() const { return settingsGeneration_; }

    // The snapshot; null before the first plan with one.
    const FrameState* state() const { return state_.get(); }
    const std::shared_ptr<const FrameState>& snapshot() const { return state_; }
    // The input a reference names in the snapshot; null when none.
    const InputState* find(std::string_view reference) const;
    // The picture the frame shows of an input: taken at render time, else the snapshot's.
    const FeedSnapshot* pictureFor(const std::string& key) const;
    // Where the input's picture comes from (its kind's descriptor).
    PictureOrigin origin(const InputState& input) const;

    // The pictures taken at render time and the feeds' drops, for counting drops.
    const std::map<std::string, FeedSnapshot>& takenPictures() const { return taken_; }
    const std::vector<PictureDrops::Note>& dropNotes() const { return dropNotes_; }

private:
    void resolveOrigins();

    std::int64_t number_ = 0;
    std::int64_t drawing_ = 0;
    bool unchanged_ = false;
    std::uint64_t contentGeneration_ = 0;
    FrameSettings settings_;
    std::uint64_t settingsGeneration_ = 1;
    std::shared_ptr<const FrameState> state_;
    std::map<std::string, FeedSnapshot> taken_;
    std::vector<PictureDrops::Note> dropNotes_;
    // The snapshot's inputs' origins in input-list order, with the type names they were resolved for.
    std::vector<PictureOrigin> origins_;
    std::vector<std::string> originTypes_;
};

}  // namespace kvn
