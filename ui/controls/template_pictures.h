#pragma once
// The picture of a shortcut template: a drawing of the controller (a full
// keyboard, a Stream Deck of 15 keys, a game controller, an AKAI APC Mini,
// or a grid of MIDI notes or controllers) with a green number on every
// control a shortcut uses, above a legend of every shortcut with the same
// number, its control and what it does. Drawn afresh at every call, at
// twice its logical size. GUI thread (fonts).
#include "model/control_settings.h"
#include "model/input_state.h"

#include <QImage>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace kvn {

// The tallest picture in logical pixels: legend rows below it are left out.
inline constexpr int kMaxTemplatePictureHeight = 16384;

// W by H logical pixels at device pixel ratio 2; `inputs` name the inputs
// the legend's summaries refer to by key.
QImage drawTemplate(const std::vector<Shortcut>& shortcuts, const QString& kind, int width,
                    const std::vector<InputState>& inputs);

struct ControlLook {
    bool dark = false;
    bool circular = false;
};
// One control in the box (x, y, w, h): its shape, label, optional badge
// number and a text under the label (its first 10 characters).
void drawControl(QPainter& painter, const QRectF& box, const QString& label, std::optional<int> number,
                 ControlLook look, const QString& text);

}  // namespace kvn
