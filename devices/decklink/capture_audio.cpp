/*
 * Works out how many channels to enable on the card and which of them the input plays, then cuts
 * and scales the card's samples to match. audioPlan() keeps the pair inside the enabled channels,
 * and convertAudio() relies on that when it indexes a frame. Settings that are missing or
 * malformed fall back to defaults instead of failing.
 */
#include "devices/decklink/capture_audio.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kvn::decklink {

namespace {

// Must stay in ascending order: audioPlan() takes the last count that fits the card and the first
// that covers the need.
constexpr int kCardCounts[] = {2, 8, 16, 32, 64};
// One over 2^31, which maps the int32 range onto -1.0 to 1.0.
constexpr float kSampleScale = 1.0f / 2147483648.0f;

int intOr(const Json& params, const char* key, int fallback)
{
    const auto found = params.find(key);
    if (found == params.end() || !found->is_number() || !std::isfinite(found->get<double>()))
        return fallback;
    // Clamped before the cast, because converting a double outside int's range is undefined. A
    // fraction is cut off.
    return int(std::clamp(found->get<double>(), -1000.0, 1000.0));
}

// The number in "Embedded <n>/…"; 0 when it is none.
int firstChannel(const std::string& text)
{
    // Position 9 is just past "Embedded ", whose presence the caller has checked, so substr()
    // cannot throw. "Embedded 3/4" gives "3"; without a slash the rest of the text is taken.
    const std::string digits = text.substr(9, text.find('/') == std::string::npos ? std::string::npos
                                                                                   : text.find('/') - 9);
    // At most four plain digits, so std::stoi can neither throw nor overflow.
    if (digits.empty() || digits.size() > 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoi(digits);
}

}  // namespace

AudioPlan audioPlan(const Json& params, int maxAudioChannels)
{
    const int card = std::clamp(maxAudioChannels, 2, 64);
    const Json& options = params.is_object() ? params : Json::object();
    AudioPlan plan;
    const auto audioInput = options.find("audioInput");
    if (audioInput != options.end()) {
        const std::string value = audioInput->is_string() ? audioInput->get<std::string>() : "Default";
        // Any other text, "Default" included, means channel 1 and so the first pair.
        const int n = value.rfind("Embedded ", 0) == 0 ? firstChannel(value) : 1;
        int needed = 0;
        if (value == "All Channels") {
            plan.pair = -1;
            needed = card;
        } else {
            // "Embedded 3/4" gives pair 1 and needs 4 channels, which becomes 8 on a card that has
            // them. A number that could not be read (0) ends at pair 0.
            plan.pair = std::max((n - 1) / 2, 0);
            needed = plan.pair * 2 + 2;
        }
        int largest = 2, smallest = 64;
        for (const int count : kCardCounts)
            if (count <= card)
                largest = count;
        for (const int count : kCardCounts)
            if (count >= needed) {
                smallest = count;
                break;
            }
        // The card's limit wins over the need: "All Channels" on a 12-channel card needs 12, for
        // which the list has 16, but 8 is the largest count that fits.
        plan.channels = std::min(largest, smallest);
        if (plan.pair >= 0)
            plan.pair = std::min(plan.pair, plan.channels / 2 - 1);
        return plan;
    }
    const int most = card > 2 ? card : 2;
    const int asked = intOr(options, "audioChannels", 2);
    // Kept between 2 and the card's count without rounding to the list, so a stored 6 stays 6 on
    // an 8-channel card.
    plan.channels = most < asked ? most : std::max(asked, 2);
    plan.pair = std::clamp(intOr(options, "audioPair", 0), 0, plan.channels / 2 - 1);
    return plan;
}

void convertAudio(const std::int32_t* samples, int frames, const AudioPlan& plan, std::vector<float>& out)
{
    const int channels = plan.ringChannels();
    out.resize(std::size_t(frames) * std::size_t(channels));
    if (plan.pair < 0) {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = float(samples[i]) * kSampleScale;
        return;
    }
    const int left = plan.pair * 2;
    for (int f = 0; f < frames; ++f) {
        // Steps by the card's channel count, not the ring's two: with 8 channels and pair 1,
        // samples 2 and 3 of each group of 8 are taken.
        const std::int32_t* frame = samples + std::size_t(f) * std::size_t(plan.channels);
        out[std::size_t(f) * 2] = float(frame[left]) * kSampleScale;
        out[std::size_t(f) * 2 + 1] = float(frame[left + 1]) * kSampleScale;
    }
}

}  // namespace kvn::decklink
