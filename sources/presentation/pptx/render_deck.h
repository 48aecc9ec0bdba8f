#pragma once
// The built-in PowerPoint converter: every shown slide of a ".pptx" painted
// into Slide1.png, Slide2.png, ... of an output folder. Runs on the calling
// thread (a deck job's); several calls may run at once.
#include <QString>

namespace kvn::pptx {

// True when the output folder holds the slide pictures; false with a
// user-facing text in `error` (when given) otherwise.
bool renderDeck(const QString& deckPath, const QString& outputFolder, QString* error);

}  // namespace kvn::pptx
