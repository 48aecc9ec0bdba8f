#pragma once
// The SlideShow Settings window of one slide input (Photos or a
// presentation): a thumbnail of every slide, First / Previous / Next, the
// automatic advance interval, the change effect and its duration. Every
// change goes through named functions on the input, so the window keeps no
// slide state. One window per input. GUI thread only.
#include <string>

class QWidget;

namespace kvn {

class Engine;
struct InputState;

// Opens the window of `engine`'s input, or raises the open one; nothing
// when no input has the key.
void openSlideShowSettings(Engine& engine, const std::string& key);
// The dialog "slideShowSettings": the Preview input when it is a Photos or
// PowerPoint input, else the first such input, else a toast.
void openSlideShowForPreview(Engine& engine);
// The open window of the input, or null.
QWidget* slideShowWindow(const std::string& key);

}  // namespace kvn
