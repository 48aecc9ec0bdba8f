// The scheduler's document as a preset brings it: read leniently, written
// back and read again (the same events), and every event's next run and
// label worked out against a fixed moment.
#include "model/json.h"
#include "model/store.h"
#include "production/showctl/scheduler.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kvn::showctl;
    const kvn::Json value =
        kvn::tryParseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (value.is_discarded())
        return 0;
    const SchedulerData read = schedulerFromJson(value);
    if (schedulerToJson(schedulerFromJson(schedulerToJson(read))) != schedulerToJson(read))
        std::abort();
    static kvn::Store store;
    const QDateTime now(QDate(2025, 3, 30), QTime(1, 59, 30));
    for (const SchedEvent& event : read.events) {
        nextRun(event, now);
        eventLabel(store, event);
    }
    return 0;
}
