#pragma once
// Slide changes of the picture inputs (Photos, presentations): the slide
// settings of an input, the letterbox fit and the CPU renderer of one
// in-between picture. Pure functions: any thread may call them.
#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <string>

namespace kvn {

struct InputState;

struct SlideSettings {
    double seconds = 0;          // time a slide stays; 0 = no automatic advance
    std::string effect = "Fade"; // "Cut" for inputs other than "Photos"
    double effectMs = 1000;      // 0..10000
};

// The input's "slideSeconds", "slideEffect" and "slideEffectMs" params.
SlideSettings slideDefaults(const InputState& input);

// The effects in menu order; the same list object on every call.
const QList<QString>& slideEffectNames();

// `source` scaled to fit inside width x height, centred on `background`
// (premultiplied RGBA 8888); a null source gives the plain background.
QImage fitImage(const QImage& source, int width, int height, const QColor& background);

// The picture `progress` (0..1) of the way from `from` to `to`; the size of
// `to`. Unknown names (and other letter cases) cross-fade.
QImage slideTransition(const QImage& from, const QImage& to, const std::string& effect, double progress);

}  // namespace kvn
