/*
 * Answers permission checks and requests from an optional double per kind, and with Granted where
 * none is set. One mutex guards the doubles, while the counters are atomics that clearing the
 * doubles doesn't reset.
 */
#include "platform/permissions.h"

#include <atomic>
#include <mutex>
#include <optional>

namespace kvn {

namespace {

struct Double {
    PermissionStatus status;
    PermissionStatus answer;
};

std::mutex doubleMutex;
// Indexed by the value of PermissionKind, like checks, so a new kind needs both arrays enlarged.
std::optional<Double> doubles[2];
std::atomic<int> requests{0};
std::atomic<int> checks[2]{};

}  // namespace

PermissionStatus checkPermission(PermissionKind kind)
{
    ++checks[int(kind)];
    std::lock_guard lock(doubleMutex);
    const auto& d = doubles[int(kind)];
    return d ? d->status : PermissionStatus::Granted;
}

void requestPermission(PermissionKind kind, const std::function<void(PermissionStatus)>& answer)
{
    ++requests;
    PermissionStatus status = PermissionStatus::Granted;
    {
        std::lock_guard lock(doubleMutex);
        auto& d = doubles[int(kind)];
        if (d) {
            // The answer becomes the status, so a later check agrees with it: Undetermined with
            // the answer Denied reads Denied after one request.
            d->status = d->answer;
            status = d->answer;
        }
    }
    // Called after the lock is released, so the callback may check or request again without a
    // deadlock.
    if (answer)
        answer(status);
}

void setPermissionDouble(PermissionKind kind, PermissionStatus status, PermissionStatus requestAnswer)
{
    std::lock_guard lock(doubleMutex);
    doubles[int(kind)] = Double{status, requestAnswer};
}

void clearPermissionDouble()
{
    std::lock_guard lock(doubleMutex);
    doubles[0].reset();
    doubles[1].reset();
}

int permissionRequests() { return requests; }

int permissionChecks(PermissionKind kind) { return checks[int(kind)]; }

}  // namespace kvn
