#pragma once
// The two kernel objects through which a camera's sender and its receivers
// meet, as files of this user in the instance's folder inside the private
// run-time folder that every process of this user finds alike
// (platform/runtime_dir/runtime_dir.h):
// "NamedMutex", a robust process-shared mutex, and "SharedMemory", the
// frame header and the picture. Every holder of a file keeps a shared flock
// on it: the file of a name exists for the others while somebody holds it,
// a file nobody holds is left from a process that ended without closing
// (a crashed sender) and is taken over, and the last holder to close
// removes it. Files of another user, links, and files others may read are
// refused. No Qt here: the camera libraries load into other programs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace softcam {

// "<private run-time folder>/<instanceName>", made (mode 0700) when
// missing; empty when no such folder can be made safely.
std::string instanceFolder(const std::string& instanceName);

class KernelMutex {
public:
    KernelMutex() = default;
    // Creates or opens the "NamedMutex" of the instance; not valid when the
    // folder or the file cannot be made safely.
    static KernelMutex open(const std::string& instanceName);

    bool valid() const { return state_ != nullptr; }
    // Waits without a time limit. A mutex whose holder died is taken over
    // (made consistent); false only when it cannot be locked at all.
    bool lock() const;
    void unlock() const;
    const std::string& folder() const;

private:
    struct State;
    std::shared_ptr<State> state_;  // shared among copies; the file closed with the last
};

// Holds the mutex for one scope; `held()` false when it could not be locked.
class MutexHold {
public:
    explicit MutexHold(const KernelMutex& mutex) : mutex_(mutex), held_(mutex.valid() && mutex.lock()) {}
    ~MutexHold() { release(); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;
    bool held() const { return held_; }
    void release()
    {
        if (held_)
            mutex_.unlock();
        held_ = false;
    }

private:
    const KernelMutex& mutex_;
    bool held_;
};

// The mapped "SharedMemory". Made and opened with the instance's mutex held;
// the last holder removes the file (taking that mutex itself, so it must not
// be held by the thread that drops the last copy).
class MappedRegion {
public:
    enum class Made { Created, Exists, Failed };

    MappedRegion() = default;
    // A new zero-filled mapping of `size` bytes; Exists when a holder has one.
    static MappedRegion create(const KernelMutex& mutex, std::size_t size, Made* made);
    // The existing mapping, whole; empty when there is none or it is not safe.
    static MappedRegion open(const KernelMutex& mutex);

    std::uint8_t* view() const;
    std::size_t size() const;  // the creator's size, or the mapped file's size
    bool valid() const { return state_ != nullptr; }

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace softcam
