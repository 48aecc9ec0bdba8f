#pragma once
// The PTZ pad under a card's picture: eight direction buttons and zoom in
// and out that move the camera while held and stop it on release, and a
// home button. Everything is sent as the PTZ named functions with the
// card's input. GUI thread only.
#include <string>

class QAbstractButton;

namespace kvn {

class Engine;

// Pressing `button` sends `pressFunction` for the input with its PTZ speed
// (0.5 without a PTZ record) as Value; releasing it sends `releaseFunction`
// without a Value.
void bindPtzButton(QAbstractButton* button, const std::string& pressFunction, const std::string& releaseFunction,
                   const std::string& key, Engine& engine);

}  // namespace kvn
