/*
 * Merges the frames given to widened into one open spell, which ended closes and hands out once,
 * and which text then words for the log. Only one spell is held at a time, so ended has to be
 * asked as frames pass, or spells far apart run together.
 */
#include "outputs/encoder/behind_spells.h"
#include "outputs/encoder/encoder_pace.h"

#include <algorithm>
#include <cstdio>

namespace kvn::enc {

// At least 1, so that the divisions in text stay finite.
BehindSpells::BehindSpells(double fps) : fps_(std::max(fps, 1.0)) {}

void BehindSpells::widened(std::int64_t n, std::int64_t behindUs, int gap, bool stopping)
{
    if (!open_)
        open_ = Spell{n, n, 0, 0, false};
    // The frames a cut flush left out begin before the spell they join.
    open_->first = std::min(open_->first, n);
    open_->last = std::max(open_->last, n);
    open_->mostBehindUs = std::max(open_->mostBehindUs, behindUs);
    open_->widestGap = std::max(open_->widestGap, gap);
    open_->stopping = open_->stopping || stopping;
}

std::optional<BehindSpells::Spell> BehindSpells::ended(std::int64_t n, bool final)
{
    // At 30 fps a spell last widened at frame 100 is still open at 129 and ends at 130.
    if (!open_ || (!final && double(n - open_->last) < fps_))
        return std::nullopt;
    const Spell spell = *open_;
    // Cleared before the gap check, so a forgotten spell cannot leak its first frame into the next
    // one.
    open_.reset();
    // A spell whose gaps all stayed within three frames broke no promise.
    if (spell.widestGap <= kMostGap)
        return std::nullopt;
    return spell;
}

std::string BehindSpells::text(const char* codecLabel, const Spell& spell) const
{
    char text[200];
    const double from = double(spell.first) / fps_;
    const double to = double(spell.last) / fps_;
    // One frame of the stop marks the whole spell, so a spell that was also further behind than
    // may wait takes the other wording.
    if (spell.stopping && spell.mostBehindUs <= EncoderPace::kMostWaitUs)
        std::snprintf(text, sizeof text,
                      "%s encoding left gaps of up to %d frames from %.2f s to %.2f s of the take to end within a second "
                      "of the stop",
                      codecLabel, spell.widestGap, from, to);
    else
        std::snprintf(text, sizeof text,
                      "%s encoding fell %.2f s behind from %.2f s to %.2f s of the take and left gaps of up to %d "
                      "frames until it caught up",
                      codecLabel, double(spell.mostBehindUs) / 1e6, from, to, spell.widestGap);
    return text;
}

}  // namespace kvn::enc
