/*
 * Turns text, frame counts and clock times into Timecode values and back, with drop-frame
 * numbering, where numbers are skipped but no picture is. A clock time goes through
 * timecodeFromMs, which picks the nominal rate and the drop-frame mode, to framesToTimecode, which
 * wraps the count into one day and splits it into fields. timecodeToFrames goes the other way.
 * Both directions rest on the same rule, rate / 15 numbers skipped in nine minutes of ten, so a
 * change to it has to reach both.
 */
#include "devices/sdi/timecode.h"

#include "model/text.h"

#include <cmath>
#include <cstdio>
#include <optional>

namespace kvn::sdi {

namespace {

bool dropFrameCounts(int rate, bool wanted)
{
    return wanted && (rate == 30 || rate == 60);
}

// Frames in ten drop-frame minutes: 9 of every 10 minutes lose rate / 15
// frame numbers.
std::int64_t dropTenMinutes(int rate)
{
    return 600LL * rate - 9LL * (rate / 15);
}

std::int64_t framesPerDay(int rate, bool drop)
{
    // A day is 144 blocks of ten minutes. At 30 drop-frame a block has 18000 - 18 = 17982 frames
    // and the day 2589408.
    return drop ? 144 * dropTenMinutes(rate) : 86400LL * rate;
}

// Reads "%d" as scanf does; saturates instead of overflowing.
std::optional<int> readNumber(std::string_view text, std::size_t& at) { return readDecimal(text, at); }

bool readChar(std::string_view text, std::size_t& at, char wanted)
{
    if (at >= text.size() || text[at] != wanted)
        return false;
    ++at;
    return true;
}

}  // namespace

std::int64_t Timecode::timecodeToFrames(int rate) const
{
    std::int64_t n = std::int64_t(rate) * (3600LL * hours + 60LL * minutes + seconds) + frames;
    if (dropFrameCounts(rate, dropFrame)) {
        const std::int64_t m = 60LL * hours + minutes;
        // m minutes have begun since midnight, and m / 10 of them skipped nothing. At 30,
        // 00:10:00;00 gives 18000 - (10 - 1) * 2 = 17982.
        n -= (m - m / 10) * (rate / 15);
    }
    return n;
}

Timecode parseTimecode(std::string_view text)
{
    std::size_t at = 0;
    const std::optional<int> h = readNumber(text, at);
    if (!h || !readChar(text, at, ':'))
        return {};
    const std::optional<int> m = readNumber(text, at);
    if (!m || !readChar(text, at, ':'))
        return {};
    const std::optional<int> s = readNumber(text, at);
    if (!s || at >= text.size())
        return {};
    const char separator = text[at++];
    const std::optional<int> f = readNumber(text, at);
    if (!f)
        return {};
    // The rate is not known here, so the frame limit is the same for every text. The fields are
    // copied only after all checks pass, so a failed parse never returns half a timecode.
    if (*h < 0 || *h > 23 || *m < 0 || *m > 59 || *s < 0 || *s > 59 || *f < 0 || *f > 119)
        return {};
    if (separator != ':' && separator != ';' && separator != ',' && separator != '.')
        return {};
    Timecode tc;
    tc.hours = *h;
    tc.minutes = *m;
    tc.seconds = *s;
    tc.frames = *f;
    tc.dropFrame = separator != ':';
    tc.valid = true;
    return tc;
}

std::string timecodeText(const Timecode& tc)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d%c%02d", tc.hours, tc.minutes, tc.seconds,
                  tc.dropFrame ? ';' : ':', tc.frames);
    return text;
}

Timecode framesToTimecode(std::int64_t frames, int rate, bool dropFrame)
{
    if (rate < 1)
        return {};
    const bool drop = dropFrameCounts(rate, dropFrame);
    const std::int64_t day = framesPerDay(rate, drop);
    // The remainder keeps the sign of the count, so a negative one needs a day added: -1 at 25
    // becomes 2159999, which is 23:59:59:24.
    std::int64_t n = frames % day;
    if (n < 0)
        n += day;
    if (drop) {
        const std::int64_t d = rate / 15;
        const std::int64_t tenMinutes = dropTenMinutes(rate);
        const std::int64_t tens = n / tenMinutes;
        const std::int64_t rem = n % tenMinutes;
        // Puts the skipped numbers back, so that the plain divisions below give the right fields.
        // The first minute of a block skips none and is d frames longer than the other nine. At
        // 30, frame 1800 has (1800 - 2) / 1798 = 1 skip, becomes 1802 and reads 00:01:00;02.
        n += 9 * d * tens;
        if (rem > d)
            n += d * ((rem - d) / (60LL * rate - d));
    }
    Timecode tc;
    tc.frames = static_cast<int>(n % rate);
    n /= rate;
    tc.seconds = static_cast<int>(n % 60);
    tc.minutes = static_cast<int>((n / 60) % 60);
    tc.hours = static_cast<int>((n / 3600) % 24);
    tc.dropFrame = drop;
    tc.valid = true;
    return tc;
}

Timecode timecodeFromMs(double ms, double fps)
{
    // The negated comparison also turns away a rate that is not a number.
    if (!(fps >= 1) || !std::isfinite(ms))
        return {};
    const int rate = nominalRate(fps);
    const bool drop = isDropFrameRate(fps);
    // Drop-frame rates run at 1000/1001 of the nominal rate. The small term added below keeps a
    // product that rounding left just under a whole frame from losing that frame.
    const double perMs = drop ? rate * 1000.0 / 1001.0 / 1000.0 : rate / 1000.0;
    // Wrapped into one day before the conversion to an integer, so that no
    // time overflows it; the day is a whole number of frames.
    const double count = std::fmod(std::floor(perMs * ms + 0.000001),
                                   static_cast<double>(framesPerDay(rate, dropFrameCounts(rate, drop))));
    return framesToTimecode(static_cast<std::int64_t>(count), rate, drop);
}

int nominalRate(double fps)
{
    // The limits lie between the rates, so 23.976 gives 24 and 59.94 gives 60. Anything lower,
    // such as 15, also counts as 24.
    if (fps < 24.5)
        return 24;
    if (fps < 27.5)
        return 25;
    if (fps < 36)
        return 30;
    if (fps < 49)
        return 48;
    if (fps < 55)
        return 50;
    return 60;
}

bool isDropFrameRate(double fps)
{
    return std::fabs(fps - 30000.0 / 1001.0) < 0.01 || std::fabs(fps - 60000.0 / 1001.0) < 0.02;
}

std::string userBitsText(std::uint32_t userBits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", unsigned(userBits >> 24), unsigned((userBits >> 16) & 0xFF),
                  unsigned((userBits >> 8) & 0xFF), unsigned(userBits & 0xFF));
    return text;
}

}  // namespace kvn::sdi
