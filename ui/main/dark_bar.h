#pragma once
// The main window's dark strips (top bar, bottom bar, status line): a plain
// widget of that height filled with the bar colour.
class QWidget;

namespace kvn {

QWidget* darkBar(int height, QWidget* parent);

}  // namespace kvn
