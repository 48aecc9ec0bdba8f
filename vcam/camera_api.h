#pragma once
// The camera interface behind a library instance's five exports: one sender
// camera per library instance and process, publishing into the instance's
// frame buffer (frame_exchange.h), paced to its frame rate (pictures at
// least one period apart, on a cadence that does not drift). A handle that is not the live camera is ignored; nothing
// here throws.
#include <string>

namespace softcam {

struct SenderCamera;

// Null when the arguments are refused, the buffer exists (fed by another
// program or this one), or another camera of this library is live.
SenderCamera* createCamera(const std::string& instanceName, int width, int height, float framerate);
void deleteCamera(SenderCamera* camera);
// `picture` must hold width x height x 3 bytes (blue, green, red, rows top-down).
void sendFrame(SenderCamera* camera, const void* picture);
bool isConnected(SenderCamera* camera);
// Waits until a receiver has opened the buffer; `timeout` seconds at most
// (0 or less: no limit).
bool waitForConnection(SenderCamera* camera, float timeout);

}  // namespace softcam
