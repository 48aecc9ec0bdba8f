#pragma once
// The call service's one background thread for work that can block
// (certificates, opening and closing sessions): jobs run one at a time in
// posting order, and a stop runs what is queued. A job that throws is
// logged and the next one runs.
#include "platform/serial_worker.h"

#include <functional>

namespace kvn::call {

class CallWorker {
public:
    using Job = std::function<void()>;

    CallWorker();  // starts the thread (std::system_error when it cannot)
    ~CallWorker();  // stop()
    CallWorker(const CallWorker&) = delete;
    CallWorker& operator=(const CallWorker&) = delete;

    // Any thread. Discarded once the worker is stopping.
    void post(Job job);
    // Runs what is queued, then ends the thread. Not from a job.
    void stop();

private:
    SerialWorker worker_{StopPolicy::RunQueued};
};

}  // namespace kvn::call
