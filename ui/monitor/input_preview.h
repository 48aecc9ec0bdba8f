#pragma once
// The input preview popup: a large live view of one input in a frameless
// window over the main window, for checking focus, framing or text. One
// popup at a time; asking for the input already shown closes it. A press on
// the picture or Escape closes it; its button switches it to full screen
// and back. GUI thread only.
#include <QRect>

#include <string>

class QWidget;

namespace kvn {

class Engine;

// Opens the popup for the input with `key` of `engine`, or closes the open
// one (and stops there when it showed that key). A key of no input still
// opens one.
void openInputPreview(Engine& engine, const std::string& key);

class InputPreview {
public:
    static void setFullScreen(bool on);
    // The open popup, or null.
    static QWidget* popup();
    // The output frame scaled to fit 90 % of `available`, centred in it.
    static QRect geometryFor(const QRect& available, int outputWidth, int outputHeight);
};

}  // namespace kvn
