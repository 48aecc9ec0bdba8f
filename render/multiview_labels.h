#pragma once
// The label picture of a multiview: label bars, tally borders and the
// banner, drawn on the CPU only when what they show changes.
#include "render/multiview_overlay.h"

#include <QImage>
#include <string>

namespace kvn {

// Changes exactly when the label picture would: production width, banner,
// label position, layout, tally colours and every tile's tally and label.
std::string multiviewLabelSignature(const MultiviewOverlay& request, int width);
// A width x height premultiplied RGBA picture, transparent but for the labels.
QImage multiviewLabelPicture(const MultiviewOverlay& request, int width, int height);

}  // namespace kvn
