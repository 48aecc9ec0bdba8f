#pragma once
// The built-in PowerPoint converter: every shown slide of a ".pptx" painted
// into Slide1.png, Slide2.png, ... of an output folder, written into
// "<folder>.part" first and put in place only when every slide succeeded.
// Runs on the calling thread (a deck job's); several calls may run at once.
#include <QSize>
#include <QSizeF>
#include <QString>

namespace kvn::pptx {

// True when the output folder holds the slide pictures (and nothing else of
// an earlier run); false with a user-facing text in `error` (when given)
// otherwise, and with no text when the program is quitting.
bool renderDeck(const QString& deckPath, const QString& outputFolder, QString* error);

// The picture size of a slide size in EMU: fitted into 1920x1080, aspect
// kept, both sides even (and at least 2).
QSize slidePictureSize(QSizeF slideSize);

// Set once the program is about to quit: renders stop at their next slide
// or shape and put nothing in place. Any thread.
bool renderQuitting();
// renderDeck calls running now. Any thread.
int activeRenders();
// Sets the quit flag and waits up to 200 x 10 ms for running renders (GUI
// thread, at about-to-quit).
void onAboutToQuit();

}  // namespace kvn::pptx
