#pragma once
// Pictures for /snapshot.jpg: the engine view a source name means, read back
// from the compositor near the requested width (GUI thread), then scaled and
// encoded as JPEG (any thread, so encoding never holds the GUI thread).
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kvn::net {

inline constexpr int kSnapshotQuality = 75;

// The width a snapshot request asks for: 640, or for the telestrator
// source one that follows the telestrator quality ("1mbps" 640, "2mbps"
// 960, "4mbps" 1280, "6mbps" 1600, else 1920); the leading decimal integer
// of `w` when there is one that fits an int; clamped to 16..3840.
int snapshotWidth(std::string_view source, const std::optional<std::string>& w, std::string_view telestratorQuality);

// The picture of `source` ("output", "program", "active" or empty: the
// programme; "preview"; "multiview", "multiview1", "multiview2"; else an
// input by number, title or key) read back at a size suited to `width`;
// null when the source names no input or there is no GPU. Snapshots of a
// multiview keep it drawn until 5 s after the last one. GUI thread.
QImage snapshotImage(const std::string& source, int width);

// Has the capture behind snapshotImage(source, width) record the frames
// after this request and gives a wait, to run on any thread, for the first
// of them; empty when the snapshot is read at once. GUI thread.
std::function<bool(int ms)> askSnapshot(const std::string& source, int width);

// Longest wait for a frame after the request before the newest one is taken.
inline constexpr int kFreshSnapshotMs = 1000;

// snapshotImage of a frame after the request (a snapshot just after a cut
// shows the cut), the GUI thread never waiting for it: asked there, awaited
// on the calling thread, taken there from the capture, or, when the capture
// has none, read back by the render thread. Empty when the GUI thread or the
// read-back did not answer within `timeoutMs` or `*cancel` was set. Server
// threads.
std::optional<QImage> freshSnapshot(const std::string& source, int width, const std::atomic<bool>* cancel,
                                    int timeoutMs);

// The size at which a programme of W x H is read back for a snapshot of
// `width` (clamped to 16..3840; height by the aspect, halves rounded away
// from zero): doubled while the programme holds twice that, else as asked,
// both sides made even; none when the programme is smaller than the request
// (it is then read at its own size).
std::optional<QSize> snapshotCaptureSize(int programmeWidth, int programmeHeight, int width);

// The picture scaled to `width` (height by its aspect, halves rounded away
// from zero) as JPEG bytes; empty for a null picture or a failed encoding.
// Any thread.
QByteArray encodeJpeg(const QImage& image, int width, int quality);

}  // namespace kvn::net
