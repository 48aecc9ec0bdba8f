// Digital PTZ: pan, tilt and zoom of the input's own picture position,
// animated every 33 ms while an input moves; all moving inputs advance in
// one store patch per step.
#include "remote/ptz/ptz_internal.h"

#include "engine/engine.h"
#include "model/input_state.h"
#include "model/store.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace kvn {
namespace {

// Keeps one motion per input key and a timer that turns the motions into picture positions.
// digitalFn translates a command name into an edit of the input's motion; adjust stores it and
// starts the timer, and tick applies each motion through step. Pan and zoom share one entry, so
// one can stop while the other runs on. An entry leaves the table when its directions are all zero
// or its input is gone, and the timer stops at the first tick that finds the table empty.
constexpr int kStepMs = 33;
constexpr double kMaxZoom = 5;

class Digital {
public:
    struct Move {
        double x = 0;
        double y = 0;
        double zoom = 0;
        double speed = 0.5;
    };

    static Digital& instance()
    {
        static Digital digital;
        return digital;
    }

    void adjust(Engine& engine, const std::string& key, const std::function<void(Move&)>& edit)
    {
        engine_ = &engine;
        Move& move = moves_[key];
        edit(move);
        // Speed does not count here: a stop leaves it set, and the entry still has to go.
        if (move.x == 0 && move.y == 0 && move.zoom == 0)
            moves_.erase(key);
        // Starting an active QTimer would begin its interval anew, so a quick run of commands
        // would hold back the steps.
        if (!moves_.empty() && !timer_.isActive())
            timer_.start();
    }

    void tick()
    {
        // digitalTick can also get here before any command has set engine_.
        if (moves_.empty() || !engine_) {
            timer_.stop();
            return;
        }
        std::vector<std::string> gone;
        engine_->store().patch(
            [&](ProductionState& show) {
                for (const auto& [key, move] : moves_) {
                    const auto input = std::find_if(show.inputs.begin(), show.inputs.end(),
                                                    [&](const InputState& in) { return in.key == key; });
                    if (input == show.inputs.end()) {
                        // Only noted here, since erasing inside the loop over moves_ would
                        // invalidate its iterator.
                        gone.push_back(key);
                        continue;
                    }
                    step(input->positionMain, move);
                }
            },
            true);
        for (const std::string& key : gone)
            moves_.erase(key);
    }

    std::size_t moving() const { return moves_.size(); }

private:
    Digital()
    {
        timer_.setInterval(kStepMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }

    static void step(Position& p, const Move& move)
    {
        // Speed 0.5 gives 0.01 per step; speeds below 0.02 count as 0.02, so a started move never
        // stands still for want of speed.
        const double size = std::max(move.speed, 0.02) * 0.02;
        // Zoom grows by a factor, not a sum: at speed 0.5 each step multiplies it by 1.01, so 1 to
        // 5 takes about 162 steps.
        if (move.zoom != 0)
            p.zoom = std::clamp((move.zoom * size + 1) * p.zoom, 1.0, kMaxZoom);
        p.panX += size * move.x;
        p.panY += size * move.y;
        // Taken from the new zoom, so zooming out also pulls the pan back: zoom 2 allows -1 to 1,
        // zoom 1 only 0. The floor of 0 keeps the bounds in order for std::clamp.
        const double limit = std::max(p.zoom - 1, 0.0);
        p.panX = std::clamp(p.panX, -limit, limit);
        p.panY = std::clamp(p.panY, -limit, limit);
    }

    Engine* engine_ = nullptr;
    std::map<std::string, Move> moves_;
    QTimer timer_;
};

// Pan directions of the move names; the picture moves against the camera.
struct DigitalPan {
    std::string_view name;
    double x;
    double y;
};
constexpr DigitalPan kPans[] = {
    {"PTZMoveLeft", 1, 0},     {"PTZMoveRight", -1, 0},    {"PTZMoveUp", 0, -1},
    {"PTZMoveDown", 0, 1},     {"PTZMoveUpLeft", 1, -1},   {"PTZMoveUpRight", -1, -1},
    {"PTZMoveDownLeft", 1, 1}, {"PTZMoveDownRight", -1, 1}, {"PTZMoveStop", 0, 0},
};

struct DigitalZoom {
    std::string_view name;
    double zoom;
};
constexpr DigitalZoom kZooms[] = {{"PTZZoomIn", 1}, {"PTZZoomOut", -1}, {"PTZZoomStop", 0}};

}  // namespace

bool digitalFn(Engine& engine, const InputState& input, const std::string& name, double speed)
{
    // Huge speeds stay finite and the position clamps them.
    if (!std::isfinite(speed))
        speed = 0.5;
    Digital& digital = Digital::instance();
    for (const DigitalPan& pan : kPans)
        if (pan.name == name) {
            digital.adjust(engine, input.key, [&](Digital::Move& m) { m.x = pan.x, m.y = pan.y, m.speed = speed; });
            return true;
        }
    for (const DigitalZoom& zoom : kZooms)
        if (zoom.name == name) {
            digital.adjust(engine, input.key, [&](Digital::Move& m) { m.zoom = zoom.zoom, m.speed = speed; });
            return true;
        }
    // The motion is cleared first, or the next tick would move the picture away from home again.
    if (name == "PTZHome") {
        digital.adjust(engine, input.key, [](Digital::Move& m) { m = {}; });
        engine.patchInput(input.key, [](InputState& in) {
            in.positionMain.zoom = 1;
            in.positionMain.panX = 0;
            in.positionMain.panY = 0;
        });
        return true;
    }
    // Focus names count as handled though nothing changes; other names are declined.
    return std::string_view(name).starts_with("PTZFocus");
}

void digitalTick() { Digital::instance().tick(); }

std::size_t digitalMoving() { return Digital::instance().moving(); }

}  // namespace kvn
