#pragma once
// The spells of a take in which its encoder left gaps of more than three
// frames between the frames it encoded (the README's "never three frames in
// a row"): it was further behind the programme than may wait
// (EncoderPace::kMostWaitUs), or the frames left at the stop were more than
// it could encode within a second of it. The outputs log tells each: from
// its first frame so decided to the last, how far behind the encoder was at
// most and the widest gap. Spells less than a second of frames apart are
// one. Encode thread.
#include <cstdint>
#include <optional>
#include <string>

namespace kvn::enc {

class BehindSpells {
public:
    struct Spell {
        std::int64_t first = 0;  // frame numbers
        std::int64_t last = 0;
        std::int64_t mostBehindUs = 0;
        int widestGap = 0;  // frames from one encoded frame to the next
        bool stopping = false;  // of the frames the stop left
    };

    // The widest gap there is outside a spell.
    static constexpr int kMostGap = 3;

    explicit BehindSpells(double fps);

    // Frame `n` was decided `behindUs` behind (`stopping`: after the stop),
    // with a gap of `gap` before it when it was encoded (else 0).
    void widened(std::int64_t n, std::int64_t behindUs, int gap, bool stopping);
    // Frames up to `n` are decided: the spell a second of frames before it
    // ended, if any; at the take's end (`final`) whatever spell is open. A
    // spell that left no gap wider than three frames is forgotten.
    std::optional<Spell> ended(std::int64_t n, bool final);

    // "H.264 encoding fell 0.62 s behind from 4.80 s to 7.24 s of the take
    // and left gaps of up to 6 frames until it caught up", or for the
    // frames a stop left alone: "H.264 encoding left gaps of up to 5 frames
    // from 7.56 s to 8.00 s of the take to end within a second of the stop"
    std::string text(const char* codecLabel, const Spell& spell) const;

private:
    double fps_;
    std::optional<Spell> open_;
};

}  // namespace kvn::enc
