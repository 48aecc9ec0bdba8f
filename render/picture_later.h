#pragma once
// A view's picture read by the render thread and handed back to the GUI
// thread, which never waits for a frame to be drawn. GUI thread.
#include <QImage>
#include <QSize>

#include <functional>

class QObject;

namespace kvn {

class Compositor;
struct ViewKind;

// `done` runs on the GUI thread with the view as the newest plan handed
// over shows it, at the production size or stretched to `size` when that
// is not empty; a null image without a compositor. Nothing runs once
// `context` is gone. Without a render thread the picture is read at once
// (the caller makes the device current).
void readPictureLater(Compositor* compositor, const ViewKind& view, QSize size, QObject* context,
                      std::function<void(const QImage&)> done);

}  // namespace kvn
