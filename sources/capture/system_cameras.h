#pragma once
// Whether the system's cameras can be listed on the GUI thread yet. The
// first list loads the media back end, which reads its plugin registry and
// has its device monitor probe every device: a tenth of a second on a quiet
// machine, seconds on a busy one or with a registry to rebuild. That list
// is read once beside the GUI thread as the program starts; after it the
// back end answers from what it holds. Windows and camera inputs that need
// the list before then are called back when it is ready.
#include <functional>

class QObject;

namespace kvn {

// Starts the first list (once). GUI thread, once the application exists.
void startSystemCameraProbe();
// The first list is done; listCaptureFormats() is quick from now on. Any thread.
bool systemCamerasReady();
// Runs `then` on the GUI thread once the first list is done (at once when
// it is), unless `context` is gone by then. Starts the list if none was.
void whenSystemCamerasReady(QObject* context, std::function<void()> then);

}  // namespace kvn
