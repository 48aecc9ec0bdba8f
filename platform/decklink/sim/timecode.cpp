#include "platform/decklink/sim/timecode.h"

#include "platform/decklink/sim/rig.h"

#include <cmath>

namespace kvn::decklink::sim {

namespace {

// Frame numbers a drop-frame count leaves out each minute (none in every tenth).
int droppedPerMinute(int base) { return base == 30 ? 2 : base == 60 ? 4 : 0; }

std::int64_t framesPerDay(int base, bool dropFrame)
{
    const std::int64_t perTenMinutes = std::int64_t(base) * 600 - (dropFrame ? droppedPerMinute(base) * 9 : 0);
    return perTenMinutes * 6 * 24;
}

// Drop-frame counting belongs to the NTSC rates alone.
bool canDrop(const RigMode& mode)
{
    return std::abs(mode.fps() - 30000.0 / 1001) < 0.005 || std::abs(mode.fps() - 60000.0 / 1001) < 0.005;
}

}  // namespace

bool parseTimecode(const std::string& text, int base, bool* dropFrame, std::int64_t* count)
{
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || (text[8] != ':' && text[8] != ';'))
        return false;
    int parts[4];
    for (int i = 0; i < 4; ++i) {
        const char hi = text[i * 3], lo = text[i * 3 + 1];
        if (hi < '0' || hi > '9' || lo < '0' || lo > '9')
            return false;
        parts[i] = (hi - '0') * 10 + (lo - '0');
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59 || parts[3] >= base)
        return false;
    *dropFrame = text[8] == ';' && droppedPerMinute(base) > 0;
    const std::int64_t minutes = std::int64_t(parts[0]) * 60 + parts[1];
    std::int64_t n = ((std::int64_t(parts[0]) * 3600 + parts[1] * 60 + parts[2]) * base) + parts[3];
    if (*dropFrame)
        n -= droppedPerMinute(base) * (minutes - minutes / 10);
    *count = n;
    return true;
}

void timecodeComponents(std::int64_t count, int base, bool dropFrame, int* hours, int* minutes, int* seconds,
                        int* frames)
{
    std::int64_t n = count % framesPerDay(base, dropFrame);
    if (n < 0)
        n += framesPerDay(base, dropFrame);
    const int drop = dropFrame ? droppedPerMinute(base) : 0;
    if (drop) {
        const std::int64_t perTen = std::int64_t(base) * 600 - drop * 9;
        const std::int64_t perMinute = std::int64_t(base) * 60 - drop;
        const std::int64_t tens = n / perTen, rest = n % perTen;
        n += drop * 9 * tens + (rest > drop ? drop * ((rest - drop) / perMinute) : 0);
    }
    *frames = int(n % base);
    *seconds = int(n / base % 60);
    *minutes = int(n / (std::int64_t(base) * 60) % 60);
    *hours = int(n / (std::int64_t(base) * 3600) % 24);
}

std::vector<TimecodeValue> signalTimecodes(const std::string& start, const RigMode& mode, std::int64_t n,
                                           bool highFrameRate)
{
    std::vector<TimecodeValue> out;
    const int base = int(std::lround(mode.fps()));
    bool dropFrame = false;
    std::int64_t first = 0;
    if (start.empty() || !parseTimecode(start, base, &dropFrame, &first))
        return out;
    dropFrame = dropFrame && canDrop(mode);
    int h, m, s, f;
    timecodeComponents(first + n, base, dropFrame, &h, &m, &s, &f);
    const std::uint32_t flags = dropFrame ? TimecodeIsDropFrame : 0;
    const bool pairs = mode.fps() > 30.5;
    const auto value = [&](TimecodeFormat format, int frames, std::uint32_t more) {
        return TimecodeValue{format, std::uint8_t(h), std::uint8_t(m), std::uint8_t(s), std::uint8_t(frames), flags | more, 0};
    };
    if (pairs && highFrameRate)
        out.push_back(value(TimecodeFormat::Rp188HighFrameRate, f, 0));
    const int carried = pairs ? f / 2 : f;
    const std::uint32_t mark = pairs && f % 2 ? TimecodeFieldMark : 0;
    out.push_back(value(TimecodeFormat::Rp188Vitc1, carried, mark));
    out.push_back(value(TimecodeFormat::Rp188Ltc, carried, mark));
    if (mode.height <= 576)
        out.push_back(value(TimecodeFormat::Vitc, carried, mark));
    return out;
}

}  // namespace kvn::decklink::sim
