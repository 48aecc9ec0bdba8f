#pragma once
// The shared-memory file of one configuration of a custom input: its
// layout (input slots, then the result picture and sound, no header) and
// the mapped file itself, a real file in the private run-time folder that
// the Python child maps by its path. Worker thread.
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kvn::custom {

inline constexpr std::uint64_t kAudioSlotBytes = 384000;  // 48000 stereo float frames
inline constexpr int kAudioSlotFrames = 48000;
// Files larger than this are refused (a production size times many ports).
inline constexpr std::uint64_t kMaxSharedBytes = std::uint64_t(1) << 30;

struct ShmLayout {
    std::map<std::string, std::uint64_t> video;  // port name -> offset
    std::map<std::string, std::uint64_t> audio;
    std::uint64_t out = 0;   // the result picture
    std::uint64_t aout = 0;  // the result sound
    std::uint64_t size = 0;
};

// Slots in port order; none when the file would pass kMaxSharedBytes.
std::optional<ShmLayout> computeLayout(int width, int height, const std::vector<std::string>& videoPorts,
                                       const std::vector<std::string>& audioPorts);

// "kavren-custom-<pid>-<key's first 8 characters>-<counter>.shm" in the
// private run-time folder; empty without one.
QString shmFilePath(const std::string& inputKey, int counter);

class ShmFile {
public:
    ShmFile() = default;
    ~ShmFile();
    ShmFile(const ShmFile&) = delete;
    ShmFile& operator=(const ShmFile&) = delete;

    // Creates the file (never over an existing file or link), sizes, maps
    // and zeroes it; false with the reason in `error`.
    bool create(const QString& path, std::uint64_t size, QString& error);
    // Whether the file still has its size: a child that truncated it would
    // make the next access fault.
    bool intact() const;
    // Unmaps and closes; true when the file was deleted (or there was none).
    bool close();

    std::uint8_t* data() const { return data_; }
    std::uint64_t size() const { return size_; }
    const QString& path() const { return path_; }

private:
    int fd_ = -1;
    std::uint8_t* data_ = nullptr;
    std::uint64_t size_ = 0;
    QString path_;
};

// Deletes files of the custom inputs in `folder` last changed more than
// `ageSeconds` ago: what runs that ended without clean-up left.
void deleteStaleShmFiles(const QString& folder, double ageSeconds);

}  // namespace kvn::custom
