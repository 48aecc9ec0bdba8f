// The Telestrator input's strokes, their reading from a call's value, the
// layer's drawing and the three functions.
#include "sources/presentation/telestrator_source.h"

#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/json.h"

#include <QPainter>
#include <QPainterPath>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Points stay fractions until paintStroke multiplies them by this size; the pen width is already
// in layer pixels and is not scaled.
constexpr int kLayerWidth = 1920;
constexpr int kLayerHeight = 1080;
constexpr double kDefaultWidth = 6.0;

using Json = nlohmann::json;

double numberOr(const Json& value, double fallback)
{
    return value.is_number() ? value.get<double>() : fallback;
}

QColor strokeColour(const Json& request)
{
    // A "colour" member wins even when it is not a string or names no valid colour: "color" is
    // then not tried and the stroke is red.
    const auto colour = request.find("colour");
    const auto member = colour != request.end() ? colour : request.find("color");
    if (member == request.end() || !member->is_string())
        return Qt::red;
    const QColor parsed = QColor::fromString(QString::fromStdString(member->get<std::string>()));
    return parsed.isValid() ? parsed : QColor(Qt::red);
}

double penWidth(const Json& request)
{
    const auto width = request.find("width");
    const double read = width == request.end() ? kDefaultWidth : numberOr(*width, kDefaultWidth);
    // clamp would return NaN unchanged, so it is caught first. Otherwise 0 becomes 1 and 500
    // becomes 200.
    if (std::isnan(read))
        return kDefaultWidth;
    return std::clamp(read, kMinTelestratorWidth, kMaxTelestratorWidth);
}

std::vector<QPointF> strokePoints(const Json& request)
{
    std::vector<QPointF> points;
    const auto list = request.find("points");
    if (list == request.end() || !list->is_array())
        return points;
    // The limit counts every entry of the list, malformed ones included, and is checked before any
    // is copied.
    if (list->size() > kMaxTelestratorPoints)
        throw ApiError("A stroke holds at most " + std::to_string(kMaxTelestratorPoints) + " points");
    const auto fraction = [](const Json& v) {
        const double read = numberOr(v, 0.0);
        return std::isnan(read) ? 0.0 : std::clamp(read, 0.0, 1.0);
    };
    // Entries that are not arrays of at least two elements are skipped, while an element that is
    // not a number becomes 0. So [2, "a"] gives the point (1, 0), and elements after the second
    // are ignored.
    for (const Json& point : *list)
        if (point.is_array() && point.size() >= 2)
            points.emplace_back(fraction(point[0]), fraction(point[1]));
    return points;
}

QImage emptyLayer()
{
    QImage layer(kLayerWidth, kLayerHeight, QImage::Format_RGBA8888_Premultiplied);
    layer.fill(Qt::transparent);
    return layer;
}

void paintStroke(QPainter& painter, const TelestratorStroke& stroke)
{
    painter.setPen(QPen(stroke.colour, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const auto at = [](const QPointF& p) { return QPointF(p.x() * kLayerWidth, p.y() * kLayerHeight); };
    // A path with only a starting point has no line to stroke, so a lone point goes through
    // drawPoint, where the round cap makes it a dot as wide as the pen. The caller must pass at
    // least one point, as front() needs it.
    if (stroke.points.size() == 1) {
        painter.drawPoint(at(stroke.points.front()));
        return;
    }
    QPainterPath path(at(stroke.points.front()));
    for (std::size_t i = 1; i < stroke.points.size(); ++i)
        path.lineTo(at(stroke.points[i]));
    painter.drawPath(path);
}

// Paints strokes [from, to) onto the layer.
void paintStrokes(QImage& layer, const std::vector<TelestratorStroke>& strokes, std::size_t from, std::size_t to)
{
    // The painter ends when this function returns, so the layer can be copied or delivered
    // straight afterwards.
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = from; i < to; ++i)
        paintStroke(painter, strokes[i]);
}

}  // namespace

TelestratorRequest parseTelestratorRequest(const std::string& value)
{
    Json request = tryParseJson(value);
    if (!request.is_object())
        request = Json::object();
    TelestratorRequest out;
    const auto action = request.find("action");
    const std::string name = action != request.end() && action->is_string() ? action->get<std::string>() : "stroke";
    if (name == "clear") {
        out.action = TelestratorAction::Clear;
        return out;
    }
    if (name == "undo") {
        out.action = TelestratorAction::Undo;
        return out;
    }
    // Any other action name, or one that is not a string, is treated as a stroke. Errors are
    // thrown while parsing, before handle runs, so a bad value leaves the layer as it was.
    out.stroke.points = strokePoints(request);
    if (out.stroke.points.empty())
        throw ApiError("No points");
    out.stroke.colour = strokeColour(request);
    out.stroke.width = penWidth(request);
    return out;
}

