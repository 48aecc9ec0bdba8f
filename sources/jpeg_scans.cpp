#include "sources/jpeg_scans.h"

#include "sources/picture_budget.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kvn {

namespace {

// A scan costs its decoder a pass over every block of the picture: at most
// as many passes as 64 of the largest still, a scan of a small picture
// counted as one of 256x256 (what each scan's set-up costs besides).
constexpr std::int64_t kMostScanPixels = 64 * (kPictureBudgetBytes / 4);
constexpr std::int64_t kLeastScanPixels = 256 * 256;
constexpr std::int64_t kBlockBytes = 64 * 2;  // one block's coefficients
constexpr qint64 kPiece = 1 << 20;

// A byte after 0xFF that makes it a marker, as FFmpeg's decoder reads
// them; libjpeg refuses the others.
bool namesMarker(int byte) { return byte >= 0xC0 && byte <= 0xFE; }

// The device's bytes, a piece at a time.
class Bytes {
public:
    explicit Bytes(QIODevice& device) : device_(device), piece_(std::size_t(kPiece)) {}

    // The next byte, or -1 at the end.
    int next()
    {
        if (at_ == held_ && !fill())
            return -1;
        return piece_[std::size_t(at_++)];
    }
    bool skip(qint64 count)
    {
        while (count > 0) {
            if (at_ == held_ && !fill())
                return false;
            const qint64 step = std::min(count, held_ - at_);
            at_ += step;
            count -= step;
        }
        return true;
    }
    // Past the entropy-coded data to the marker after it (its byte after
    // the 0xFF), or -1 at the end: a 0xFF is a marker only before a byte
    // that names one (0xC0..0xFE, as FFmpeg's decoder reads them), and a
    // restart (0xD0..0xD7) stays within the scan.
    int pastEntropyData()
    {
        for (;;) {
            if (at_ == held_ && !fill())
                return -1;
            const auto* from = piece_.data() + at_;
            const void* ff = std::memchr(from, 0xFF, std::size_t(held_ - at_));
            if (!ff) {
                at_ = held_;
                continue;
            }
            at_ = static_cast<const std::uint8_t*>(ff) - piece_.data() + 1;
            int after = next();
            while (after == 0xFF)
                after = next();
            if (after < 0)
                return -1;
            if (namesMarker(after) && !(after >= 0xD0 && after <= 0xD7))
                return after;
        }
    }

private:
    bool fill()
    {
        held_ = std::max<qint64>(device_.read(reinterpret_cast<char*>(piece_.data()), kPiece), 0);
        at_ = 0;
        return held_ > 0;
    }

