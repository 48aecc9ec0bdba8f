#pragma once
// The drawing context every title template draws through, the text records
// it passes, the soft-shadow blur and the process-wide title clock.
#include "model/json.h"

#include <QColor>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <string>

class QImage;
class QPainter;

namespace kvn {

struct TitleField;
struct TitleState;

// The look a draw function asks for one field; the field's own settings win.
struct TitleTextDefaults {
    double size = 48;  // pixels at 1920 width
    int weight = 700;  // 1..1000
    std::string colour = "#FFFFFF";
    std::string font;  // empty: the default family chain
    bool italic = false;
};

namespace titles {

// Effects of one text; all off unless set.
struct TextFx {
    double outline = 0;
    QColor outlineColour;
    QColor shadowColour;  // invalid or alpha 0: no soft shadow or glow
    double blur = 0;      // width; the blur radius is half of it
    double dx = 0;
    double dy = 0;
    double maxWidth = 0;  // wrap width; 0: none
};

struct DrawCtx {
    QPainter* painter = nullptr;
    double width = 0;
    double height = 0;
    double timeMs = 0;
    double progress = 1;  // 0 not shown .. 1 fully in
    double seconds = 0;   // ticker clock
    std::function<std::string(const std::string&)> text;
    std::function<const TitleField*(const std::string&)> field;
    std::map<std::string, TitleTextDefaults>* defaults = nullptr;
    const TitleState* state = nullptr;
    const std::atomic<bool>* stop = nullptr;  // once set, a layer document's drawing ends at its next layer
    QString dir;
    int hAlign = 0;  // 0 x is the left edge, 1 the centre, 2 the right edge
    int vAlign = 0;  // 0 baseline, 1 middle, 2 top, 3 bottom

    // A context over the painter: progress clamped to 0..1, seconds below 0
    // meaning timeMs / 1000, anchors 0.
    static DrawCtx begin(QPainter& painter, int width, int height, double timeMs, double progress, double seconds);

    // A layer document (title files, custom templates, the designer).
    void drawLayers(const Json& document, bool useFieldValues);
    // Multi-line text anchored by hAlign and vAlign.
    void drawText(const std::string& fieldName, const std::string& text, double x, double y,
                  const TitleTextDefaults& style, double scale, const TextFx& fx);
    // An endless right-to-left strip; speed in pixels a second.
    void drawTicker(const std::string& fieldName, const std::string& text, double left, double centreY,
                    double width, double speed, double gap, const TitleTextDefaults& style, double scale);
};

// Runs a drawing with antialiased shapes, text and pictures and puts the
// painter back; what the drawing throws ends it quietly (a title with a bad
// property stops there for this frame).
void drawGuarded(QPainter& painter, const std::function<void()>& draw);

// Three box passes approximating a Gaussian of standard deviation `radius`
// over a premultiplied 32-bit picture; outside samples count as transparent.
void blurImage(QImage& image, double radius);

// The title clock in ms: a process-wide timer plus an offset that title
// sources set from the engine's time; any thread reads it.
double clockMs();
void setClockMs(double ms);

// 2t² below 0.5, else 1 − (2 − 2t)² / 2.
double easeInOut(double t);

}  // namespace titles
}  // namespace kvn
