#pragma once
// Picture tricks that help the recogniser read short numbers, and the
// conversion into the recogniser's bitmap. Any thread.
#include "production/scoreocr/text_recognition.h"

#include <QImage>

namespace kvn::ocr {

// The inked column runs moved apart by max(3, ink height * factor); null
// for fewer than 2 runs or more than 40.
QImage spaceCharacters(const QImage& picture, double factor);
// An "A" before `copies` copies of the inked block; null without ink, or
// for several copies of more than one run.
QImage withLetterPrefix(const QImage& picture, int copies);
OcrBitmap toOcrBitmap(const QImage& picture);

}  // namespace kvn::ocr
