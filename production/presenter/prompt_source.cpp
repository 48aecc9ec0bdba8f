// The Teleprompter input's source: the redraw check on the scroll position,
// the tile cache and the frame assembled from it.
#include "production/presenter/prompt_source.h"

#include "model/input_state.h"
#include "production/presenter/prompt_draw.h"
#include "production/presenter/prompt_layout.h"
#include "production/presenter/prompt_scroll.h"
#include "production/presenter/score_clocks.h"

#include <QPainter>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kvn::presenter {

namespace {

// Paints the script in bands of whole lines, keeps those images, and builds each frame by copying
// them at an offset that follows the play position. needsRedraw has to run before render: it
// parses the parameters and samples position and countdown under the record's mutex, and render
// draws from those members. render in turn writes the layout's last line into the shared record
// and notes what it drew, so that the next check has something to compare with.
constexpr std::size_t kMaxTiles = 10;  // one more is drawn when this many are held
constexpr double kTileHeight = 512;
constexpr double kMaxLeadSeconds = 0.2;

}  // namespace

PrompterSource::PrompterSource(const InputState& input, EngineHost* host, Prompters& prompters)
    : GenSource(input, host), prompters_(prompters), key_(input.key), rt_(prompters.promptRtFor(input.key))
{
    prompters_.syncPromptRt(key_, readPrompterParams(input));
}

// The worker uses this class's tiles and parameters, which are destroyed before the base
// destructor runs, so it has to be stopped here.
PrompterSource::~PrompterSource() { stopWorker(); }

void PrompterSource::tick(double nowMs, const InputState& input)
{
    GenSource::tick(nowMs, input);
    prompters_.stopAtEnd(key_);
}

void PrompterSource::applyParams(const gen::Params&, const gen::Params& newParams)
{
    prompters_.syncPromptRt(key_, readPrompterParams(newParams));
}

bool PrompterSource::needsRedraw(const gen::Params& params, double t, std::int64_t, bool changed)
{
    // Parsing is skipped while the JSON stays equal. The flag makes the first call parse even if
    // the parameters equal a default-constructed value.
    if (!haveParams_ || params != lastParams_.get()) {
        lastParams_ = params;
        params_ = readPrompterParams(params);
        haveParams_ = true;
        changed = true;
    }
    // The position for the moment the frame is shown, never more than 200 ms away.
    const double lead = std::clamp(t - elapsed(), -kMaxLeadSeconds, kMaxLeadSeconds);
    const double tm = nowMs() + 1000 * lead;
    bool playing = false;
    {
        std::lock_guard lock(rt_->mutex);
        pos_ = rt_->positionAt(tm);
        playing = rt_->playing;
        countdown_ = playing && tm < rt_->countdownEnd ? rt_->countdownEnd - tm : 0;
    }
    // A pause during the countdown moves nothing and clears playing, so the last test is what
    // brings the frame without the countdown.
    return changed || playing || std::fabs(pos_ - lastPos_) > 1e-6 || (countdown_ > 0) != (lastCountdown_ > 0);
}

// The reference holds until its tile is evicted or the cache is cleared, so render draws each tile
// before asking for the next.
const QImage& PrompterSource::tile(int index, const PLayout& layout, int width)
{
    if (const auto found = tiles_.find(index); found != tiles_.end())
        return found->second;
    // Holding tiles 0 to 10 and asked for 11, this drops tile 0, the one farthest from where the
    // text is being read.
    if (tiles_.size() > kMaxTiles) {
        auto farthest = tiles_.begin();
        for (auto it = tiles_.begin(); it != tiles_.end(); ++it)
            if (std::abs(it->first - index) > std::abs(farthest->first - index))
                farthest = it;  // the lower of two equally far stays chosen
        tiles_.erase(farthest);
    }
    const double height = linesPerTile_ * layout.lineHeight;
    QImage image(std::max(width, 1), int(std::ceil(height)) + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const int first = index * linesPerTile_;
    textPass(painter, params_, layout, first, first + linesPerTile_, 0);
    painter.end();
    return tiles_.emplace(index, std::move(image)).first->second;
}

bool PrompterSource::render(QImage& picture, const gen::Params&, double, std::int64_t, bool)
{
    const int w = picture.width();
    const int h = picture.height();
    const auto layout = prompterLayout(params_, QSize(w, h));
    {
        std::lock_guard lock(rt_->mutex);
        rt_->maxLines = layout->maxLine;
    }
    // Whatever alters the painted text must be in this key, or stale tiles would be shown.
    // Position, countdown and mirroring stay out because they are applied to the frame, not to the
    // tiles.
    const std::string key = layout->key + params_.textColour + params_.headingColour + params_.markerColour +
                            params_.align;
    if (key != tileKey_) {
        tiles_.clear();
        tileKey_ = key;
    }
    // A line height of 100 gives round(5.12) = 5 lines, so tiles are 500 pixels high. The minimum
    // of 1 keeps very tall lines from giving a zero divisor below.
    linesPerTile_ = std::max(1, int(std::lround(kTileHeight / layout->lineHeight)));
    const double y0 = std::round(firstLineTop(params_, *layout, h, pos_));
    const double tileHeight = linesPerTile_ * layout->lineHeight;
    // With y0 = -1200, tiles of 500 and a picture 1080 high, tiles floor(2.4) = 2 to floor(4.56) =
    // 4 are drawn, if the script reaches that far.
    const int firstTile = std::max(0, int(std::floor(-y0 / tileHeight)));
    const int lastTile = std::min(int(std::floor((h - y0) / tileHeight)),
                                  (int(layout->lines.size()) - 1) / linesPerTile_);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    backgroundPass(painter, w, h, params_, *layout);
    // Straight onto the backdrop: tiles meet on rows their lines leave
    // transparent, so no frame-sized scratch picture is needed to join them.
    for (int i = firstTile; i <= lastTile; ++i)
        painter.drawImage(QPointF(0, std::round(i * tileHeight + y0)), tile(i, *layout, w));
    overlayPass(painter, w, h, params_, *layout, countdown_);
    painter.end();
    // Flipping the finished picture turns backdrop, text and overlay together, and lets the same
    // tiles serve every mirror setting.
    if (params_.mirrorH || params_.mirrorV)
        picture.mirror(params_.mirrorH, params_.mirrorV);
    lastPos_ = pos_;
    lastCountdown_ = countdown_;
    return true;
}

std::unique_ptr<Source> makePrompterSource(const InputState& input, EngineHost* host, Prompters& prompters)
{
    return std::make_unique<PrompterSource>(input, host, prompters);
}

}  // namespace kvn::presenter
