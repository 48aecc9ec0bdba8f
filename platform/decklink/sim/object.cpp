#include "platform/decklink/sim/object.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

namespace kvn::decklink::sim {

namespace {

constexpr const char* kKindNames[kObjectKinds] = {
    "device iterator", "device", "input", "output", "display-mode iterator", "display mode",
    "input frame", "output frame", "audio packet", "timecode", "ancillary packet", "packet iterator"};

std::array<std::atomic<int>, kObjectKinds>& live()
{
    static std::array<std::atomic<int>, kObjectKinds> counts{};
    return counts;
}

// Shells of released objects, oldest first.
class Quarantine {
public:
    void keep(Counted* object)
    {
        std::unique_ptr<Counted> oldest;
        std::lock_guard lock(mutex_);
        shells_.emplace_back(object);
        if (shells_.size() > kShells) {
            oldest = std::move(shells_.front());
            shells_.pop_front();
        }
    }

private:
    static constexpr std::size_t kShells = 4096;
    std::mutex mutex_;
    std::deque<std::unique_ptr<Counted>> shells_;
};

Quarantine& quarantine()
{
    static Quarantine* q = new Quarantine;  // shells may still be met at exit
    return *q;
}

[[noreturn]] void strictAbort(const char* what, ObjectKind kind)
{
    std::fprintf(stderr, "kvn decklink sim: %s of a %s\n", what, kKindNames[int(kind)]);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

Counted::Counted(ObjectKind kind) : kind_(kind) { live()[int(kind)].fetch_add(1); }

Counted::~Counted() = default;

ULONG Counted::addRef()
{
    const int before = refs_.fetch_add(1);
    if (before <= 0)
        strictAbort("AddRef after the last Release", kind_);
    return ULONG(before + 1);
}

ULONG Counted::release()
{
    const int left = refs_.fetch_sub(1) - 1;
    if (left < 0)
        strictAbort("Release below zero", kind_);
    if (left == 0) {
        retired();
        live()[int(kind_)].fetch_sub(1);
        quarantine().keep(this);
    }
    return ULONG(left);
}

int liveObjects(ObjectKind kind) { return live()[int(kind)].load(); }

namespace {

std::string reportOf(bool framesOnly)
{
    std::string report;
    for (int k = 0; k < kObjectKinds; ++k) {
        if (framesOnly && k != int(ObjectKind::InputFrame) && k != int(ObjectKind::OutputFrame))
            continue;
        const int n = live()[k].load();
        if (n > 0)
            report += (report.empty() ? "" : ", ") + std::to_string(n) + " " + kKindNames[k] + (n == 1 ? "" : "s");
    }
    return report.empty() ? report : "never released: " + report;
}

}  // namespace

std::string leakReport() { return reportOf(false); }

std::string frameLeakReport() { return reportOf(true); }

}  // namespace kvn::decklink::sim