QImage telestratorLayer(const std::vector<TelestratorStroke>& strokes)
{
    QImage layer = emptyLayer();
    paintStrokes(layer, strokes, 0, strokes.size());
    return layer;
}

std::map<std::string, TelestratorSource*>& telestratorRegistry()
{
    static std::map<std::string, TelestratorSource*> registry;
    return registry;
}

TelestratorSource::TelestratorSource(const InputState& input) : Source(input), layer_(emptyLayer()) {}

TelestratorSource::~TelestratorSource()
{
    if (registered_) {
        const auto it = telestratorRegistry().find(id);
        // Another source may have registered under the same key since; comparing with this leaves
        // that source's entry alone.
        if (it != telestratorRegistry().end() && it->second == this)
            telestratorRegistry().erase(it);
    }
}

void TelestratorSource::start()
{
    draw();
}

void TelestratorSource::draw()
{
    deliverImage(layer_);
    // Written on every draw, so the source that drew last under a key is the one calls reach.
    telestratorRegistry()[id] = this;
    registered_ = true;
}

void TelestratorSource::append(const TelestratorStroke& stroke)
{
    strokes_.push_back(stroke);
    // The layer already holds the earlier strokes, so only the new one is painted, on top of them.
    paintStrokes(layer_, strokes_, strokes_.size() - 1, strokes_.size());
    if (strokes_.size() % kTelestratorCheckpoint == 0)
        checkpoints_.push_back(layer_);  // shared until the next stroke paints
}

void TelestratorSource::undo()
{
    if (strokes_.empty())
        return;
    strokes_.pop_back();
    // Checkpoints that include the removed stroke must go. From 400 strokes, undo leaves 399, and
    // 399 / 200 keeps 1 checkpoint, so painting restarts from its layer with indexes 200 to 398.
    // With 150 left no checkpoint remains and all are painted onto an empty layer.
    checkpoints_.resize(std::min(checkpoints_.size(), strokes_.size() / kTelestratorCheckpoint));
    layer_ = checkpoints_.empty() ? emptyLayer() : checkpoints_.back();
    paintStrokes(layer_, strokes_, checkpoints_.size() * kTelestratorCheckpoint, strokes_.size());
}

void TelestratorSource::handle(const TelestratorRequest& request)
{
    switch (request.action) {
    case TelestratorAction::Clear:
        // Strokes, checkpoints and layer are reset together; a leftover checkpoint would bring
        // erased strokes back on a later undo.
        strokes_.clear();
        checkpoints_.clear();
        layer_ = emptyLayer();
        break;
    case TelestratorAction::Undo:
        undo();
        break;
    case TelestratorAction::Stroke:
        // Throwing before append leaves strokes and layer unchanged and skips the draw: with 1000
        // strokes held, the next is refused.
        if (strokes_.size() >= kMaxTelestratorStrokes)
            throw ApiError("The telestrator holds at most " + std::to_string(kMaxTelestratorStrokes)
                           + " strokes: clear it first");
        append(request.stroke);
        break;
    }
    draw();
}

TelestratorSource& telestratorTarget(const std::string& inputKey)
{
    auto& registry = telestratorRegistry();
    if (const auto named = registry.find(inputKey); named != registry.end() && named->second)
        return *named->second;
    // The map is sorted by key, so the fallback is the smallest key, not the source that started
    // first.
    if (registry.empty() || !registry.begin()->second)
        throw ApiError("No Telestrator input");
    return *registry.begin()->second;
}

std::vector<FunctionRegistration> telestratorFunctions()
{
    const auto acting = [](TelestratorAction action) {
        return [action](const FunctionCall& call) {
            // The stroke stays without points here, which is fine because handle reads it only for
            // the Stroke action.
            TelestratorRequest request;
            request.action = action;
            telestratorTarget(call.input()).handle(request);
        };
    };
    // Input is optional: a name that is no running telestrator falls to the first one.
    const FunctionParams params{FunctionParam::Input};
    return {{.name = "TelestratorDraw",
             .params = params + FunctionParams{FunctionParam::Value},
             .runCall =
                 [](const FunctionCall& call) {
                     // The target is resolved before the value is parsed, so with no telestrator
                     // running the caller gets that error even when the value is bad too.
                     TelestratorSource& target = telestratorTarget(call.input());
                     target.handle(parseTelestratorRequest(call.value()));
                 },
             .role = FunctionRole::Hidden},
            {.name = "TelestratorClear", .params = params, .runCall = acting(TelestratorAction::Clear),
             .role = FunctionRole::Hidden},
            {.name = "TelestratorUndo", .params = params, .runCall = acting(TelestratorAction::Undo),
             .role = FunctionRole::Hidden}};
}

}  // namespace kvn
