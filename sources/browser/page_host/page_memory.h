#pragma once
// A page's render process held to its memory budget (page_budget.h): its
// own memory (VmData, what the kernel's limit counts) read every 100 ms;
// past kPageProcessRestartBytes it is ended, and its end told as the
// budget's. One that ended by itself (an allocation the kernel refused at
// kPageProcessMostBytes) while it held more than half of that ended for
// the budget too. The host's GUI thread.
#include <QObject>
#include <QTimer>
#include <cstdint>

namespace kvn {

class PageMemory final : public QObject {
public:
    explicit PageMemory(QObject* parent);

    // The page's render process now (0: none).
    void watch(qint64 pid);
    // Its process ended, with this status of the engine's (0: normally):
    // whether for its budget. The watch starts afresh.
    bool endedForBudget(int status);

private:
    void read();

    QTimer timer_;
    qint64 pid_ = 0;
    std::int64_t held_ = 0;  // its data at the last reading
    bool ended_ = false;     // ended here for its budget
};

}  // namespace kvn
