#pragma once
// The sessions' picture path, the one owner of the capture feeds. A family
// hands each new session's request for pictures over here; once a frame the
// compositor's frame hook attaches the waiting requests to capture feeds,
// polls every feed for the compositor's read-backs, stamps each picture on
// the feed's clock and pushes it to the feed's sessions. Sessions asking for
// the same view, size, format and GPU choice share one feed, so one
// read-back serves them all.
//
// Threads: onFrame runs on the render thread, everything else on the GUI
// thread. They share the feeds, the waiting requests and the tickets'
// capture names, always under one mutex; onFrame holds it for the whole
// frame, the GUI thread only for its bookkeeping. The engine hears of
// MultiView feeds coming and going through calls queued to the GUI thread.
#include "outputs/capture_feed.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;

namespace kvn {

class CaptureHost;

// A session's place on the picture path: made by CapturePath::request and
// held by the session's entry; read it through CapturePath::captureOf.
class CaptureTicket {
private:
    friend class CapturePath;
    std::weak_ptr<enc::Session> session_;
    std::string capture_;  // "pending", then the feed's name; under the path's mutex
};

// A session waiting for its pictures.
struct CaptureRequest {
    std::shared_ptr<CaptureTicket> ticket;
    std::shared_ptr<enc::Session> session;
    ViewKind view;
    int width = 0;
    int height = 0;
    CaptureFormat format = CaptureFormat::Nv12;
    bool gpu = false;
    int syncGroup = 0;
    std::int64_t requestedUs = 0;
};

class CapturePath {
public:
    // `host` gives the compositor's captures (null: nothing is captured);
    // `multiviewUsers` hears +1 and -1 as MultiView feeds come and go, in
    // calls queued to the GUI thread through `gui`.
    CapturePath(CaptureHost* host, std::function<void(int delta)> multiviewUsers, QObject& gui);
    CapturePath(const CapturePath&) = delete;
    CapturePath& operator=(const CapturePath&) = delete;

    // --- GUI thread ---
    // Whether encoders can be handed GPU pictures.
    bool gpuSurfaces() const;
    // A new session's request for pictures of `view`; its capture is
    // "pending" until a frame attaches it.
    std::shared_ptr<CaptureTicket> request(const std::shared_ptr<enc::Session>& session, const ViewKind& view,
                                           int width, int height, CaptureFormat format, bool gpu);
    // "pending", the name of the feed serving the session, or empty without a ticket.
    std::string captureOf(const CaptureTicket* ticket) const;
    // The session takes the pictures of `view` from now on, without a
    // restart: a waiting request is redirected; an attached session moves to
    // the feed of `view` at its size, format and GPU choice. True when an
    // attached session moved.
    bool follow(CaptureTicket& ticket, const ViewKind& view);
    // Synchronised starts: requests made while a group is set attach on one
    // frame, once each of their feeds delivers pictures (0: no group).
    void setSyncGroup(int group);
    int newSyncGroup() { return ++syncGroupCounter_; }
    // Asks the sessions to stop between two frames, so that each ends after
    // the same picture; `take`, the take they share, stops first at the same
    // time, so that each ends on its last frame.
    void stopTogether(const std::vector<std::shared_ptr<enc::Session>>& sessions, enc::SharedTake* take = nullptr);
    // The feeds as they stand, in name order (copies).
    std::vector<CaptureFeed> feeds() const;

    // Render thread: the compositor's frame hook.
    void onFrame(std::int64_t frame, double fps);

    // A waiting request attaches once its session started or ended, or 2 s after it was made.
    static bool requestReady(const CaptureRequest& request, std::int64_t nowUs);

private:
    void processRequests();
    CaptureFeed& feedFor(const ViewKind& view, int width, int height, CaptureFormat format, bool gpu);
    void attach(CaptureTicket& ticket, const std::shared_ptr<enc::Session>& session, const ViewKind& view, int width,
                int height, CaptureFormat format, bool gpu);
    void deliver(CaptureFeed& feed, std::int64_t frame, std::int64_t frameTimeUs, double periodUs,
                 std::vector<std::uint8_t>* pixels, std::shared_ptr<void> gpu, int age);
    void changeMultiviewUsers(int delta);

    CaptureHost* host_;
    std::function<void(int)> multiviewUsers_;
    QObject& gui_;
    mutable std::mutex mutex_;
    std::map<std::string, CaptureFeed> feeds_;  // by name
    std::vector<CaptureRequest> requests_;
    bool requestsWaiting_ = false;
    int syncGroup_ = 0;
    int syncGroupCounter_ = 0;  // GUI thread
};

}  // namespace kvn
