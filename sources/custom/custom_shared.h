#pragma once
// Where the three threads of a custom input meet: the GUI thread (settings,
// pacing, presses), the input's worker (the Python child) and the render
// thread (pictures of the wired views). Every field is read and written
// under `mutex` only.
#include "model/json.h"
#include "render/view_kind.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn {
struct AudioTap;
}

namespace kvn::custom {

// One video port: the view wired to it and the double buffer the render
// thread's capture hook fills.
struct VideoFeed {
    std::string name;
    std::string assigned;     // the port's "assign" text as last applied
    std::string captureName;  // "custom:" + input key + ":" + port name
    ViewKind view{};
    bool active = false;  // a view is wired: the hook polls the capture
    bool viewInUse = false;  // counted as a user of an input's or a multiview's picture
    std::vector<std::uint8_t> front;  // the latest complete picture, RGBA
    std::vector<std::uint8_t> back;   // what the hook fills, swapped with front
    bool hasPicture = false;
};

// One audio port: the tap it reads and its buffering.
struct AudioFeed {
    std::string name;
    std::string assigned;
    std::string tapName;  // empty: not wired
    std::shared_ptr<AudioTap> tap;
    bool primed = false;
    std::uint64_t target = 1920;  // frames kept beyond one frame's need
};

struct Shared {
    std::mutex mutex;
    std::condition_variable wake;

    std::vector<VideoFeed> videoFeeds;
    std::vector<AudioFeed> audioFeeds;
    int width = 960;
    int height = 540;
    double fps = 30.0;
    std::uint64_t configGeneration = 0;
    Json controls;  // array of controlToJson
    Json values;    // object: name -> value, buttons left out
    std::uint64_t valuesRevision = 1;
    std::vector<std::string> events;  // buttons pressed since the last request
    QString scriptPath;
    std::uint64_t scriptGeneration = 1;
    // The interpreter to start, chosen on the GUI thread (the choice reads
    // the settings, which the worker may not).
    QString python;
    std::uint64_t loadsDone = 0;
    std::uint64_t loadsAcknowledged = 0;
    bool frameDue = false;
    bool stop = false;
    bool live = false;
    bool preview = false;

    Shared();
    ~Shared();
};

}  // namespace kvn::custom
