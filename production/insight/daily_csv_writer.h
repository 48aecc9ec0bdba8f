#pragma once
// Appends the as-run log's lines to the day's CSV files on a thread of its
// own, so that the GUI thread never waits on the disk. Lines keep the order
// in which they were handed over; a file that cannot be made or opened is
// skipped, as the daily file never reports an error.
#include <QString>

#include <memory>
#include <string>

namespace kvn::asrun {

class DailyCsvWriter {
public:
    DailyCsvWriter();
    ~DailyCsvWriter();  // writes what was handed over, then stops
    DailyCsvWriter(const DailyCsvWriter&) = delete;
    DailyCsvWriter& operator=(const DailyCsvWriter&) = delete;

    // Any thread. `header` goes first into a file that does not exist yet
    // when the line's turn comes; the folder is made as needed.
    void append(const QString& path, std::string header, std::string line);
    // Returns once every line handed over so far is written.
    void flush();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvn::asrun
