#pragma once
// The Telestrator input: a transparent 1920x1080 layer of freehand strokes
// that arrive as "TelestratorDraw" calls (the web controller's telestrator
// page, or any caller of functions), delivered after every change. The
// strokes live only in the running source. Running sources find each other
// through telestratorRegistry. GUI thread.
#include "sources/source.h"

#include <QColor>
#include <QImage>
#include <QPointF>

#include <map>
#include <string>
#include <vector>

namespace kvn {

struct FunctionCall;
struct FunctionRegistration;

inline constexpr char kTelestratorType[] = "Telestrator";

struct TelestratorStroke {
    QColor colour;
    double width = 6.0;           // pen width in pixels of the 1920x1080 layer
    std::vector<QPointF> points;  // fractions of the layer's size, within 0..1; never empty
};

// What one "TelestratorDraw" value asks for.
enum class TelestratorAction { Stroke, Clear, Undo };
struct TelestratorRequest {
    TelestratorAction action = TelestratorAction::Stroke;
    TelestratorStroke stroke;  // for Stroke
};

// Callers on the network may send anything: a pen is 1..200 px wide, a
// stroke holds at most kMaxTelestratorPoints points and a layer at most
// kMaxTelestratorStrokes strokes, so no call makes the GUI thread redraw
// without end.
inline constexpr double kMinTelestratorWidth = 1.0;
inline constexpr double kMaxTelestratorWidth = 200.0;
inline constexpr std::size_t kMaxTelestratorPoints = 10000;
inline constexpr std::size_t kMaxTelestratorStrokes = 1000;

// Reads a "TelestratorDraw" value: not a JSON object counts as {};
// "colour" before "color", default and invalid colours red; "width" a
// number (else 6), clamped; points of two or more numbers, clamped to 0..1.
// Throws ApiError "No points" for a stroke without one, and the limit's
// text for a stroke of too many points.
TelestratorRequest parseTelestratorRequest(const std::string& value);

// The layer with every stroke: round caps and joins, a single point a dot.
QImage telestratorLayer(const std::vector<TelestratorStroke>& strokes);

// A wide antialiased stroke costs the painter about half a millisecond, so
// a full layer takes half a second to draw again: a new stroke is painted
// onto the layer as it stands, and undo starts from the last of the
// checkpoints kept every kTelestratorCheckpoint strokes.
inline constexpr std::size_t kTelestratorCheckpoint = 200;

class TelestratorSource final : public Source {
public:
    explicit TelestratorSource(const InputState& input);
    ~TelestratorSource() override;

    // Draws the empty layer once, which also registers the source.
    void start() override;
    // Delivers the layer and registers the source.
    void draw();
    // Acts on a request: a stroke is appended (refused past the layer's
    // limit), clear and undo remove; then the layer is drawn.
    void handle(const TelestratorRequest& request);

    const std::vector<TelestratorStroke>& strokes() const { return strokes_; }

private:
    void append(const TelestratorStroke& stroke);
    void undo();

    std::vector<TelestratorStroke> strokes_;
    QImage layer_;                     // every stroke, as delivered
    std::vector<QImage> checkpoints_;  // [i]: the first (i + 1) * kTelestratorCheckpoint strokes
    bool registered_ = false;
};

// Running telestrators by input key, in key order.
std::map<std::string, TelestratorSource*>& telestratorRegistry();
// The source for a call: the Input's key when it is a running telestrator,
// else the first by key. Throws ApiError "No Telestrator input".
TelestratorSource& telestratorTarget(const std::string& inputKey);

// "TelestratorDraw", "TelestratorClear" and "TelestratorUndo", outside the
// catalogue (callable only as spelt).
std::vector<FunctionRegistration> telestratorFunctions();

}  // namespace kvn
