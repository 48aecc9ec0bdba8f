/*
 * Collects the coded units of one picture and recycles their buffers: units move to spare_ when
 * the picture is cleared and back to units_ when a new unit begins, losing their contents but
 * keeping their capacity.
 */
#include "meetings/media/coded_picture.h"

#include <algorithm>

namespace kvn::telemost {
namespace {

constexpr size_t kLargestKeptUnit = size_t(2) << 20;

}  // namespace

void CodedPicture::clear()
{
    for (std::vector<uint8_t>& unit : units_) {
        if (unit.capacity() > kLargestKeptUnit)
            continue;  // an oversized picture's buffer goes
        unit.clear();
        spare_.push_back(std::move(unit));
    }
    units_.clear();
    bytes_ = 0;
    damaged = keyframe = false;
}

void CodedPicture::newUnit()
{
    if (spare_.empty()) {
        units_.emplace_back();
        return;
    }
    // No clearing is needed here: units are already empty when they enter spare_.
    units_.push_back(std::move(spare_.back()));
    spare_.pop_back();
}

void CodedPicture::append(const uint8_t* data, size_t length)
{
    if (units_.empty())
        newUnit();
    units_.back().insert(units_.back().end(), data, data + length);
    bytes_ += length;
}

void CodedPicture::dropEmptyUnits()
{
    const auto empty = std::remove_if(units_.begin(), units_.end(), [](const auto& unit) { return unit.empty(); });
    for (auto unit = empty; unit != units_.end(); ++unit)
        spare_.push_back(std::move(*unit));
    // bytes_ stays right, since the units removed held nothing.
    units_.erase(empty, units_.end());
}

}  // namespace kvn::telemost
