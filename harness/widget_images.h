#pragma once
#include <QImage>

class QWidget;

namespace kvn::harness {

// The widget with all its children rendered into an image of its full size.
QImage widgetImage(QWidget* widget);

}  // namespace kvn::harness
