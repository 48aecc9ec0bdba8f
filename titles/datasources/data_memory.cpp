/*
 * Counts bytes against a budget: a compare-and-swap loop raises a total that successive accounts
 * share, and each account also tracks its own part. A DataCharge remembers what it took, gives
 * back the excess in keep and the rest when destroyed.
 */
#include "titles/datasources/data_memory.h"

#include <stdexcept>
#include <string>

namespace kvn {

DataMemory::DataMemory(std::size_t budget) : budget_(budget), all_(std::make_shared<std::atomic<std::size_t>>(0)) {}

DataMemory::DataMemory(const DataMemory& before) : budget_(before.budget_), all_(before.all_) {}

void DataMemory::take(std::size_t bytes)
{
    if (cancelled_)
        throw std::runtime_error("The show was replaced");
    std::size_t now = all_->load();
    do {
        // The total is capped before the subtraction: were it above the budget, the unsigned
        // difference would wrap to a huge allowance.
        if (bytes > budget_ - std::min(now, budget_)) {
            const std::string cap = std::to_string(budget_ >> 20) + " MB";
            throw std::runtime_error("The data sources of the show would take more than " + cap +
                                     "; together they hold at most " + cap);
        }
    } while (!all_->compare_exchange_weak(now, now + bytes));
    used_ += bytes;
}

void DataMemory::give(std::size_t bytes)
{
    used_ -= bytes;
    *all_ -= bytes;
}

DataCharge::~DataCharge() { account_->give(held_); }

void DataCharge::take(std::size_t bytes)
{
    account_->take(bytes);
    held_ += bytes;
}

void DataCharge::keep(std::size_t bytes)
{
    if (bytes >= held_)
        return;
    account_->give(held_ - bytes);
    held_ = bytes;
}

}  // namespace kvn
