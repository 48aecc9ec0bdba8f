#pragma once
// The memory the data sources of one show take, against one budget: what
// their loads under way allocate (the bytes read, the text decoded, the
// XML or JSON tree, the workbook's parts, the cells) counted before each
// allocation, and what the tables they gave the show keep. A load past the
// budget fails, whichever of the show's loads takes the last of it; once the
// show is replaced its loads fail at their next count and are dropped.
#include <atomic>
#include <cstddef>
#include <memory>

namespace kvn {

inline constexpr std::size_t kDataSourcesMemoryBudget = std::size_t(512) << 20;

// The show's account. Any thread.
class DataMemory {
public:
    explicit DataMemory(std::size_t budget = kDataSourcesMemoryBudget);
    // The account of the show that replaces `before`'s: what the loads of
    // the shows before still hold, until they have stopped, counts in the
    // budget too.
    explicit DataMemory(const DataMemory& before);

    // Throws std::runtime_error past the budget ("The data sources of the
    // show would take more than 512 MB; together they hold at most 512 MB"),
    // or once the show was replaced ("The show was replaced"); nothing is
    // taken then.
    void take(std::size_t bytes);
    void give(std::size_t bytes);
    // The show was replaced: every take fails from now on.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }
    // This show's, and with the shows' before still held.
    std::size_t used() const { return used_; }
    std::size_t usedInAll() const { return *all_; }

private:
    const std::size_t budget_;
    std::shared_ptr<std::atomic<std::size_t>> all_;
    std::atomic<std::size_t> used_{0};
    std::atomic<bool> cancelled_{false};
};

// One load's part of the account, or what one data source's tables keep:
// given back whole when it goes. One thread at a time.
class DataCharge {
public:
    explicit DataCharge(std::shared_ptr<DataMemory> account) : account_(std::move(account)) {}
    ~DataCharge();
    DataCharge(const DataCharge&) = delete;
    DataCharge& operator=(const DataCharge&) = delete;

    // As DataMemory::take.
    void take(std::size_t bytes);
    // Keeps `bytes` of what it took (what the tables hold once the load
    // is done) and gives back the rest.
    void keep(std::size_t bytes);
    std::size_t held() const { return held_; }
    const std::shared_ptr<DataMemory>& account() const { return account_; }

private:
    std::shared_ptr<DataMemory> account_;
    std::size_t held_ = 0;
};

}  // namespace kvn
