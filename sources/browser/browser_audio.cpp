// The program side of a page's sound: the capture script posts base64 chunks
// per page context through the console; they are mixed and written into the
// input's ring, with 40 ms of silence in front whenever the ring ran dry.
// What a page reports as not capturable is kept and logged once each, as
// far as a page's share goes: a page may make thousands of such elements.
#include "audio/audio_ring.h"
#include "sources/browser/web_browser_source.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvn {

namespace {
constexpr std::size_t kPrimingFrames = 1920;
const float kSilence[2 * kPrimingFrames] = {};
// Media addresses of a page kept as reported; past them none is kept more.
constexpr qsizetype kMostSkippedMedia = 256;
constexpr qsizetype kLongestAddress = 400;
}  // namespace

void WebBrowserSource::onAudioMessage(QStringView message)
{
    if (message.startsWith(QLatin1Char('!'))) {
        const QString address = message.mid(1, kLongestAddress).toString();
        if (skippedMedia_.contains(address) || skippedMedia_.size() >= kMostSkippedMedia)
            return;
        skippedMedia_.insert(address);
        lines_.log(QStringLiteral("Web Browser %1 - media from another site without CORS cannot be captured (no sound): %2")
                       .arg(QString::fromStdString(id), address));
        return;
    }
    const qsizetype colon = message.indexOf(QLatin1Char(':'));
    const std::shared_ptr<AudioRing> ring = std::atomic_load(&audio);
    if (colon <= 0 || !ring)
        return;
    const std::vector<float> samples = decodeAudioChunk(message.mid(colon + 1));
    const std::size_t frames = samples.size() / 2;
    if (frames == 0)
        return;
    const std::int64_t now = clock_.elapsed();
    const std::size_t mixed =
        mixer_.push(message.left(colon).toString(), samples.data(), frames, now, mixBuffer_);
    if (mixed == 0)
        return;
    if (ring->available() == 0)
        ring->write(kSilence, kPrimingFrames);
    ring->write(mixBuffer_.data(), mixed);

    if (qEnvironmentVariableIsSet("KVN_BROWSER_DEBUG") && audioTraceCounter_++ % 250 == 0) {
        float peak = 0;
        for (std::size_t i = 0; i < 2 * mixed; ++i)
            peak = std::max(peak, std::abs(mixBuffer_[i]));
        std::fprintf(stderr, "[browser-audio] %lld %s chunk %d frames %zu streams %zu ring %zu peak %.3f\n",
                     static_cast<long long>(now), id.c_str(), audioTraceCounter_, mixed, mixer_.streamCount(),
                     static_cast<std::size_t>(ring->available()), peak);
    }
}

}  // namespace kvn