    QIODevice& device_;
    std::vector<std::uint8_t> piece_;
    qint64 held_ = 0;
    qint64 at_ = 0;
};

bool isFrame(int marker)
{
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressive(int marker) { return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE; }

std::int64_t roundedUp(std::int64_t n, std::int64_t step) { return (n + step - 1) / step * step; }

struct Frame {
    int marker = 0;
    int width = 0;
    int height = 0;
    int components = 0;
    std::array<int, 4> horizontal{};  // sampling factors, of the first four
    std::array<int, 4> vertical{};
};

// What a decoder of every scan at once holds: each component's blocks,
// rounded up to its sampling factors, as libjpeg allocates them.
std::int64_t coefficientBytes(const Frame& frame, int width, int height)
{
    const int kept = std::min(frame.components, 4);
    int most_h = 1, most_v = 1;
    for (int c = 0; c < kept; ++c) {
        most_h = std::max(most_h, frame.horizontal[std::size_t(c)]);
        most_v = std::max(most_v, frame.vertical[std::size_t(c)]);
    }
    std::int64_t bytes = 0;
    for (int c = 0; c < kept; ++c) {
        const std::int64_t h = std::max(frame.horizontal[std::size_t(c)], 1);
        const std::int64_t v = std::max(frame.vertical[std::size_t(c)], 1);
        const std::int64_t across = (std::int64_t(width) * h + most_h * 8 - 1) / (most_h * 8);
        const std::int64_t down = (std::int64_t(height) * v + most_v * 8 - 1) / (most_v * 8);
        bytes += roundedUp(across, h) * roundedUp(down, v) * kBlockBytes;
    }
    return bytes;
}

}  // namespace

JpegLayout readJpegLayout(QIODevice& device)
{
    JpegLayout layout;
    Bytes bytes(device);
    if (bytes.next() != 0xFF || bytes.next() != 0xD8)
        return layout;
    layout.jpeg = true;
    // Walked to the end of the file, past its end markers too: FFmpeg's
    // reader takes what follows one as another picture, and its decoder a
    // second frame header as the picture's new size. The largest frame counts.
    Frame largest, frame;
    bool wholeScans = false;  // a scan of fewer components than its frame, or a progressive frame
    int marker = -1;
    for (;;) {
        if (marker < 0) {
            int at = bytes.next();
            for (;;) {
                while (at >= 0 && at != 0xFF)
                    at = bytes.next();  // what stands between markers
                while (at == 0xFF)
                    at = bytes.next();
                if (at < 0 || namesMarker(at))
                    break;
            }
            marker = at;
        }
        if (marker < 0)
            break;
        const int current = std::exchange(marker, -1);
        if (current >= 0xD0 && current <= 0xD9)
            continue;  // no length follows
        const int high = bytes.next(), low = bytes.next();
        if (high < 0 || low < 0)
            break;
        const int length = (high << 8 | low) - 2;
        if (length < 0)
            continue;
        if (isFrame(current)) {
            std::array<int, 6> head{};
            for (int& b : head)
                b = bytes.next();
            if (head[5] < 0)
                break;
            frame = Frame{};
            frame.marker = current;
            frame.height = head[1] << 8 | head[2];
            frame.width = head[3] << 8 | head[4];
            frame.components = head[5];
            int left = length - 6;
            for (int c = 0; c < frame.components && left >= 3; ++c, left -= 3) {
                bytes.next();
                const int sampling = bytes.next();
                bytes.next();
                if (c < 4) {
                    frame.horizontal[std::size_t(c)] = sampling >> 4;
                    frame.vertical[std::size_t(c)] = sampling & 15;
                }
            }
            if (!bytes.skip(left))
                break;
            wholeScans = wholeScans || isProgressive(current);
            if (std::int64_t(frame.width) * frame.height >= std::int64_t(largest.width) * largest.height)
                largest = frame;
        } else if (current == 0xDA) {
            ++layout.scans;
            const int inScan = bytes.next();
            if (inScan < 0 || !bytes.skip(length - 1))
                break;
            wholeScans = wholeScans || (frame.marker != 0 && inScan < frame.components);
            marker = bytes.pastEntropyData();
        } else if (!bytes.skip(length)) {
            break;
        }
    }
    layout.width = largest.width;
    layout.height = largest.height;
    if (wholeScans && layout.width > 0 && layout.height > 0)
        layout.coefficientBytes = coefficientBytes(largest, layout.width, layout.height);
    return layout;
}

std::string pastJpegBounds(const JpegLayout& layout)
{
    if (!layout.jpeg || layout.width <= 0 || layout.height <= 0)
        return {};
    const std::int64_t picture = decodedBytes(layout.width, layout.height);
    if (std::string past = pastDecodingBudget(layout.width, layout.height, picture + layout.coefficientBytes);
        !past.empty())
        return past;
    const std::int64_t perScan = std::max(std::int64_t(layout.width) * layout.height, kLeastScanPixels);
    const std::int64_t mostScans = kMostScanPixels / perScan;
    if (layout.scans <= mostScans)
        return {};
    return "the picture is " + std::to_string(layout.width) + "x" + std::to_string(layout.height) + " in " +
           std::to_string(layout.scans) + " scans; Kavren decodes at most " + std::to_string(mostScans) +
           " scans of a picture that size";
}

}  // namespace kvn
